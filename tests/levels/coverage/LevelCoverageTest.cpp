// Every level of the shipped default configuration has what a level needs; a level missing a piece is named.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/levels/coverage/LevelCoverage.h"

namespace fs = std::filesystem;

namespace {

// Gives one line per problem, such as `Beta_1: no scene`, for the failure messages.
std::string Describe(const std::vector<LevelCoverage::Problem>& problems) {
    std::string out;
    for (const auto& p : problems) out += p.level + ": no " + p.missing + "\n";
    return out;
}

TEST(LevelCoverage, EveryShippedLevelHasItsSceneScriptsDifficultyAndTexts) {
    std::string error;
    const auto levels = LevelCoverage::ShippedLevels(ZP_SOURCE_DIR_PATH, &error);
    // Check finds no problem in an empty list, so without this stop an unreadable configuration
    // would pass as full coverage.
    ASSERT_FALSE(levels.empty()) << error;
    const auto problems = LevelCoverage::Check(ZP_SOURCE_DIR_PATH, levels);
    EXPECT_TRUE(problems.empty()) << Describe(problems);
}

// A small tree of two levels with every piece; each case takes one piece of Beta_1 away.
class LevelCoverageFixture : public ::testing::Test {
public:
    // Also called by a test between its cases, so it first deletes the whole tree and then writes
    // every piece anew.
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's tree.
        root = fs::temp_directory_path() / ("zp-coverage-" + std::to_string(getpid()));
        fs::remove_all(root);
        // The leading comment line makes the fixture depend on the reader accepting comments in
        // JSON, as the shipped files have them.
        Write("assets/source/config.json", "// shipped\n{\"levelsData\": [\"Alpha_1\", \"Beta_1\"]}");
        // Boot is in the build list but not in levelsData, so a scene that is no level must not
        // cause a problem.
        Write("assets/Scenes/build.json",
              R"({"scenes": ["Scenes/Boot.json", "Scenes/Alpha_1.json", "Scenes/Beta_1.json"]})");
        for (const char* scene : {"Boot", "Alpha_1", "Beta_1"})
            Write(std::string("assets/Scenes/") + scene + ".json", "{}");
        Write("assets/Data/level_difficulty.json",
              R"({"levels": [{"level": "Alpha_1"}, {"level": "Beta_1"}]})");
        for (const char* level : {"Alpha_1", "Beta_1"}) {
            Write(std::string("tests/levels/") + level + ".script", "0.3 begin\n");
            Write(std::string("tests/levels/") + level + ".lose.script", "0.3 begin\n");
        }
        Write("assets/StreamingAssets/Localizations/EN.txt",
              "ALPHA_1|Go!\nEND_ALPHA_1|Done.\nBETA_1|Again!\nEND_BETA_1|Well done.\n");
        Write("assets/StreamingAssets/Localizations/VI.txt",
              "ALPHA_1|Đi!\nEND_ALPHA_1|Xong.\nBETA_1|Lần nữa!\nEND_BETA_1|Giỏi lắm.\n");
        // Neither row says `fallback`, so at first both levels need a scene of their own.
        Write("README.md", "| level | game |\n|---|---|\n| Alpha_1 | A |\n| Beta_1 | B |\n");
    }
    void TearDown() override { fs::remove_all(root); }
    void Write(const std::string& path, const std::string& text) {
        fs::create_directories((root / path).parent_path());
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // anything reads the file.
        std::ofstream(root / path) << text;
    }
    // Changes the first occurrence only. `from` must be in the file: otherwise find gives npos and
    // replace throws std::out_of_range.
    void Replace(const std::string& path, const std::string& from, const std::string& to) {
        std::ifstream in(root / path);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        text.replace(text.find(from), from.size(), to);
        Write(path, text);
    }
    // Reads the tree afresh on each call, so a change made by a test is seen at once.
    std::vector<LevelCoverage::Problem> Problems() const {
        std::string error;
        return LevelCoverage::Check(root.string(), LevelCoverage::ShippedLevels(root.string(), &error));
    }
    fs::path root;
};

TEST_F(LevelCoverageFixture, ALevelMissingAnyPieceFailsNamingItAndWhatIsMissing) {
    // The full tree must pass first; otherwise a problem found below might not come from the piece
    // taken away.
    ASSERT_TRUE(Problems().empty()) << Describe(Problems());
    struct Case {
        const char* missing;
        std::function<void(LevelCoverageFixture&)> takeAway;
    };
    // The scene case deletes the file but leaves it in build.json, so being listed is not enough.
    // The VI case empties the text but keeps the line `END_BETA_1|`, which must count as missing
    // too.
    const Case cases[] = {
        {"losing script", [](auto& f) { fs::remove(f.root / "tests/levels/Beta_1.lose.script"); }},
        {"winning script", [](auto& f) { fs::remove(f.root / "tests/levels/Beta_1.script"); }},
        {"scene", [](auto& f) { fs::remove(f.root / "assets/Scenes/Beta_1.json"); }},
        {"difficulty entry",
         [](auto& f) { f.Replace("assets/Data/level_difficulty.json", R"(, {"level": "Beta_1"})", ""); }},
        {"EN opening line",
         [](auto& f) { f.Replace("assets/StreamingAssets/Localizations/EN.txt", "BETA_1|Again!\n", ""); }},
        {"VI end text",
         [](auto& f) { f.Replace("assets/StreamingAssets/Localizations/VI.txt", "Giỏi lắm.", ""); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.missing);
        // Puts back what the previous case took away; without it the problems would pile up and
        // the count of one would fail.
        SetUp();
        c.takeAway(*this);
        const auto problems = Problems();
        // Exactly one problem: taking away one piece must not be reported under a second name or
        // for Alpha_1.
        ASSERT_EQ(problems.size(), 1u) << Describe(problems);
        EXPECT_EQ(problems[0].level, "Beta_1");
        EXPECT_EQ(problems[0].missing, c.missing);
    }
}

// A level without a scene of its own is fine when the README's table calls it the fallback.
TEST_F(LevelCoverageFixture, ADocumentedFallbackNeedsNoSceneOfItsOwn) {
    fs::remove(root / "assets/Scenes/Beta_1.json");
    // The missing scene must be a problem before the README changes, so that the row is what
    // clears it.
    ASSERT_EQ(Problems().size(), 1u);
    Replace("README.md", "| Beta_1 | B |", "| Beta_1 | B (the fallback scene) |");
    EXPECT_TRUE(Problems().empty()) << Describe(Problems());
}

}  // namespace
