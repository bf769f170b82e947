#pragma once
// What the menu views ask of services that are wired in later (analytics, adverts, cross promotion). Each
// hook is class-wide and may be empty: an empty event sink drops the event, an empty interstitial hook
// answers "closed" at once, empty cross-promotion hooks leave the tile's slot as the template shows it.
#include <functional>
#include <string>

namespace engine {
class Entity;
}

struct MenuServices {
    // An analytics event without a value ("press_rating").
    static inline std::function<void(const std::string& name)> sendEvent;
    // Shows an interstitial if the rules allow one and calls `closed` exactly once: at once when none shows,
    // otherwise when it closes.
    static inline std::function<void(std::function<void()> closed)> showInterstitial;
    // Refreshes a cross-promotion tile; resultMode true for the result view, false for the settings modes.
    static inline std::function<void(engine::Entity* slot, bool resultMode)> updateCrossPromo;
    // Lets go of the native ad the tile shows, before a view covers it.
    static inline std::function<void()> clearNativeAd;

    static void SendEvent(const std::string& name) {
        if (sendEvent) sendEvent(name);
    }
    static void ShowInterstitial(std::function<void()> closed) {
        if (showInterstitial)
            showInterstitial(std::move(closed));
        else if (closed)
            closed();
    }
    static void UpdateCrossPromo(engine::Entity* slot, bool resultMode) {
        if (updateCrossPromo && slot) updateCrossPromo(slot, resultMode);
    }
    static void ClearNativeAd() {
        if (clearNativeAd) clearNativeAd();
    }
    static void Reset() {
        sendEvent = nullptr;
        showInterstitial = nullptr;
        updateCrossPromo = nullptr;
        clearNativeAd = nullptr;
    }
};
