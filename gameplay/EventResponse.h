#pragma once
// What a listener runs when its channel is raised: handlers bound in data to named operations of components,
// then handlers subscribed by code. In data a response is a list of bindings:
//
//   "Response": [ { "target": { "ref": 5 }, "method": "Play" },
//                 { "target": { "ref": 7 }, "method": "SetVolume", "arg": 0.5 } ]
//
// The target is a component (its operation is called) or an entity (every active component of it that
// declares the operation gets it). Without "arg" a bool, int, float or text payload is handed to the
// operation.
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Fields.h"
#include "engine/core/Object.h"
#include "engine/core/TypeRegistry.h"

struct ResponseBinding {
    engine::Ref<engine::Object> target;
    std::string method;
    engine::MethodArg arg;  // a fixed argument when hasArg

    // Calls the operation; a missing target (destroyed) is passed over.
    void Invoke(const engine::MethodArg& payload) const;
};

namespace detail {
template <class T>
engine::MethodArg PayloadArg(const T& value) {
    engine::MethodArg arg;
    using V = std::decay_t<T>;
    if constexpr (std::is_arithmetic_v<V>) {
        arg.number = static_cast<double>(value);
        arg.text = std::is_same_v<V, bool> ? (value ? "true" : "false") : std::to_string(value);
        arg.hasArg = true;
    } else if constexpr (std::is_convertible_v<const V&, std::string>) {
        arg.text = value;
        arg.hasArg = true;
    }
    return arg;
}
}  // namespace detail

template <class... Args>
class EventResponse {
public:
    using Callback = std::function<void(Args...)>;
    using Token = typename engine::Event<Args...>::Token;

    std::vector<ResponseBinding> bindings;

    Token AddListener(Callback callback) { return subscribers_.Add(std::move(callback)); }
    void RemoveListener(Token token) { subscribers_.Remove(token); }
    void RemoveAllListeners() { subscribers_.Clear(); }
    size_t ListenerCount() const { return bindings.size() + subscribers_.Count(); }

    void Invoke(Args... value) const {
        if (!bindings.empty()) {
            engine::MethodArg payload;
            if constexpr (sizeof...(Args) == 1) payload = detail::PayloadArg(value...);
            // Bindings may be rewritten by the operations they call; walk a copy.
            auto calls = bindings;
            for (const ResponseBinding& binding : calls) binding.Invoke(payload);
        }
        subscribers_.Raise(value...);
    }

private:
    engine::Event<Args...> subscribers_;
};

namespace engine {

void ReadResponseBindings(const nlohmann::json& j, std::vector<ResponseBinding>& out, LoadContext& ctx);
void CopyResponseBindings(const std::vector<ResponseBinding>& src, std::vector<ResponseBinding>& dst,
                          CloneContext& ctx);
void WriteResponseBindings(const std::vector<ResponseBinding>& v, nlohmann::json& j);

// Only the data-bound part is read, copied with a template and written; code subscriptions stay with the
// object.
template <class... Args>
struct FieldCodec<EventResponse<Args...>> {
    static void Read(const nlohmann::json& j, EventResponse<Args...>& out, LoadContext& ctx) {
        ReadResponseBindings(j, out.bindings, ctx);
    }
    static void Copy(const EventResponse<Args...>& src, EventResponse<Args...>& dst, CloneContext& ctx) {
        CopyResponseBindings(src.bindings, dst.bindings, ctx);
    }
    static void Write(const EventResponse<Args...>& v, nlohmann::json& j) {
        WriteResponseBindings(v.bindings, j);
    }
};

}  // namespace engine
