/*
 * Maps each SDK kind to one slot holding a factory and the instance made from it. RegisterFactory
 * fills in the factory, and Instance builds on first request, from the factory or else the null
 * twin, and keeps the result. A world reset drops instances but leaves factories, while Clear
 * drops both. References handed out earlier end with either, or with a new registration for the
 * kind.
 */
#include "engine/device/Sdks.h"

#include <fmt/format.h>

#include <array>
#include <map>
#include <optional>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {
namespace {

// Counts on Social being the last enumerator; a kind added after it would index past the slots.
constexpr size_t kKinds = static_cast<size_t>(SdkKind::Social) + 1;

struct Slot {
    std::optional<std::type_index> type;  // the interface the factory makes
    Sdks::Factory make;
    std::unique_ptr<Sdk> instance;
    std::optional<std::type_index> instanceType;
};

struct Registry {
    std::array<Slot, kKinds> slots;
    // Null twins for interfaces asked under a kind that another interface holds (a programming error).
    std::map<std::type_index, std::unique_ptr<Sdk>> strays;
    bool hooked = false;

    Slot& operator[](SdkKind kind) {
        // Hooked on first use, not at start: stand-ins may register from static initialisers.
        if (!hooked) {
            hooked = true;
            World::Get().onReset.Add([this] {
                // Only the instance goes, so the next request runs the same factory again.
                for (auto& s : slots) s.instance.reset();
                strays.clear();
            });
        }
        return slots[static_cast<size_t>(kind)];
    }
};

Registry& registry() {
    static Registry* r = new Registry();  // never destroyed, like the world it hooks
    return *r;
}

}  // namespace

std::string_view ToString(SdkKind kind) {
    switch (kind) {
        case SdkKind::Ads:
            return "ads";
        case SdkKind::NativeAds:
            return "native ads";
        case SdkKind::Push:
            return "push";
        case SdkKind::Attribution:
            return "attribution";
        case SdkKind::Social:
            return "social";
    }
    return "?";
}

void Sdks::RegisterFactory(SdkKind kind, std::type_index type, Factory make) {
    Slot& slot = registry()[kind];
    if (slot.make)
        Log::Warning(fmt::format("Sdks: a second {} SDK registered; it replaces the first", ToString(kind)));
    slot.type = type;
    slot.make = std::move(make);
    slot.instance.reset();
}

Sdk& Sdks::Instance(SdkKind kind, std::type_index type, const Factory& makeNull) {
    Slot& slot = registry()[kind];
    // An empty slot without a factory goes to whichever interface asks first. With a factory, only
    // the interface it was registered for may fill it.
    if (!slot.instance && (!slot.make || slot.type == type)) {
        slot.instance = slot.make ? slot.make() : makeNull();
        slot.instanceType = type;
    }
    if (slot.instanceType == type) return *slot.instance;
    auto& stray = registry().strays[type];
    // The twin is kept per interface, so the error is logged once for it until a reset or Clear
    // empties the strays.
    if (!stray) {
        Log::Error(fmt::format("Sdks: two interfaces claim the {} kind; the second gets its null twin",
                               ToString(kind)));
        stray = makeNull();
    }
    return *stray;
}

bool Sdks::IsRegistered(SdkKind kind) {
    return static_cast<bool>(registry()[kind].make);
}

void Sdks::Clear() {
    // The hooked flag stays set, so later use does not add a second reset hook.
    for (auto& slot : registry().slots) slot = Slot{};
    registry().strays.clear();
}

}  // namespace engine
