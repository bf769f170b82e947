/*
 * Keeps the one table of channels by path that the typed Get in the header searches and fills. The
 * table is made on first use and is not freed, so channel pointers held by components stay valid
 * across a world reset, which empties only the listener lists.
 */
#include "gameplay/EventChannel.h"

#include "engine/core/World.h"
#include "sdk/Logger.h"

namespace {

std::map<std::string, std::unique_ptr<EventChannelBase>, std::less<>>& registry() {
    static auto* channels = [] {
        auto* made = new std::map<std::string, std::unique_ptr<EventChannelBase>, std::less<>>();
        // Channels are assets and outlive a world reset; the listeners they hold do not.
        engine::World::Get().onReset.Add([made] {
            for (auto& [path, channel] : *made) channel->ClearListeners();
        });
        return made;
    }();
    return *channels;
}

}  // namespace

EventChannelBase* EventChannels::Find(std::string_view path) {
    auto& channels = registry();
    auto it = channels.find(path);
    return it == channels.end() ? nullptr : it->second.get();
}

// Expects a path that is not in the table yet, which Get ensures by calling Find first; emplace
// would otherwise keep the old channel and the returned pointer would not be the stored one.
EventChannelBase* EventChannels::Add(std::string_view path, std::unique_ptr<EventChannelBase> channel) {
    channel->path_ = std::string(path);
    EventChannelBase* raw = channel.get();
    registry().emplace(std::string(path), std::move(channel));
    return raw;
}

void EventChannels::ReportClash(std::string_view path) {
    if (path.empty())
        Nubrisk::Logger::Error("An event channel needs a path");
    else
        Nubrisk::Logger::Error("Event channel " + std::string(path) + " carries another payload type");
}
