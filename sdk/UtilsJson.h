#pragma once
// Request bodies: a record as one compact JSON object, UTF-8 encoded.
#include <cstdint>
#include <string>
#include <vector>

#include "sdk/JsonRecord.h"

namespace Nubrisk::Utils {

template <class T>
std::vector<uint8_t> GetBodyRawFromSerializeClass(const T& data) {
    Json::Value doc;
    Json::Write(doc, data);
    std::string text = doc.dump();
    return std::vector<uint8_t>(text.begin(), text.end());
}

}  // namespace Nubrisk::Utils
