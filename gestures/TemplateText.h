#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

// The template text: one "name|x,y;x,y;...\n" line per template example, raw points in drawing order.
// Numbers are always written and read in the "C" format (shortest round-trip, '.' as decimal point), whatever
// the process locale, so a file recorded on one machine reads the same on every other.
class TemplateText {
public:
    struct Entry {
        std::string name;
        std::vector<glm::vec2> points;
        friend bool operator==(const Entry&, const Entry&) = default;
    };

    // A name must be non-empty and free of the separators '|', '\n' and '\r', or its line would not read
    // back.
    static bool IsValidName(std::string_view name);
    // Appends one line; a name that would corrupt the text is refused with a log line (returns false).
    static bool AppendLine(std::string& content, std::string_view name, std::span<const glm::vec2> points);
    static std::string FormatNumber(float value);
    // Surrounding white space, a sign, a decimal point and an exponent are accepted. Anything else (including
    // out-of-range and non-finite values) sets `ok` to false and reads as 0.
    static float ParseNumber(std::string_view text, bool* ok = nullptr);
    // Every line that has a "|", in order. Lines without one and points without "," are skipped with a log
    // line; empty lines and empty point fields (a trailing ";") are skipped silently.
    static std::vector<Entry> Parse(std::string_view data);
};
