// The strokes the level scripts draw are read as the digits they are meant to be, by the shipped templates and
// the way the games read them (window pixels into the touch zone's frame, more than ten points).
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DigitEvaluation.h"
#include "gestures/DollarRecognizer.h"
#include "gestures/GestureReader.h"

namespace {

struct ScriptStroke {
    std::string file;
    int line = 0;
    std::string digit;  // from the "# draw D" comment before it
    std::vector<glm::vec2> pixels;
    float down = 0, up = -1;  // times of the press and the lift
};

// Every down ... up of the scripts of one game, with the digit its comment names.
std::vector<ScriptStroke> StrokesOf(const std::string& prefix) {
    std::vector<ScriptStroke> out;
    for (const auto& entry : std::filesystem::directory_iterator("tests/levels")) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(prefix) || !name.ends_with(".script")) continue;
        std::ifstream in(entry.path());
        std::string text;
        std::string digit;
        int number = 0;
        while (std::getline(in, text)) {
            ++number;
            if (text.starts_with("# draw ")) {
                digit = text.substr(7, 1);
                continue;
            }
            std::istringstream words(text);
            float time = 0, x = 0, y = 0;
            std::string command;
            if (!(words >> time >> command)) continue;
            if (command == "down") out.push_back({name, number, digit, {}, time});
            if (command == "up" && !out.empty()) out.back().up = time;
            if ((command == "down" || command == "move") && words >> x >> y && !out.empty())
                out.back().pixels.emplace_back(x, y);
        }
    }
    return out;
}

void ExpectRead(const std::string& prefix, size_t atLeast) {
    std::string templates;
    ASSERT_TRUE(ReadTextFile("assets/source/numbers.txt", templates)) << "run from the repository root";
    DollarRecognizer recognizer;
    recognizer.InitData(templates);
    const std::vector<ScriptStroke> strokes = StrokesOf(prefix);
    EXPECT_GE(strokes.size(), atLeast) << prefix;
    for (const ScriptStroke& stroke : strokes) {
        ASSERT_FALSE(stroke.digit.empty())
            << stroke.file << ":" << stroke.line << " has no '# draw D' comment";
        EXPECT_GT(stroke.pixels.size(), GestureReader::MIN_CHECK_POINTS) << stroke.file << ":" << stroke.line;
        EXPECT_EQ(GestureReader::Read(recognizer, GestureReader::WindowToTouchZone(stroke.pixels)),
                  stroke.digit)
            << stroke.file << ":" << stroke.line;
    }
}

// A person draws a digit in 0.6 s at the quickest and needs 0.3 s before the next stroke (scripts write times
// to a tenth of a millisecond).
TEST(LevelScriptStrokes, ScriptsDrawAtAPersonsPace) {
    constexpr float kWritten = 1e-4f;
    constexpr float kQuickestDigit = 0.6f - kWritten;
    constexpr float kShortestRest = 0.3f - kWritten;
    for (const char* prefix : {"GlyphStrike_", "PortalGlyph_"}) {
        const std::vector<ScriptStroke> strokes = StrokesOf(prefix);
        ASSERT_FALSE(strokes.empty()) << prefix;
        for (size_t i = 0; i < strokes.size(); ++i) {
            const ScriptStroke& stroke = strokes[i];
            ASSERT_GE(stroke.up, stroke.down) << stroke.file << ":" << stroke.line << " never lifts";
            EXPECT_GE(stroke.up - stroke.down, kQuickestDigit) << stroke.file << ":" << stroke.line;
            if (i > 0 && strokes[i - 1].file == stroke.file) {
                EXPECT_GE(stroke.down - strokes[i - 1].up, kShortestRest)
                    << stroke.file << ":" << stroke.line;
            }
        }
    }
}

TEST(LevelScriptStrokes, ScriptsDrawDigitsTheShippedTemplatesRead) {
    ExpectRead("GlyphStrike_", 8u * 4);  // at least four strokes in each of the eight levels
    ExpectRead("PortalGlyph_", 8u * 4);
}

}  // namespace
