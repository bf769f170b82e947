// The shipped text files: both read without a bad line, hold the same ids, and hold every id the game asks
// for (the level title, the end texts, the ending phrases, each level's opening line and end text, and every
// id named in the game's code and data), with texts the default font draws.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "engine/core/SceneManager.h"
#include "engine/render/Font.h"
#include "engine/render/TextLayout.h"
#include "localisation/LocalizationFile.h"

namespace fs = std::filesystem;

namespace {

const fs::path kSource = ZP_SOURCE_DIR_PATH;

// Binary mode keeps carriage returns as they are on disk, which the '\r' check further down needs.
// A path that can't be opened gives an empty string and no error, so missing content has to be
// noticed by the caller.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

LocalizationFile Shipped(const std::string& language) {
    return LocalizationFile::Parse(
        ReadFile(kSource / "assets" / "StreamingAssets" / "Localizations" / (language + ".txt")));
}

std::set<std::string> Ids(const LocalizationFile& file) {
    std::set<std::string> ids;
    for (const auto& [id, text] : file.texts) ids.insert(id);
    return ids;
}

// The cast to unsigned char is needed because toupper is undefined for a negative char, which a
// byte of a non-ASCII letter may be.
std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The level names the game can be given: the shipped levels, the default configuration's list and every
// level scene of the build.
std::set<std::string> LevelNames() {
    // A set, so a level named by more than one source is asked for once. The loops below add 24
    // names, SpitChain_1 to PortalGlyph_8.
    std::set<std::string> names = {"RidgeGlide_1"};
    for (const char* game : {"SpitChain", "GlyphStrike", "PortalGlyph"})
        for (int i = 1; i <= 8; ++i) names.insert(fmt::format("{}_{}", game, i));
    // The last two arguments turn exceptions off and allow comments. A missing or malformed file
    // comes back as a discarded value, which is_object rejects, so the test fails with a message
    // instead of a throw.
    auto config =
        nlohmann::json::parse(ReadFile(kSource / "assets" / "source" / "config.json"), nullptr, false, true);
    EXPECT_TRUE(config.is_object());
    if (config.is_object())
        for (const auto& name : config["levelsData"]) names.insert(name.get<std::string>());
    auto build =
        nlohmann::json::parse(ReadFile(kSource / "assets" / "Scenes" / "build.json"), nullptr, false, true);
    std::regex level("[A-Za-z]+_[0-9]+");
    if (build.is_object())
        for (const auto& path : build["scenes"]) {
            std::string name = engine::SceneNameFromPath(path.get<std::string>());
            // regex_match has to cover the whole name: PortalGlyph_3 counts as a level, a scene
            // name without an underscore and digits at its end does not.
            if (std::regex_match(name, level)) names.insert(name);
        }
    return names;
}

// Ids written out in the game's code (GetTextWithID("...")) and data ("String_ID": "...").
std::set<std::string> IdsNamedInCodeAndData() {
    std::set<std::string> ids;
    // Group 1 is the id. The raw strings use the delimiter re because the patterns contain )"
    // themselves, which would end a plain raw string. \s* also crosses line breaks, so a call
    // wrapped over two lines is found; an id passed in a variable is not.
    std::regex inCode(R"re(GetTextWithID\(\s*"([^"]+)"\s*\))re");
    std::regex inData(R"re("String_ID"\s*:\s*"([^"]+)")re");
    auto scan = [&ids](const fs::path& root, const std::regex& pattern,
                       std::initializer_list<const char*> exts) {
        if (!fs::exists(root)) return;
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            if (!entry.is_regular_file()) continue;
            std::string ext = entry.path().extension().string();
            if (std::find(exts.begin(), exts.end(), ext) == exts.end()) continue;
            // The regex iterator points into this string, so it has to stay in a variable until
            // the loop ends.
            std::string text = ReadFile(entry.path());
            for (std::sregex_iterator m(text.begin(), text.end(), pattern), end; m != end; ++m)
                ids.insert((*m)[1].str());
        }
    };
    for (const char* dir :
         {"core", "ui", "sdk", "monetisation", "audio", "gameplay", "gestures", "games", "app"})
        scan(kSource / dir, inCode, {".cpp", ".h"});
    scan(kSource / "assets", inData, {".json"});
    return ids;
}

TEST(ShippedTextsTest, BothLanguagesReadCleanlyAndHoldTheSameIds) {
    LocalizationFile en = Shipped("EN");
    LocalizationFile vi = Shipped("VI");
    EXPECT_TRUE(en.badLines.empty());
    EXPECT_TRUE(vi.badLines.empty());
    // Two empty tables would agree on their ids, so the size is asserted before the comparison.
    ASSERT_GT(en.texts.size(), 100u);
    std::set<std::string> enIds = Ids(en), viIds = Ids(vi);
    for (const auto& id : enIds) EXPECT_TRUE(viIds.contains(id)) << id << " is in EN.txt only";
    for (const auto& id : viIds) EXPECT_TRUE(enIds.contains(id)) << id << " is in VI.txt only";
}

TEST(ShippedTextsTest, EveryIdTheGameAsksForHasATextInBothLanguages) {
    std::set<std::string> asked = {"UI_LEVEL", "UI_COMEBACKTOMOROW"};
    for (int i = 1; i <= 68; ++i) asked.insert(fmt::format("ENDING_PHRASE_{}", i));
    for (const auto& level : LevelNames()) {
        // For SpitChain_3 these two lines ask for SPITCHAIN_3 and END_SPITCHAIN_3.
        asked.insert(Upper(level));                         // the opening line
        asked.insert(fmt::format("END_{}", Upper(level)));  // the end text
    }
    std::set<std::string> named = IdsNamedInCodeAndData();
    asked.insert(named.begin(), named.end());
    for (const char* language : {"EN", "VI"}) {
        SCOPED_TRACE(language);
        LocalizationFile file = Shipped(language);
        for (const auto& id : asked) {
            auto it = file.texts.find(id);
            if (it == file.texts.end()) {
                // A failure and continue instead of an assertion, so one run lists the missing ids
                // of both languages; the checks below need a valid iterator.
                ADD_FAILURE() << id << " has no text";
                continue;
            }
            EXPECT_FALSE(it->second.find_first_not_of(" \t\r\n") == std::string::npos) << id << " is blank";
            EXPECT_EQ(it->second.find('\r'), std::string::npos) << id;
        }
        // The phrase numbers run from 1 to 68 exactly. Adding a phrase means raising the bound
        // here and in both loops that count to 68.
        EXPECT_FALSE(file.texts.contains("ENDING_PHRASE_0"));
        EXPECT_FALSE(file.texts.contains("ENDING_PHRASE_69"));
        // The level title is a format of the level number.
        EXPECT_NE(file.texts.at("UI_LEVEL").find("{0}"), std::string::npos);
        // fmt throws for a placeholder without an argument, such as {1} here. runtime is needed
        // because the text is not known at compile time.
        EXPECT_NO_THROW((void)fmt::format(fmt::runtime(file.texts.at("UI_LEVEL")), 12));
    }
}

TEST(ShippedTextsTest, VietnameseIsTranslatedAndEveryTextIsDrawnByTheDefaultFont) {
    LocalizationFile en = Shipped("EN");
    LocalizationFile vi = Shipped("VI");
    // One set serves both languages, so no phrase may turn up twice among the 136 texts, whatever
    // its number or language.
    std::set<std::string> phrases;
    for (int i = 1; i <= 68; ++i) {
        std::string id = fmt::format("ENDING_PHRASE_{}", i);
        ASSERT_TRUE(en.texts.contains(id) && vi.texts.contains(id)) << id;
        EXPECT_NE(en.texts.at(id), vi.texts.at(id)) << id << " is not translated";
        EXPECT_TRUE(phrases.insert(en.texts.at(id)).second) << id << " repeats an English phrase";
        EXPECT_TRUE(phrases.insert(vi.texts.at(id)).second) << id << " repeats a Vietnamese phrase";
    }
    auto font = engine::Font::Default();
    ASSERT_TRUE(font);
    // Both whole tables are laid out, not just the phrases, so one accented letter the font lacks
    // fails with the id and text it stands in.
    for (const LocalizationFile* file : {&en, &vi})
        for (const auto& [id, text] : file->texts)
            EXPECT_EQ(engine::TextLayout::Make(text, font, 40).missingGlyphs, 0) << id << ": " << text;
}

}  // namespace
