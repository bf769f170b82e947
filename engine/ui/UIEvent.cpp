/*
 * Runs a UI event's data-bound calls and converts them to and from JSON. Invoke resolves the
 * target of a call, looks up the named method on a component or sends a message to an entity, and
 * raises the code-added handlers once the bound calls are through. The codec deals with the bound
 * calls only, as a target reference, a method name and an optional argument.
 */
#include "engine/ui/UIEvent.h"

#include "engine/core/Component.h"
#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/ui/UIFields.h"

namespace engine {

void UIEvent::Invoke() const {
    Invoke(MethodArg{});
}

void UIEvent::Invoke(const MethodArg& record) const {
    // Copied first: a call may rebind or destroy the button that owns this event.
    std::vector<PersistentCall> calls = persistentCalls;
    for (const PersistentCall& call : calls) {
        // The text or number comes from the data and the record from the caller, so the two are
        // merged in a copy for this call alone.
        MethodArg arg = call.argument;
        arg.record = record.record;
        arg.recordType = record.recordType;
        Object* target = call.target.Get();
        if (!target) {
            Log::Warning("UI event: the target of '" + call.method + "' is gone; call skipped");
            continue;
        }
        // A component must have the method itself, while an entity passes the name on to whatever
        // on it takes the message; zero takers brings a warning.
        if (auto* c = dynamic_cast<Component*>(target)) {
            const TypeInfo* info = c->GetTypeInfo();
            const MethodInfo* m = info ? info->FindMethod(call.method) : nullptr;
            if (!m) {
                Log::Warning("UI event: " + c->entity().name() + " has no operation '" + call.method + "'");
                continue;
            }
            m->invoke(*c, arg);
        } else if (auto* e = dynamic_cast<Entity*>(target)) {
            if (e->SendMessage(call.method, arg) == 0)
                Log::Warning("UI event: nothing on " + e->name() + " took '" + call.method + "'");
        }
    }
    Raise();
}

void FieldCodec<UIEvent>::Read(const nlohmann::json& j, UIEvent& out, LoadContext& ctx) {
    if (j.is_null()) {
        out.persistentCalls.clear();
        return;
    }
    // Null empties the list, but a value of the wrong kind reports an error and leaves the earlier
    // calls in place.
    if (!j.is_array()) {
        ctx.Error("expected a list of {\"target\": {\"ref\": id}, \"method\": name} for a UI event");
        return;
    }
    out.persistentCalls.clear();
    out.persistentCalls.resize(j.size());  // sized first: the deferred references keep their addresses
    for (size_t i = 0; i < j.size(); ++i) {
        const nlohmann::json& item = j[i];
        PersistentCall& call = out.persistentCalls[i];
        if (!item.is_object() || !item.contains("method") || !item["method"].is_string()) {
            ctx.Error("a UI event call needs a \"method\" name");
            // The malformed entry keeps its slot with an empty method name, because the list was
            // already sized to match the JSON.
            continue;
        }
        call.method = item["method"].get<std::string>();
        if (item.contains("target"))
            FieldCodec<Ref<Object>>::Read(item["target"], call.target, ctx);
        else
            ctx.Error("the UI event call '" + call.method + "' has no target");
        if (item.contains("arg")) {
            // A bool is stored as a number, so true becomes 1 and Write later gives it back as 1.
            const nlohmann::json& a = item["arg"];
            call.argument.hasArg = true;
            if (a.is_string())
                call.argument.text = a.get<std::string>();
            else if (a.is_number())
                call.argument.number = a.get<double>();
            else if (a.is_boolean())
                call.argument.number = a.get<bool>() ? 1 : 0;
            else
                ctx.Error("the argument of '" + call.method + "' must be a text, number or bool");
        }
    }
}

// Copies the bound calls but not the handlers that code added. The target goes through the
// reference codec because that one needs the clone context.
void FieldCodec<UIEvent>::Copy(const UIEvent& s, UIEvent& d, CloneContext& ctx) {
    d.persistentCalls.resize(s.persistentCalls.size());
    for (size_t i = 0; i < s.persistentCalls.size(); ++i) {
        d.persistentCalls[i].method = s.persistentCalls[i].method;
        d.persistentCalls[i].argument = s.persistentCalls[i].argument;
        FieldCodec<Ref<Object>>::Copy(s.persistentCalls[i].target, d.persistentCalls[i].target, ctx);
    }
}

void FieldCodec<UIEvent>::Write(const UIEvent& v, nlohmann::json& j) {
    j = nlohmann::json::array();
    for (const PersistentCall& call : v.persistentCalls) {
        nlohmann::json item;
        FieldCodec<Ref<Object>>::Write(call.target, item["target"]);
        item["method"] = call.method;
        if (call.argument.hasArg) {
            if (!call.argument.text.empty())
                item["arg"] = call.argument.text;
            else
                item["arg"] = call.argument.number;
        }
        j.push_back(std::move(item));
    }
}

}  // namespace engine
