/*
 * Loads, checks, clones, saves and runs calls that name a target and an operation. ReadBoundCalls
 * fills the list and defers CheckCall, which needs the targets resolved before it can look up the
 * operation and read the argument by its parameter type. Invoke looks the operation up by name
 * again on each call, so it also serves calls that never went through the loader. A fixed argument
 * takes precedence over the event's payload throughout.
 */
#include "engine/core/BoundCall.h"

#include "engine/core/Component.h"
#include "engine/core/Entity.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// A declared type wins; the guess is only for an argument whose type was left None. A value
// pointer makes it a Value, non-empty text a Text, and the rest a Float, so a bare number 3 and an
// empty text both count as Float.
ArgType GivenType(const MethodArg& arg, const ArgType& declared) {
    if (declared.kind != ArgType::None || !arg.hasArg) return declared;
    if (arg.value) return {ArgType::Value, arg.valueType};
    return {arg.text.empty() ? ArgType::Float : ArgType::Text};
}

// Builds the name used in log lines, such as "AudioSource of Door.Play"; an empty method leaves
// just the target.
std::string Describe(const Object& target, std::string_view method) {
    if (auto* c = dynamic_cast<const Component*>(&target)) {
        const TypeInfo* info = c->GetTypeInfo();
        std::string where = (info ? info->name : std::string("component")) + " of " + c->entity().name();
        return method.empty() ? where : where + "." + std::string(method);
    }
    if (auto* e = dynamic_cast<const Entity*>(&target))
        return method.empty() ? e->name() : e->name() + "." + std::string(method);
    return std::string(method);
}

// The operations a call to target reaches: the component's own, or those of the entity's components.
std::vector<const MethodInfo*> Receivers(Object& target, std::string_view method) {
    // Holds one entry per component that declares the operation, so CheckCall can compare their
    // parameters. Components without type info add nothing, and whether a component is enabled is
    // not considered here.
    std::vector<const MethodInfo*> out;
    auto add = [&](const Component& c) {
        const TypeInfo* info = c.GetTypeInfo();
        if (const MethodInfo* m = info ? info->FindMethod(method) : nullptr) out.push_back(m);
    };
    if (auto* c = dynamic_cast<Component*>(&target))
        add(*c);
    else if (auto* e = dynamic_cast<Entity*>(&target))
        for (auto& owned : e->components()) add(*owned);
    return out;
}

const char* JsonKind(const nlohmann::json& j) {
    if (j.is_boolean()) return "a bool";
    // Integers must be tested before numbers in general, since is_number() is true for them too.
    if (j.is_number_integer()) return "an int";
    if (j.is_number()) return "a float";
    if (j.is_string()) return "a text";
    return j.type_name();
}

// Reads "arg" as the parameter wants it; false when it does not fit.
bool ReadArg(const nlohmann::json& j, const ArgType& param, MethodArg& out) {
    out = {};
    out.hasArg = true;
    switch (param.kind) {
        case ArgType::Bool:
            if (!j.is_boolean()) return false;
            out.number = j.get<bool>() ? 1 : 0;
            return true;
        case ArgType::Int:
            // A float with a whole value passes as an int: 3.0 fits, 3.5 does not.
            if (!j.is_number_integer() &&
                !(j.is_number() && j.get<double>() == static_cast<int64_t>(j.get<double>())))
                return false;
            out.number = j.get<double>();
            return true;
        case ArgType::Float:
            // Integers are welcome here too, so data may write 2 for 2.0.
            if (!j.is_number()) return false;
            out.number = j.get<double>();
            return true;
        case ArgType::Text:
            if (!j.is_string()) return false;
            out.text = j.get<std::string>();
            return true;
        case ArgType::None:
        case ArgType::Value:
            break;
    }
    return false;
}

// Once the target is known: the operation exists and takes what it will be given.
void CheckCall(BoundCall& call, const nlohmann::json& arg, const ArgType& payload, LoadContext& ctx) {
    Object* target = call.target.Get();
    if (!target) return;  // the reference itself was reported
    std::vector<const MethodInfo*> receivers = Receivers(*target, call.method);
    if (receivers.empty()) {
        ctx.Error("the target declares no operation '" + call.method + "'");
        return;
    }
    // One argument goes to every receiver, so the first one's parameter can stand for all only
    // once the loop below has found them equal.
    const ArgType& param = receivers.front()->param;
    for (const MethodInfo* m : receivers)
        if (!(m->param == param)) {
            ctx.Error("the components of the target declare " + call.method + " with different parameters");
            return;
        }
    // A null "arg" counts as none given; the operation must then accept what the event passes.
    if (!arg.is_null()) {
        if (param.kind == ArgType::None)
            ctx.Error(call.method + " takes no argument; \"arg\" is " + JsonKind(arg));
        else if (param.kind == ArgType::Value)
            ctx.Error(call.method + " takes " + param.Describe() + ", which only its caller can give");
        else if (!ReadArg(arg, param, call.arg))
            ctx.Error(call.method + " takes " + param.Describe() + "; \"arg\" is " + JsonKind(arg));
        else
            call.argType = param;
    } else if (!ArgFits(param, payload)) {
        ctx.Error(call.method + " takes " + param.Describe() + " and this event passes " +
                  payload.Describe() + (payload.kind == ArgType::None ? "; give it as \"arg\"" : ""));
    }
}

}  // namespace

bool BoundCall::Invoke(const MethodArg& payload, const ArgType& payloadType) const {
    Object* object = target.Get();
    if (!object) return false;  // destroyed since it was bound: nothing to call
    // With a fixed argument the payload is ignored, even if the operation could take it.
    const bool fixed = arg.hasArg;
    const MethodArg& given = fixed ? arg : payload;
    const ArgType givenType = fixed ? GivenType(arg, argType) : payloadType;
    if (auto* component = dynamic_cast<Component*>(object)) {
        const TypeInfo* info = component->GetTypeInfo();
        const MethodInfo* m = info ? info->FindMethod(method) : nullptr;
        if (!m) {
            Log::Error("Bound call: " + Describe(*object, "") + " has no operation '" + method +
                       "'; skipped");
            return false;
        }
        // Tested at run time as well, because a call built in code has not been through CheckCall.
        if (!ArgFits(m->param, givenType)) {
            Log::Error("Bound call: " + Describe(*object, method) + " takes " + m->param.Describe() +
                       ", given " + givenType.Describe() + "; skipped");
            return false;
        }
        m->invoke(*component, given);
        return true;
    }
    // An entity passes the call on to its components; a result of 0 from SendMessage makes this
    // false, with no log line from here.
    if (auto* entity = dynamic_cast<Entity*>(object)) return entity->SendMessage(method, given) > 0;
    return false;
}

void ReadBoundCalls(const nlohmann::json& j, std::vector<BoundCall>& out, LoadContext& ctx,
                    const ArgType& payload) {
    // Null empties the list, while a value of another wrong kind is reported and leaves the list
    // as it was.
    if (j.is_null()) {
        out.clear();
        return;
    }
    if (!j.is_array()) {
        ctx.Error("expected a list of {\"target\": {\"ref\": id}, \"method\": name}");
        return;
    }
    out.clear();
    out.resize(j.size());  // sized first: the deferred references keep these addresses
    for (size_t i = 0; i < j.size(); ++i) {
        LoadContext::Scope at(ctx, i);
        const nlohmann::json& item = j[i];
        if (!item.is_object() || !item.contains("method") || !item["method"].is_string() ||
            !item.contains("target")) {
            ctx.Error("a bound call needs \"target\" and \"method\"");
            // The bad entry keeps its slot as a blank call, so the indices still match the data.
            continue;
        }
        BoundCall& call = out[i];
        call.method = item["method"].get<std::string>();
        {
            LoadContext::Scope target(ctx, ".target");
            FieldCodec<Ref<Object>>::Read(item["target"], call.target, ctx);
        }
        nlohmann::json arg = item.contains("arg") ? item["arg"] : nlohmann::json();
        // arg and payload are captured by value because they do not outlive this function, but
        // call is a reference into out: the list must not be resized or destroyed until the
        // deferred checks have run.
        ctx.Defer([&call, arg, payload](LoadContext& c) { CheckCall(call, arg, payload, c); });
    }
}

void CopyBoundCalls(const std::vector<BoundCall>& src, std::vector<BoundCall>& dst, CloneContext& ctx) {
    // Emptied before src is read, so src and dst must be different lists.
    dst.clear();
    dst.resize(src.size());
    for (size_t i = 0; i < src.size(); ++i) {
        dst[i] = src[i];
        // The assignment above brings over the method and argument; the target is then set again
        // through the codec, which is given the clone context.
        FieldCodec<Ref<Object>>::Copy(src[i].target, dst[i].target, ctx);
    }
}

void WriteBoundCalls(const std::vector<BoundCall>& calls, nlohmann::json& j) {
    j = nlohmann::json::array();
    for (const BoundCall& call : calls) {
        nlohmann::json item;
        FieldCodec<Ref<Object>>::Write(call.target, item["target"]);
        item["method"] = call.method;
        // Written only for a fixed argument, so a call that takes the event's value still does
        // after being saved and loaded.
        if (call.arg.hasArg) {
            switch (GivenType(call.arg, call.argType).kind) {
                case ArgType::Bool:
                    item["arg"] = call.arg.number != 0;
                    break;
                case ArgType::Int:
                    // The number is stored as a double; the cast writes 3 instead of 3.0.
                    item["arg"] = static_cast<int64_t>(call.arg.number);
                    break;
                case ArgType::Text:
                    item["arg"] = call.arg.text;
                    break;
                default:
                    item["arg"] = call.arg.number;
                    break;
            }
        }
        j.push_back(std::move(item));
    }
}

namespace detail {
void ReportMissingValue(const Component& c, std::string_view method, const ArgType& param) {
    Log::Error("Call of " + Describe(c, method) + " skipped: it takes " + param.Describe() +
               ", which its caller did not give");
}
}  // namespace detail

}  // namespace engine
