#pragma once
// Plain records as JSON the way the SDK's bodies and stored texts expect them: members in declaration order,
// floats written with their shortest digits (0.1f as 0.1), a text that is none as "", absent or null members
// keeping their defaults on reading.
//
//   struct UserRequest {
//       std::string deviceId;
//       float volume = 1;
//       NUBRISK_JSON_RECORD(UserRequest, deviceId, volume)
//   };
#include <charconv>
#include <cstdlib>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

namespace Nubrisk::Json {

using Value = nlohmann::ordered_json;

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

// The float's shortest decimal form as a double, so that the writer does not print the float's binary tail.
inline double ShortestDouble(float value) {
    char text[32];
    auto result = std::to_chars(text, text + sizeof text - 1, value);
    *result.ptr = '\0';
    return std::strtod(text, nullptr);
}

template <class T>
void Write(Value& j, const T& value) {
    if constexpr (std::is_same_v<T, float>) {
        j = ShortestDouble(value);
    } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
        j = value ? *value : std::string();
    } else if constexpr (IsOptional<T>::value) {
        if (value)
            Write(j, *value);
        else
            j = nullptr;
    } else if constexpr (IsVector<T>::value && !std::is_same_v<T, std::vector<bool>>) {
        j = Value::array();
        for (const auto& item : value) {
            Value element;
            Write(element, item);
            j.push_back(std::move(element));
        }
    } else {
        j = value;
    }
}

template <class T>
void Read(const Value& j, T& out) {
    if constexpr (IsOptional<T>::value) {
        if (j.is_null()) {
            out.reset();
        } else {
            typename T::value_type item{};
            Read(j, item);
            out = std::move(item);
        }
    } else if (j.is_null()) {
        return;  // keeps the default
    } else if constexpr (std::is_same_v<T, float>) {
        out = static_cast<float>(j.get<double>());
    } else if constexpr (IsVector<T>::value && !std::is_same_v<T, std::vector<bool>>) {
        if (!j.is_array()) throw nlohmann::json::type_error::create(302, "type must be array", &j);
        out.clear();
        out.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i) Read(j[i], out[i]);
    } else {
        j.get_to(out);
    }
}

}  // namespace Nubrisk::Json

#define NUBRISK_JSON_TO(field) ::Nubrisk::Json::Write(nlohmann_json_j[#field], nlohmann_json_t.field);
#define NUBRISK_JSON_FROM(field)                                                                         \
    if (auto nlohmann_json_it = nlohmann_json_j.find(#field); nlohmann_json_it != nlohmann_json_j.end()) \
        ::Nubrisk::Json::Read(*nlohmann_json_it, nlohmann_json_t.field);

#define NUBRISK_JSON_RECORD(Type, ...)                                                              \
    friend void to_json(::Nubrisk::Json::Value& nlohmann_json_j, const Type& nlohmann_json_t) {     \
        nlohmann_json_j = ::Nubrisk::Json::Value::object();                                         \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(NUBRISK_JSON_TO, __VA_ARGS__))                     \
    }                                                                                               \
    friend void from_json(const ::Nubrisk::Json::Value& nlohmann_json_j, Type& nlohmann_json_t) {   \
        if (!nlohmann_json_j.is_object())                                                           \
            throw nlohmann::json::type_error::create(302, "type must be object", &nlohmann_json_j); \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(NUBRISK_JSON_FROM, __VA_ARGS__))                   \
    }
