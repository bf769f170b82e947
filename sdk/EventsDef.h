#pragma once
// The analytics event names: the one table of them, for the app and the backend (whose SQL and seed a test
// holds to it). Level events carry the level index after the name ("completed_level_3").
#include <array>
#include <string>
#include <string_view>

namespace Nubrisk::SDK {

struct EventsDef {
    static constexpr std::string_view OPEN = "open";
    static constexpr std::string_view LOADING_START = "loading_start";
    static constexpr std::string_view LOADING_END = "loading_end";  // seconds of loading
    static constexpr std::string_view LEVEL_ATTEMPTS = "level_attempts";
    static constexpr std::string_view COMPLETED_LEVEL = "completed_level";
    static constexpr std::string_view IMPRESSION_INTERSTITIAL = "impression_interstitial";
    // The identifier lacks an "i" that the text has, so code must use this spelling while a search
    // through event data needs "clicked_interstitial". The same holds for LOADED_INTERSTITAL.
    static constexpr std::string_view CLICKED_INTERSTITAL = "clicked_interstitial";
    static constexpr std::string_view LOADED_INTERSTITAL = "loaded_interstitial";
    static constexpr std::string_view CLOSED_INTERSTITIAL = "closed_interstitial";
    // The text says "rewarded_video" although the identifier stops at REWARDED, so the text cannot
    // be derived from the identifier.
    static constexpr std::string_view IMPRESSION_REWARDED = "impression_rewarded_video";
    static constexpr std::string_view CLICKED_REWARDED_VIDEO = "clicked_rewarded_video";
    static constexpr std::string_view LOADED_REWARDED_VIDEO = "loaded_rewarded_video";
    static constexpr std::string_view CLOSED_REWARDED_VIDEO = "closed_rewarded_video";
    // This text and the next begin with "video_reward", so a filter on the prefix "rewarded"
    // misses both.
    static constexpr std::string_view REWARD_RECEIVED = "video_reward_received";
    static constexpr std::string_view REWARDED_AVAILABILITY = "video_reward_availability";  // "True"/"False"
    static constexpr std::string_view LOADED_BANNER = "loaded_banner";
    static constexpr std::string_view CLICKED_BANNER = "clicked_banner";
    static constexpr std::string_view IMPRESSION_CROSS_PROMO = "impression_cross_promo";  // campaign id
    static constexpr std::string_view CLICKED_CROSS_PROMO = "clicked_cross_promo";        // campaign id
    static constexpr std::string_view PRESS_RATING = "press_rating";
    static constexpr std::string_view PRESS_UPDATEGAME_BUTTON = "press_update_game";
    static constexpr std::string_view IMPRESSION_BANNER = "impression_banner";
    static constexpr std::string_view REFRESHING_BANNER = "refreshing_banner";
    static constexpr std::string_view PRESS_HINT = "press_hint";
    static constexpr std::string_view PRESS_SKIP = "press_skip";
    // The text is plural while the identifier is singular.
    static constexpr std::string_view PRESS_LEVEL = "press_levels";

    // Every name above.
    static constexpr std::array ALL = {OPEN,
                                       LOADING_START,
                                       LOADING_END,
                                       LEVEL_ATTEMPTS,
                                       COMPLETED_LEVEL,
                                       IMPRESSION_INTERSTITIAL,
                                       CLICKED_INTERSTITAL,
                                       LOADED_INTERSTITAL,
                                       CLOSED_INTERSTITIAL,
                                       IMPRESSION_REWARDED,
                                       CLICKED_REWARDED_VIDEO,
                                       LOADED_REWARDED_VIDEO,
                                       CLOSED_REWARDED_VIDEO,
                                       REWARD_RECEIVED,
                                       REWARDED_AVAILABILITY,
                                       LOADED_BANNER,
                                       CLICKED_BANNER,
                                       IMPRESSION_CROSS_PROMO,
                                       CLICKED_CROSS_PROMO,
                                       PRESS_RATING,
                                       PRESS_UPDATEGAME_BUTTON,
                                       IMPRESSION_BANNER,
                                       REFRESHING_BANNER,
                                       PRESS_HINT,
                                       PRESS_SKIP,
                                       PRESS_LEVEL};
    // The names sent with "_" and the level index after them.
    static constexpr std::array PER_LEVEL = {LEVEL_ATTEMPTS, COMPLETED_LEVEL};
    // The advert events the dashboard counts: interstitials, rewarded videos, both.
    static constexpr std::array INTERSTITIALS = {IMPRESSION_INTERSTITIAL, CLICKED_INTERSTITAL,
                                                 LOADED_INTERSTITAL, CLOSED_INTERSTITIAL};
    static constexpr std::array REWARDED_VIDEOS = {LOADED_REWARDED_VIDEO, IMPRESSION_REWARDED,
                                                   CLICKED_REWARDED_VIDEO, CLOSED_REWARDED_VIDEO,
                                                   REWARD_RECEIVED};
    static constexpr std::array ADVERTS = {
        IMPRESSION_INTERSTITIAL, CLICKED_INTERSTITAL,   LOADED_INTERSTITAL,
        CLOSED_INTERSTITIAL,     LOADED_REWARDED_VIDEO, IMPRESSION_REWARDED,
        CLICKED_REWARDED_VIDEO,  CLOSED_REWARDED_VIDEO, REWARD_RECEIVED};

    // "completed_level" and 3 -> "completed_level_3".
    static std::string PerLevel(std::string_view name, int levelIndex) {
        return std::string(name) + "_" + std::to_string(levelIndex);
    }
};

}  // namespace Nubrisk::SDK
