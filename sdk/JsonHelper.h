#pragma once
// JSON arrays of records, read and written through the same record format as the request bodies (which only
// knows objects: an array is read as the member "array" of a wrapping object).
#include <string>
#include <string_view>
#include <vector>

#include "sdk/JsonRecord.h"

namespace Nubrisk {

class JsonHelper {
public:
    template <class T>
    struct Wrapper {
        std::vector<T> array;
        NUBRISK_JSON_RECORD(Wrapper, array)
    };

    // Malformed text throws (nlohmann::json::exception); the callers catch it.
    template <class T>
    static std::vector<T> getJsonArray(std::string_view json) {
        Json::Value doc = Json::Value::parse("{ \"array\": " + std::string(json) + "}");
        Wrapper<T> wrapper;
        from_json(doc, wrapper);
        return wrapper.array;
    }

    template <class T>
    static std::string getString(const std::vector<T>& array) {
        std::string text = "[";
        for (size_t i = 0; i < array.size(); ++i) {
            if (i) text += ",";
            Json::Value element;
            Json::Write(element, array[i]);
            text += element.dump();
        }
        return text + "]";
    }
};

}  // namespace Nubrisk
