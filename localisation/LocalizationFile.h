#pragma once
// The text table of one language, as shipped in Localizations/<CODE>.txt (UTF-8), one entry a line:
//
//   UI_LEVEL|LEVEL {0}
//   ENDING_PHRASE_1|Brains!\nFresh brains!
//
// The id, "|", the text; anything after a second "|" is dropped. Lines break at line feeds only, so a
// carriage return before one stays in the text. Blank lines are skipped, the two characters "\n" become a
// line break, and the first line of an id wins. Ids are exact: case and spaces count. A line without "|" or
// with bytes that are not UTF-8 is reported and passed over; the rest of the file still loads.
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Text id to text; looked up with any string_view without making a string.
struct TextIdHash {
    using is_transparent = void;
    size_t operator()(std::string_view id) const { return std::hash<std::string_view>{}(id); }
};
using TextTable = std::unordered_map<std::string, std::string, TextIdHash, std::equal_to<>>;

struct LocalizationFile {
    struct BadLine {
        int number = 0;      // 1-based, counted in line feeds
        std::string id;      // the line as far as it could be read
        std::string reason;  // why it was passed over
    };

    TextTable texts;
    std::vector<BadLine> badLines;

    static LocalizationFile Parse(std::string_view fileText);
};
