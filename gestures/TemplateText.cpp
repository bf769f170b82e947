/*
 * Converts between templates and their text lines: AppendLine writes one through FormatNumber, and
 * Parse reads them back through ParseNumber. Parse cuts the input with TakeField into views of the
 * caller's text and copies only names and parsed numbers. Bad input is logged to stderr and
 * skipped or read as 0, so one damaged line does not stop the lines after it.
 */
#include "gestures/TemplateText.h"

#include <charconv>
#include <cmath>
#include <iostream>
#include <system_error>

namespace {

constexpr std::string_view kLogTag = "[Gestures] ";
constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";

std::string_view Trim(std::string_view text) {
    const size_t first = text.find_first_not_of(kWhiteSpace);
    // Without this return, substr would be called with npos as its start and throw.
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(kWhiteSpace);
    return text.substr(first, last - first + 1);
}

// Splits at the first `separator`: returns the part before it and leaves the rest in `text`.
std::string_view TakeField(std::string_view& text, char separator) {
    // "a;b" returns "a" and leaves "b". With no separator the whole text is returned and `text`
    // becomes empty, which is what ends the loops in Parse.
    const size_t at = text.find(separator);
    std::string_view field = text.substr(0, at);
    text = at == std::string_view::npos ? std::string_view{} : text.substr(at + 1);
    return field;
}

}  // namespace

bool TemplateText::IsValidName(std::string_view name) {
    return !name.empty() && name.find_first_of("|\n\r") == std::string_view::npos;
}

bool TemplateText::AppendLine(std::string& content, std::string_view name,
                              std::span<const glm::vec2> points) {
    // Checked before the first append, so a refused name leaves `content` unchanged.
    if (!IsValidName(name)) {
        std::cerr << kLogTag << "template name \"" << name
                  << "\" is empty or holds '|' or a line break; not saved\n";
        return false;
    }
    content.append(name);
    content.push_back('|');
    // Points (1, 2.5) and (3, 4) named "v" give "v|1,2.5;3,4". No points give "v|", which Parse
    // reads back as an entry without points.
    for (size_t i = 0; i < points.size(); ++i) {
        if (i > 0) content.push_back(';');
        content += FormatNumber(points[i].x);
        content.push_back(',');
        content += FormatNumber(points[i].y);
    }
    content.push_back('\n');
    return true;
}

std::string TemplateText::FormatNumber(float value) {
    char buffer[32];
    // to_chars adds no terminating zero, so the string is built from the range up to `end`.
    // Infinity and NaN are written as words, which ParseNumber then rejects.
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc{} ? std::string(buffer, end) : std::string("0");
}

float TemplateText::ParseNumber(std::string_view text, bool* ok) {
    // Set to false first, so each early return below reports failure.
    if (ok) *ok = false;
    text = Trim(text);
    // from_chars takes no '+'; strip one, but not in front of another sign.
    if (text.size() > 1 && text[0] == '+' && text[1] != '+' && text[1] != '-') text.remove_prefix(1);
    if (text.empty()) return 0.0f;
    float value = 0.0f;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it can't use: "1.5x" gives 1.5 with `end` at the
    // "x", and the end check turns that into a failure.
    if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) return 0.0f;
    if (ok) *ok = true;
    return value;
}

std::vector<TemplateText::Entry> TemplateText::Parse(std::string_view data) {
    std::vector<Entry> entries;
    int lineNumber = 0;
    while (!data.empty()) {
        std::string_view line = TakeField(data, '\n');
        // Counted before blank lines are skipped, so logged numbers match the lines of the file.
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // text edited on Windows
        if (line.empty()) continue;
        if (line.find('|') == std::string_view::npos) {
            std::cerr << kLogTag << "line " << lineNumber << " has no '|'; skipped\n";
            continue;
        }
        Entry entry;
        entry.name = std::string(TakeField(line, '|'));
        std::string_view pointText = TakeField(line, '|');  // further fields are ignored
        int badPoints = 0;
        int badNumbers = 0;
        while (!pointText.empty()) {
            std::string_view pointField = TakeField(pointText, ';');
            if (Trim(pointField).empty()) continue;
            if (pointField.find(',') == std::string_view::npos) {
                ++badPoints;
                continue;
            }
            // TakeField advances pointField, so x must be cut before y. As constructor arguments
            // the two cuts could run in either order.
            const std::string_view xText = TakeField(pointField, ',');
            const std::string_view yText = TakeField(pointField, ',');
            bool xOk = false;
            bool yOk = false;
            const glm::vec2 point(ParseNumber(xText, &xOk), ParseNumber(yText, &yOk));
            // Adds 0, 1 or 2. The point is kept either way: "3,abc" becomes (3, 0) and counts one
            // bad number.
            badNumbers += !xOk + !yOk;
            entry.points.push_back(point);
        }
        if (badPoints > 0) {
            std::cerr << kLogTag << "line " << lineNumber << " (\"" << entry.name << "\"): " << badPoints
                      << " point(s) without ',' skipped\n";
        }
        if (badNumbers > 0) {
            std::cerr << kLogTag << "line " << lineNumber << " (\"" << entry.name << "\"): " << badNumbers
                      << " number(s) did not parse and read as 0\n";
        }
        // An entry is kept even when none of its points could be used.
        entries.push_back(std::move(entry));
    }
    return entries;
}
