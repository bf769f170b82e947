#pragma once
// Calls bound in data to named operations (type.Method) of components: a button's onClick, an event
// listener's Response, a pointer relay. In data a list of calls:
//
//   "onClick": [ { "target": { "ref": 21 }, "method": "SetText", "arg": "Clicked!" },
//                { "target": { "ref": 5 }, "method": "Play" } ]
//
// The target is a component (its operation is called, enabled or not) or an entity (every active, enabled
// component of it that declares the operation gets it). "arg" is typed by the operation's parameter: a bool,
// an int, a float or a text. Without "arg" the operation gets the value the event carries (a float
// channel's float, a pointer event), which must fit its parameter. The loader checks both.
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

struct BoundCall {
    Ref<Object> target{};
    std::string method{};
    MethodArg arg{};    // the fixed argument when arg.hasArg
    ArgType argType{};  // what arg holds (guessed from arg when left None: a text, else a number)

    // Calls the operation with the fixed argument, or else with payload. A target that is gone is skipped
    // quietly; an operation it lacks, or an argument that does not fit, is logged and skipped. Says whether
    // the call ran.
    bool Invoke(const MethodArg& payload = {}, const ArgType& payloadType = {}) const;
};

// Whether data can spell an argument of type A (else it is a run-time value that callers hand over).
template <class A>
constexpr bool IsDataArg() {
    using V = std::remove_cvref_t<A>;
    return std::is_void_v<V> || std::is_arithmetic_v<V> || std::is_enum_v<V> ||
           std::is_same_v<V, std::string> || std::is_same_v<V, std::string_view> ||
           std::is_same_v<V, const char*>;
}

// What a value of type A becomes as an argument, and the argument it makes.
template <class A>
ArgType ArgTypeOf() {
    using V = std::remove_cvref_t<A>;
    if constexpr (std::is_void_v<V>)
        return {};
    else if constexpr (std::is_same_v<V, bool>)
        return {ArgType::Bool};
    else if constexpr (std::is_integral_v<V> || std::is_enum_v<V>)
        return {ArgType::Int};
    else if constexpr (std::is_floating_point_v<V>)
        return {ArgType::Float};
    else if constexpr (std::is_same_v<V, std::string> || std::is_same_v<V, std::string_view> ||
                       std::is_same_v<V, const char*>)
        return {ArgType::Text};
    else if constexpr (std::is_pointer_v<V> && std::is_class_v<std::remove_pointer_t<V>>)
        return {ArgType::Value, typeid(std::remove_cv_t<std::remove_pointer_t<V>>), true};
    else
        return {ArgType::Value, typeid(V)};
}

template <class A>
MethodArg MakeMethodArg(A& value) {
    using V = std::remove_cvref_t<A>;
    MethodArg arg;
    arg.hasArg = true;
    if constexpr (std::is_arithmetic_v<V> || std::is_enum_v<V>) {
        arg.number = static_cast<double>(value);
    } else if constexpr (std::is_same_v<V, std::string> || std::is_same_v<V, std::string_view> ||
                         std::is_same_v<V, const char*>) {
        arg.text = std::string(value);
    } else {
        arg.value = const_cast<void*>(static_cast<const void*>(&value));
        arg.valueType = typeid(V);
    }
    return arg;
}

// Data-bound calls, then handlers added by code (Add, or AddListener). Args is empty or the one payload.
template <class... Args>
class BoundEvent : public Event<Args...> {
public:
    static_assert(sizeof...(Args) <= 1, "a bound event carries at most one value");
    using Callback = std::function<void(Args...)>;
    using Token = typename Event<Args...>::Token;

    std::vector<BoundCall> calls;

    Token AddListener(Callback callback) { return this->Add(std::move(callback)); }
    void RemoveListener(Token token) { this->Remove(token); }
    void RemoveAllListeners() { this->Clear(); }
    size_t ListenerCount() const { return calls.size() + this->Count(); }

    static ArgType PayloadType() {
        if constexpr (sizeof...(Args) == 0)
            return {};
        else
            return ArgTypeOf<Args...>();
    }

    void Invoke(Args... value) const {
        if (!calls.empty()) {
            MethodArg payload;
            if constexpr (sizeof...(Args) == 1) payload = MakeMethodArg(value...);
            // The calls may rewrite this list (or destroy its owner): walk a copy.
            std::vector<BoundCall> snapshot = calls;
            for (const BoundCall& call : snapshot) call.Invoke(payload, PayloadType());
        }
        this->Raise(value...);
    }
};

}  // namespace engine
