// The drawing games' published figures rise in difficulty along the play order: each level needs at least as
// many strokes as the one before it and is won by no larger a share of random strokes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/levels/coverage/LevelCoverage.h"

namespace {

// A harder level has a larger or equal `fewest` and a smaller or equal `randomShare`, so the two
// numbers are compared in opposite directions.
struct Figures {
    int fewest = 0;
    double randomShare = 0;
};

// Parses with exceptions off: a missing or malformed file gives a discarded value, which is no
// object, and so an empty map. The caller then fails on its first level for want of figures. If a
// level is listed twice, the later entry wins.
std::map<std::string, Figures> Published(const std::filesystem::path& file) {
    std::map<std::string, Figures> out;
    std::ifstream in(file);
    const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (!doc.is_object() || !doc.contains("levels")) return out;
    for (const auto& e : doc["levels"])
        out[e.value("level", "")] = {e.value("fewestActions", 0), e.value("randomWinShare", 0.0)};
    return out;
}

TEST(DrawingDifficulty, RisesAlongEachDrawingGamesPlayOrder) {
    std::string error;
    const auto levels = LevelCoverage::ShippedLevels(ZP_SOURCE_DIR_PATH, &error);
    ASSERT_FALSE(levels.empty()) << error;
    const auto figures =
        Published(std::filesystem::path(ZP_SOURCE_DIR_PATH) / "assets" / "Data" / "level_difficulty.json");
    // Levels of other games may stand in between; they are skipped without touching `previous`, so
    // a level is compared with the last one of its own game.
    for (const std::string game : {"GlyphStrike_", "PortalGlyph_"}) {
        std::string previous;
        int played = 0;
        for (const std::string& level : levels) {
            if (!level.starts_with(game)) continue;
            ++played;
            ASSERT_TRUE(figures.contains(level)) << level << " has no published figures";
            if (!previous.empty()) {
                // Equal figures pass: strokes of 1, 2, 2 are fine, while 2, 1 fails at the second
                // level.
                const Figures& before = figures.at(previous);
                const Figures& now = figures.at(level);
                EXPECT_GE(now.fewest, before.fewest) << level << " needs fewer strokes than " << previous;
                EXPECT_LE(now.randomShare, before.randomShare)
                    << level << " is won by more random strokes than " << previous;
            }
            previous = level;
        }
        // With fewer than two levels no pair is compared, and a changed name prefix would let the
        // test pass unnoticed.
        EXPECT_GE(played, 2) << game;
    }
}

}  // namespace
