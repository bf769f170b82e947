/*
 * Fills a store with invented play by walking simulated devices through the levels, session by
 * session. Seed first makes sure the demo campaigns and configurations exist, then gives each
 * device a user, a configuration and a starting time, and stores each session's events as one
 * batch. Every choice is drawn from a single Dice, so the order of the draws is part of the
 * result: adding, removing or moving one changes everything drawn after it for the same seed.
 * ShippedLevels can supply the play order that Seed needs.
 */
#include "backend/Seed.h"

#include <algorithm>
#include <filesystem>
#include <random>
#include <regex>

#include <fmt/format.h>

namespace backend {
namespace {

// Uniform numbers from the generator alone (the standard distributions differ between libraries).
class Dice {
public:
    explicit Dice(uint64_t seed) : rng_(seed) {}
    // Keeps the top 53 bits, as many as a double holds exactly, and scales them to 0 up to but not
    // including 1.
    double Real() { return static_cast<double>(rng_() >> 11) * 0x1.0p-53; }
    bool Chance(double p) { return Real() < p; }
    // Both ends are included. Between(1, 6) with a draw of 0.999 gives 1 + 5, so 6; a draw of 0
    // gives 1. Needs low <= high.
    int64_t Between(int64_t low, int64_t high) {
        return low + static_cast<int64_t>(Real() * static_cast<double>(high - low + 1));
    }

private:
    std::mt19937_64 rng_;
};

// How often one attempt at a level wins: fixed per level name, easier early on.
double WinChance(const std::string& level, size_t position) {
    // Hashes the name's bytes by xor and multiply, where unsigned overflow simply wraps. std::hash
    // could differ between libraries and change the play.
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : level) h = (h ^ c) * 1099511628211ull;
    // Gives 0.35 to 0.8495. A remainder of 500 makes 0.60, which the next line lowers to 0.40 at
    // position 10; at position 30 it would be 0, so the lower bound of 0.12 applies.
    double base = 0.35 + static_cast<double>(h % 1000) / 1000.0 * 0.5;
    return std::clamp(base - 0.02 * static_cast<double>(position), 0.12, 0.92);
}

// Seed cuts off the first eight characters ("zp-demo-") to build names, so each id must start with
// a prefix of that length.
const char* const CAMPAIGNS[] = {"zp-demo-racer", "zp-demo-puzzle"};
const char* const CONFIGS[] = {"zp-demo-a", "zp-demo-b"};

}  // namespace

std::vector<std::string> ShippedLevels(const std::string& scenesFolder) {
    static const std::regex level(R"(([A-Za-z]+)_([0-9]+)\.json)");
    std::vector<std::pair<int, std::string>> found;
    std::error_code error;
    // With the error code a folder that cannot be opened gives an empty list instead of an
    // exception; Seed then refuses to run without levels.
    for (const auto& entry : std::filesystem::directory_iterator(scenesFolder, error)) {
        std::smatch m;
        std::string name = entry.path().filename().string();
        if (std::regex_match(name, m, level))
            found.emplace_back(std::stoi(m[2]), name.substr(0, name.size() - 5));
    }
    // Directory order is unspecified. Pairs compare the number first, so level 2 comes before
    // level 10, and equal numbers are ordered by name.
    std::sort(found.begin(), found.end());
    std::vector<std::string> names;
    for (auto& [n, name] : found) names.push_back(name);
    return names;
}

SeedSummary Seed(Store& store, const SeedSettings& s) {
    if (s.levels.empty()) throw std::invalid_argument("seed: no levels to play");
    if (s.devices < 1 || s.days < 1) throw std::invalid_argument("seed: devices and days must be at least 1");
    Dice dice(s.seed);
    SeedSummary summary;
    const int64_t day = 24 * 3600 * 1000;
    const int64_t start = s.untilMs - s.days * day;

    // The campaigns and configurations the events name, once per store.
    auto campaigns = store.Campaigns();
    for (const char* id : CAMPAIGNS) {
        // Ids already in the store are skipped, so seeding it again does not add them twice.
        if (std::any_of(campaigns.begin(), campaigns.end(),
                        [&](const Campaign& c) { return c.campaignId == id; }))
            continue;
        store.AddCampaign({id, fmt::format("Demo {}", id + 8), "https://example.com/" + std::string(id),
                           "https://example.com/i/" + std::string(id), std::string("com.example.") + (id + 8),
                           "", "1024x512", false},
                          "");
    }
    for (const char* cfgId : CONFIGS)
        if (!store.ConfigBody(cfgId))
            store.Publish(
                {cfgId, std::nullopt, std::nullopt, std::nullopt, fmt::format(R"({{"cfgId":"{}"}})", cfgId)});

    for (int d = 0; d < s.devices; ++d) {
        // Braced initializers are evaluated left to right, which fixes the platform draw before
        // the country draw. Arguments of a plain function call would have no such order.
        Device device{fmt::format("seed-{}-{}", s.seed, d),
                      "",
                      "com.zombieparty.game",
                      dice.Chance(0.6) ? "Android" : "IPhonePlayer",
                      dice.Chance(0.5) ? "VN" : "US",
                      "Demo Phone",
                      "14"};
        std::string nbUid = store.UserFor(device);
        if (dice.Chance(0.4))
            store.RegisterPush({fmt::format("push-{}-{}", s.seed, d), device.platform, nbUid, device.bundleId,
                                device.country, 0});
        // Drawn once per device, so all its sessions report the same configuration.
        std::string cfgId = CONFIGS[dice.Chance(0.5) ? 0 : 1];
        size_t position = 0;  // the next level to play
        int64_t time = start + dice.Between(0, s.days * day - 1);
        // Both limits are tested between sessions; position lives outside the loop, so a returning
        // device resumes at the level where it stopped.
        for (int session = 0; time < s.untilMs && position < s.levels.size(); ++session) {
            std::vector<Event> events;
            std::string sessionId = fmt::format("{}-{}", nbUid.substr(0, 12), session);
            // Moves the clock before recording, so gapMs is the time since the previous step and
            // event times never run backwards.
            auto send = [&](const std::string& name, std::optional<std::string> value, int64_t gapMs) {
                time += gapMs;
                events.push_back({name, std::move(value), time, sessionId, cfgId, "1.0.0"});
            };
            send("loading_start", std::nullopt, 0);
            send("loading_end", fmt::format("{:.1f}", 1.0 + dice.Real() * 3.0), 2500);
            if (dice.Chance(0.5)) {
                const char* campaign = CAMPAIGNS[dice.Chance(0.5) ? 0 : 1];
                send("impression_cross_promo", campaign, 500);
                // Compares pointers, not text; this works because campaign was taken from the same
                // array.
                if (dice.Chance(campaign == CAMPAIGNS[0] ? 0.08 : 0.03))
                    send("clicked_cross_promo", campaign, 800);
            }
            int failures = 0;
            bool quit = false;
            while (!quit && position < s.levels.size()) {
                const std::string& level = s.levels[position];
                // Event names count levels from 1, position from 0.
                std::string index = std::to_string(position + 1);
                send("level_attempts_" + index, level, 1000);
                if (dice.Chance(WinChance(level, position))) {
                    send("completed_level_" + index, level, dice.Between(15000, 90000));
                    ++position;
                    failures = 0;
                    // position has already moved on, so adverts start after the second level is
                    // passed.
                    if (position >= 2 && dice.Chance(0.6)) {
                        send("loaded_interstitial", std::nullopt, 300);
                        send("impression_interstitial", std::nullopt, 1500);
                        if (dice.Chance(0.05)) send("clicked_interstitial", std::nullopt, 2000);
                        send("closed_interstitial", std::nullopt, 15000);
                    }
                    quit = dice.Chance(0.12);
                    continue;
                }
                // A loss has no event of its own; it shows only as a longer gap before the next
                // one.
                time += dice.Between(10000, 60000);
                ++failures;
                // A level lost twice offers skipping it for a rewarded video.
                if (failures >= 2 && dice.Chance(0.7)) {
                    send("loaded_rewarded_video", std::nullopt, 500);
                    if (dice.Chance(0.35)) {
                        send("impression_rewarded_video", std::nullopt, 2000);
                        bool rewarded = dice.Chance(0.85);
                        if (rewarded) send("video_reward_received", std::nullopt, 30000);
                        send("closed_rewarded_video", std::nullopt, 1000);
                        if (rewarded) {
                            // The skipped level counts as passed without a completed_level event,
                            // and the continue below leaves out the roll for quitting.
                            ++position;
                            failures = 0;
                            continue;
                        }
                    }
                }
                // Quitting gets likelier with each loss in a row: 0.13 after the first, 0.27 after
                // the third.
                quit = dice.Chance(0.06 + 0.07 * failures);
            }
            store.StoreBatch(nbUid, events);
            summary.events += static_cast<int64_t>(events.size());
            ++summary.sessions;
            // Some never come back; the others return hours or days later.
            if (dice.Chance(0.3)) break;
            // The break lasts from 30 minutes to two days, and may carry time past untilMs, which
            // ends this device's play.
            time += dice.Between(1800 * 1000, 2 * day);
        }
    }
    return summary;
}

}  // namespace backend
