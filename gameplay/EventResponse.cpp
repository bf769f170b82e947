/*
 * Runs, loads, copies and saves the calls that data binds to a response. Loading fills the list
 * first and checks the method names in a deferred step, once the references have been resolved.
 * Invoke looks the method up again at each call and hands it either the bound argument or the
 * raised payload. A component target is called directly, while an entity target gets the method as
 * a message.
 */
#include "gameplay/EventResponse.h"

#include "engine/core/Component.h"
#include "engine/core/Entity.h"
#include "sdk/Logger.h"

namespace {

bool DeclaresMethod(const engine::Component& c, std::string_view method) {
    const engine::TypeInfo* info = c.GetTypeInfo();
    return info && info->FindMethod(method);
}

// Backs the load check for entity targets, where one component with the method is enough.
bool AnyDeclares(const engine::Entity& e, std::string_view method) {
    for (auto& c : e.components())
        if (DeclaresMethod(*c, method)) return true;
    return false;
}

}  // namespace

void ResponseBinding::Invoke(const engine::MethodArg& payload) const {
    engine::Object* object = target.Get();
    // A target that does not resolve is skipped without a word, whereas a component lacking the
    // method is logged below.
    if (!object) return;
    // An argument written in data wins over the payload: a channel raising true into a binding
    // with arg 0.5 hands over 0.5.
    const engine::MethodArg& given = arg.hasArg ? arg : payload;
    if (auto* component = dynamic_cast<engine::Component*>(object)) {
        const engine::TypeInfo* info = component->GetTypeInfo();
        const engine::MethodInfo* m = info ? info->FindMethod(method) : nullptr;
        if (!m) {
            Nubrisk::Logger::Error("Event response: " + (info ? info->name : std::string("component")) +
                                   " of " + component->name() + " has no operation " + method);
            return;
        }
        m->invoke(*component, given);
    } else if (auto* entity = dynamic_cast<engine::Entity*>(object)) {
        entity->SendMessage(method, given);
    }
}

namespace engine {

void ReadResponseBindings(const nlohmann::json& j, std::vector<ResponseBinding>& out, LoadContext& ctx) {
    if (j.is_null()) {
        out.clear();
        return;
    }
    // Returns before out is cleared, so a value of the wrong kind leaves the earlier bindings in
    // place, while null above empties them.
    if (!j.is_array()) {
        ctx.Error("a response is a list of {\"target\": ..., \"method\": ...}");
        return;
    }
    out.clear();
    out.resize(j.size());  // sized first: the deferred references keep these addresses
    for (size_t i = 0; i < j.size(); ++i) {
        const nlohmann::json& item = j[i];
        if (!item.is_object() || !item.contains("method") || !item["method"].is_string() ||
            !item.contains("target")) {
            ctx.Error("a response binding needs \"target\" and \"method\"");
            // The slot stays in the list with its default target and method, so later bindings
            // keep the index they have in the data.
            continue;
        }
        ResponseBinding& binding = out[i];
        binding.method = item["method"].get<std::string>();
        FieldCodec<Ref<Object>>::Read(item["target"], binding.target, ctx);
        if (item.contains("arg")) {
            const nlohmann::json& a = item["arg"];
            binding.arg.hasArg = true;
            if (a.is_string())
                binding.arg.text = a.get<std::string>();
            else if (a.is_boolean())
                binding.arg.number = a.get<bool>() ? 1 : 0;
            else if (a.is_number())
                binding.arg.number = a.get<double>();
            else
                ctx.Error("\"arg\" of a response binding is a number, bool or text");
        }
        // After the reference is resolved: a method that the target does not declare is a data error.
        ctx.Defer([&binding](LoadContext& c) {
            // The capture refers into out, so the target seen here is the resolved one. For the
            // same reason out must not be resized or destroyed before the deferred steps have run.
            Object* object = binding.target.Get();
            // Without an object there are no methods to check against, and Invoke ignores such a
            // binding too.
            if (!object) return;
            bool found = false;
            if (auto* component = dynamic_cast<Component*>(object))
                found = DeclaresMethod(*component, binding.method);
            else if (auto* entity = dynamic_cast<Entity*>(object))
                found = AnyDeclares(*entity, binding.method);
            if (!found) c.Error("response target declares no operation " + binding.method);
        });
    }
}

void CopyResponseBindings(const std::vector<ResponseBinding>& src, std::vector<ResponseBinding>& dst,
                          CloneContext& ctx) {
    dst.clear();
    dst.resize(src.size());
    for (size_t i = 0; i < src.size(); ++i) {
        // Only the target needs the clone context; the method name and the argument are plain
        // values.
        FieldCodec<Ref<Object>>::Copy(src[i].target, dst[i].target, ctx);
        dst[i].method = src[i].method;
        dst[i].arg = src[i].arg;
    }
}

void WriteResponseBindings(const std::vector<ResponseBinding>& v, nlohmann::json& j) {
    // An empty list is saved as an empty array, which reads back as no bindings, just as null
    // does.
    j = nlohmann::json::array();
    for (const ResponseBinding& b : v) {
        nlohmann::json item;
        FieldCodec<Ref<Object>>::Write(b.target, item["target"]);
        item["method"] = b.method;
        // Reading stores a bool as 1 or 0, so a bound true is saved as a number.
        if (b.arg.hasArg)
            item["arg"] = b.arg.text.empty() ? nlohmann::json(b.arg.number) : nlohmann::json(b.arg.text);
        j.push_back(std::move(item));
    }
}

}  // namespace engine
