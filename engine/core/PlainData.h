#pragma once
// Enumerations and plain records that data names, declared once next to their type, at global scope:
//
//   ZP_ENUM(SpitChainGame::State, "SpitChain.State") {
//       e.Value("IDLE", SpitChainGame::State::IDLE);
//       e.Value("RUNNING", SpitChainGame::State::RUNNING);
//   }
//   ZP_RECORD(TurningInfo, "TurningInfo") {
//       type.Field("angle", &TurningInfo::angle);
//       type.Field("waitTime", &TurningInfo::waitTime);
//   }
//
// A declared enumeration reads as a name ("IDLE") or a declared number and is written as its name; an
// undeclared one stays a plain number. A declared record reads as a JSON object wherever a field of its type
// appears (a component field, a std::vector, another record) and standalone (ReadRecord in Fields.h).
// The bodies are templates, so this header stays light: the JSON code is made only where a field is read.
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/TypeRegistry.h"

namespace engine {

template <class E>
struct EnumDeclaration;  // specialised by ZP_ENUM
template <class R>
struct RecordDeclaration;  // specialised by ZP_RECORD

template <class E>
concept DeclaredEnum = std::is_enum_v<E> && requires {
    EnumDeclaration<E>::name;
};
template <class R>
concept DeclaredRecord = requires {
    RecordDeclaration<R>::name;
};

template <class E>
struct EnumValues {
    std::string name;
    std::vector<std::pair<std::string, E>> values;

    const E* Find(std::string_view valueName) const {
        for (auto& [n, v] : values)
            if (n == valueName) return &v;
        return nullptr;
    }
    const std::string* NameOf(E value) const {
        for (auto& [n, v] : values)
            if (v == value) return &n;
        return nullptr;
    }
    std::string List() const {
        std::string out;
        for (auto& [n, v] : values) out += (out.empty() ? "" : ", ") + n;
        return out;
    }
};

template <class E>
class EnumBuilder {
public:
    using Enum = E;
    explicit EnumBuilder(EnumValues<E>& values) : values_(values) {}
    void Value(std::string name, E value) { values_.values.emplace_back(std::move(name), value); }

private:
    EnumValues<E>& values_;
};

template <DeclaredEnum E>
const EnumValues<E>& EnumValuesOf() {
    static const EnumValues<E> values = [] {
        EnumValues<E> v;
        v.name = EnumDeclaration<E>::name;
        EnumBuilder<E> builder(v);
        EnumDeclaration<E>::Describe(builder);
        return v;
    }();
    return values;
}

// The declared name of a value ("IDLE"), or its number as text.
template <DeclaredEnum E>
std::string EnumName(E value) {
    const std::string* n = EnumValuesOf<E>().NameOf(value);
    return n ? *n : std::to_string(static_cast<long long>(value));
}

}  // namespace engine

#define ZP_CONCAT_INNER(a, b) a##b
#define ZP_CONCAT(a, b) ZP_CONCAT_INNER(a, b)

#define ZP_ENUM(Type, Name)                                                  \
    template <>                                                              \
    struct engine::EnumDeclaration<Type> {                                   \
        static constexpr const char* name = Name;                            \
        template <class Builder>                                             \
        static void Describe(Builder& e);                                    \
    };                                                                       \
    [[maybe_unused]] static const bool ZP_CONCAT(zpEnumNamed, __COUNTER__) = \
        ::engine::ClaimTypeName(Name, typeid(Type), "enumeration");          \
    template <class Builder>                                                 \
    void engine::EnumDeclaration<Type>::Describe([[maybe_unused]] Builder& e)

#define ZP_RECORD(Type, Name)                                                  \
    template <>                                                                \
    struct engine::RecordDeclaration<Type> {                                   \
        static constexpr const char* name = Name;                              \
        template <class Builder>                                               \
        static void Describe(Builder& type);                                   \
    };                                                                         \
    [[maybe_unused]] static const bool ZP_CONCAT(zpRecordNamed, __COUNTER__) = \
        ::engine::ClaimTypeName(Name, typeid(Type), "record");                 \
    template <class Builder>                                                   \
    void engine::RecordDeclaration<Type>::Describe([[maybe_unused]] Builder& type)
