/*
 * Checks a source tree for the pieces a level needs and returns one problem for each missing
 * piece. The level names come from the shipped configuration; the small readers each boil one
 * asset file down to a set of names or ids, and the check then looks every level up in those sets
 * and on disk. A file that is missing or cannot be parsed gives an empty set instead of an
 * exception, so it shows up as missing pieces of the levels. Nothing is kept between calls.
 */
#include "tests/levels/coverage/LevelCoverage.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

namespace LevelCoverage {

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty string, the same as an empty file; callers do not
// tell the two apart.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The `false` turns exceptions off: bad or empty text comes back as a discarded value, which the
// callers' is_object() tests turn away.
nlohmann::json ReadJson(const fs::path& path) {
    // The shipped JSON files allow comments.
    return nlohmann::json::parse(ReadFile(path), nullptr, false, true);
}

// The lambda takes unsigned char because toupper is undefined for negative values, which bytes
// outside ASCII can be as plain char.
std::string Upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
    return s;
}

// The ids of a text file (`ID|text`) whose text is not empty.
std::set<std::string> TextIds(const fs::path& path) {
    std::set<std::string> ids;
    std::istringstream in(ReadFile(path));
    for (std::string line; std::getline(in, line);) {
        const size_t bar = line.find('|');
        // Both sides of the bar must hold something: `BETA_1|` and `|Again!` are skipped, as is a
        // line with no bar.
        if (bar == std::string::npos || bar == 0 || bar + 1 >= line.size()) continue;
        ids.insert(line.substr(0, bar));
    }
    return ids;
}

// Scene names of the build list ("Scenes/RidgeGlide_1.json" -> "RidgeGlide_1") whose files exist.
std::set<std::string> Scenes(const fs::path& assets) {
    std::set<std::string> names;
    const nlohmann::json build = ReadJson(assets / "Scenes" / "build.json");
    if (!build.is_object() || !build.contains("scenes") || !build["scenes"].is_array()) return names;
    for (const auto& entry : build["scenes"])
        if (entry.is_string() && fs::exists(assets / entry.get<std::string>()))
            names.insert(fs::path(entry.get<std::string>()).stem().string());
    return names;
}

// README rows of the difficulty table that call their level the fallback: "| NAME | ... fallback ... |".
std::set<std::string> DocumentedFallbacks(const fs::path& readme) {
    std::set<std::string> names;
    std::istringstream in(ReadFile(readme));
    for (std::string line; std::getline(in, line);) {
        // rfind with position 0 matches at the start of the line only, which also drops the
        // `|---|` separator row.
        if (line.rfind("| ", 0) != 0 || line.find("fallback") == std::string::npos) continue;
        // The search starts after the leading bar and space. In `| Beta_1 | B (the fallback scene)
        // |` it finds position 8, and the 6 characters from position 2 are `Beta_1`.
        const size_t end = line.find(" |", 2);
        if (end != std::string::npos) names.insert(line.substr(2, end - 2));
    }
    return names;
}

std::set<std::string> DifficultyLevels(const fs::path& path) {
    std::set<std::string> names;
    const nlohmann::json doc = ReadJson(path);
    if (!doc.is_object() || !doc.contains("levels") || !doc["levels"].is_array()) return names;
    for (const auto& e : doc["levels"])
        if (e.is_object() && e.contains("level") && e["level"].is_string())
            names.insert(e["level"].get<std::string>());
    return names;
}

}  // namespace

std::vector<std::string> ShippedLevels(const std::string& root, std::string* error) {
    const nlohmann::json config = ReadJson(fs::path(root) / "assets" / "source" / "config.json");
    std::vector<std::string> levels;
    if (!config.is_object() || !config.contains("levelsData") || !config["levelsData"].is_array()) {
        if (error) *error = "assets/source/config.json has no levelsData list";
        return levels;
    }
    // Keeps the order of the list, which callers use as the play order. Entries that are not
    // strings are dropped without setting `error`, so an empty list can come back with no message.
    for (const auto& l : config["levelsData"])
        if (l.is_string()) levels.push_back(l.get<std::string>());
    return levels;
}

std::vector<Problem> Check(const std::string& root, const std::vector<std::string>& levels) {
    const fs::path base(root);
    const fs::path assets = base / "assets";
    // The shared files are read once here, before the loop; only the two script files are looked
    // up on disk per level.
    const std::set<std::string> scenes = Scenes(assets);
    const std::set<std::string> fallbacks = DocumentedFallbacks(base / "README.md");
    const std::set<std::string> difficulty = DifficultyLevels(assets / "Data" / "level_difficulty.json");
    const fs::path texts = assets / "StreamingAssets" / "Localizations";
    const std::pair<std::string, std::set<std::string>> languages[] = {{"EN", TextIds(texts / "EN.txt")},
                                                                       {"VI", TextIds(texts / "VI.txt")}};
    std::vector<Problem> problems;
    for (const std::string& level : levels) {
        // Problems are added in the order of the checks below, level by level; a level with
        // nothing at all gets eight, four of them for the texts.
        auto missing = [&](std::string what) { problems.push_back({level, std::move(what)}); };
        if (!scenes.contains(level) && !fallbacks.contains(level)) missing("scene");
        if (!fs::exists(base / "tests" / "levels" / (level + ".script"))) missing("winning script");
        if (!fs::exists(base / "tests" / "levels" / (level + ".lose.script"))) missing("losing script");
        if (!difficulty.contains(level)) missing("difficulty entry");
        for (const auto& [code, ids] : languages) {
            // Text ids are upper case while level names are not: `Beta_1` is looked up as `BETA_1`
            // and `END_BETA_1`.
            if (!ids.contains(Upper(level))) missing(code + " opening line");
            if (!ids.contains("END_" + Upper(level))) missing(code + " end text");
        }
    }
    return problems;
}

}  // namespace LevelCoverage
