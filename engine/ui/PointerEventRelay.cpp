/*
 * Passes pointer events on to calls bound in data or through Bind. The codec turns each entry into
 * an event kind and a call, with one name table serving both directions. Relay gathers the calls
 * for the arriving kind and invokes them with the event data, while TakesPointerEvent answers from
 * the same bindings, so the relay takes only presses and drags it has a use for.
 */
#include "engine/ui/PointerEventRelay.h"

#include <array>

#include "engine/core/Fields.h"
#include "engine/ui/UIFields.h"

namespace engine {

// In data the event name sits among the call's own keys. The call part is left to the PointerCalls
// codec, which works on a list, so it is wrapped on reading and unwrapped on writing.
template <>
struct FieldCodec<PointerBinding> {
    static void Read(const nlohmann::json& j, PointerBinding& out, LoadContext& ctx) {
        // The order matters: looking up a missing key in a const object is not allowed, and get
        // would throw on a value that is not a string. A rejected entry leaves out unchanged.
        if (!j.is_object() || !j.contains("event") || !j["event"].is_string()) {
            ctx.Error(
                "a pointer binding needs an \"event\" (down, up, click, beginDrag, drag, endDrag, enter, "
                "exit)");
            return;
        }
        int kind = PointerEventRelay::KindFromName(j["event"].get<std::string>());
        // Drop and initialize-potential-drag are not in the name table, so they end up here as
        // well.
        if (kind < 0) {
            ctx.Error("no pointer event named \"" + j["event"].get<std::string>() + "\"");
            return;
        }
        out.event = static_cast<PointerEventKind>(kind);
        // Works on a copy, as j is const; the event key is removed so that the call's codec does
        // not see it.
        nlohmann::json call = j;
        call.erase("event");
        FieldCodec<PointerCalls>::Read(nlohmann::json::array({call}), out.call, ctx);
    }
    static void Copy(const PointerBinding& s, PointerBinding& d, CloneContext& ctx) {
        d.event = s.event;
        FieldCodec<PointerCalls>::Copy(s.call, d.call, ctx);
    }
    static void Write(const PointerBinding& v, nlohmann::json& j) {
        nlohmann::json calls;
        FieldCodec<PointerCalls>::Write(v.call, calls);
        // Bind and Read each supply a single call, so the first element is enough. A binding
        // without calls still becomes an object, to hold its event name.
        j = calls.empty() ? nlohmann::json::object() : calls[0];
        j["event"] = std::string(PointerEventRelay::NameOf(v.event));
    }
};

ZP_COMPONENT(PointerEventRelay, "PointerEventRelay") {
    type.Field("events", &PointerEventRelay::events);
    type.Field("useDragThreshold", &PointerEventRelay::useDragThreshold);
}

namespace {

// A name added here works for reading and writing alike, but the list in Read's error text is
// separate and must be extended by hand.
constexpr std::array<std::pair<PointerEventKind, std::string_view>, 8> kNames{{
    {PointerEventKind::Down, "down"},
    {PointerEventKind::Up, "up"},
    {PointerEventKind::Click, "click"},
    {PointerEventKind::BeginDrag, "beginDrag"},
    {PointerEventKind::Drag, "drag"},
    {PointerEventKind::EndDrag, "endDrag"},
    {PointerEventKind::Enter, "enter"},
    {PointerEventKind::Exit, "exit"},
}};

}  // namespace

// Matches exactly, including case. Kinds start at 0, so -1 cannot be mistaken for one.
int PointerEventRelay::KindFromName(std::string_view name) {
    for (auto& [kind, n] : kNames)
        if (n == name) return static_cast<int>(kind);
    return -1;
}

std::string_view PointerEventRelay::NameOf(PointerEventKind kind) {
    for (auto& [k, n] : kNames)
        if (k == kind) return n;
    return "";
}

// Adds without looking for duplicates: binding the same method twice leaves two calls.
void PointerEventRelay::Bind(PointerEventKind event, Object* target, std::string_view method) {
    PointerBinding& b = events.emplace_back();
    b.event = event;
    b.call.calls.push_back({target, std::string(method)});
}

bool PointerEventRelay::HasBinding(PointerEventKind event) const {
    for (const PointerBinding& b : events)
        if (b.event == event && !b.call.calls.empty()) return true;  // (a bad entry binds nothing)
    return false;
}

bool PointerEventRelay::TakesPointerEvent(PointerEventKind kind) const {
    using K = PointerEventKind;
    switch (kind) {
        case K::Down:  // the press is taken for the release and the click too
            return HasBinding(K::Down) || HasBinding(K::Up) || HasBinding(K::Click);
        case K::Drag:  // the drag target takes all three drag events
            return HasBinding(K::BeginDrag) || HasBinding(K::Drag) || HasBinding(K::EndDrag);
        case K::InitializePotentialDrag:
            return !useDragThreshold;
        // These kinds answer for their own binding alone: a relay with just a click bound takes
        // Down but reports false for Up.
        default:
            return HasBinding(kind);
    }
}

void PointerEventRelay::OnInitializePotentialDrag(PointerEventData& data) {
    // Only ever clears the flag, so a threshold already turned off by another handler stays off.
    if (!useDragThreshold) data.useDragThreshold = false;
}

void PointerEventRelay::Relay(PointerEventKind kind, PointerEventData& data) {
    // Collected first: an operation may edit the bindings or destroy this relay.
    PointerCalls calls;
    // Calls are copied in binding order, so Invoke runs on a local list that does not depend on
    // events.
    for (const PointerBinding& b : events)
        if (b.event == kind) calls.calls.insert(calls.calls.end(), b.call.calls.begin(), b.call.calls.end());
    if (!calls.calls.empty()) calls.Invoke(data);
}

}  // namespace engine
