#pragma once
// Event channels: shared assets, named by a path ("Events/InitPushMessaging"), through which senders raise a
// value to the listener components registered with them. The first use of a path makes its channel; scene
// data names a channel by that path in a channel field.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/core/Object.h"

namespace engine {
class Texture;
class AudioClip;
}  // namespace engine

class EventChannelBase {
public:
    virtual ~EventChannelBase() = default;
    const std::string& path() const { return path_; }
    virtual size_t ListenerCount() const = 0;
    virtual void ClearListeners() = 0;

private:
    friend class EventChannels;
    std::string path_;
};

// Listener is the channel's listener component; Args is empty or the one payload.
template <class Listener, class... Args>
class EventChannel : public EventChannelBase {
public:
    std::vector<engine::Ref<Listener>> eventListeners;

    // The last registered listener first. A listener that leaves (or is disabled, or destroyed) during the
    // raise is not called afterwards; one that joins during it waits for the next raise.
    void Raise(Args... value) {
        if (eventListeners.empty()) return;
        auto snapshot = eventListeners;
        for (size_t i = snapshot.size(); i-- > 0;) {
            Listener* listener = snapshot[i].Get();
            if (listener && IsRegistered(listener)) listener->OnEventRaised(value...);
        }
    }
    void RegisterListener(Listener* listener) {
        if (listener && !IsRegistered(listener)) eventListeners.emplace_back(listener);
    }
    void UnregisterListener(Listener* listener) {
        for (size_t i = 0; i < eventListeners.size(); ++i)
            if (eventListeners[i].Get() == listener) {
                eventListeners.erase(eventListeners.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
    }
    bool IsRegistered(const Listener* listener) const {
        for (auto& entry : eventListeners)
            if (entry.Get() == listener) return true;
        return false;
    }
    size_t ListenerCount() const override { return eventListeners.size(); }
    void ClearListeners() override { eventListeners.clear(); }
};

class EventChannels {
public:
    // The channel of that path, made on first use; null (with an error line) when the path already names a
    // channel of another payload, or is empty.
    template <class C>
    static C* Get(std::string_view path) {
        static_assert(std::is_base_of_v<EventChannelBase, C>);
        if (EventChannelBase* existing = Find(path)) {
            C* typed = dynamic_cast<C*>(existing);
            if (!typed) ReportClash(path);
            return typed;
        }
        if (path.empty()) {
            ReportClash(path);
            return nullptr;
        }
        return static_cast<C*>(Add(path, std::make_unique<C>()));
    }
    static EventChannelBase* Find(std::string_view path);

private:
    static EventChannelBase* Add(std::string_view path, std::unique_ptr<EventChannelBase> channel);
    static void ReportClash(std::string_view path);
};

namespace engine {

// A channel field in data: its path as text, or null.
template <class C>
struct FieldCodec<C*, std::enable_if_t<std::is_base_of_v<EventChannelBase, C>>> {
    static void Read(const nlohmann::json& j, C*& out, LoadContext& ctx) {
        if (j.is_null()) {
            out = nullptr;
        } else if (j.is_string()) {
            out = EventChannels::Get<C>(j.get<std::string>());
            if (!out) ctx.Error("channel " + j.get<std::string>() + " cannot be used here");
        } else {
            ctx.Error("expected a channel path or null");
        }
    }
    static void Copy(C* const& src, C*& dst, CloneContext&) { dst = src; }
    static void Write(C* const& v, nlohmann::json& j) {
        if (v)
            j = v->path();
        else
            j = nullptr;
    }
};

}  // namespace engine
