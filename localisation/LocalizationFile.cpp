/*
 * Turns the raw text of a language file into a table of ids and texts, plus a list of the lines it
 * had to pass over. Parse walks the text line by line: blank lines are dropped, the others are
 * checked for UTF-8 and a bar, and the good ones go through ExpandLineBreaks into the table. No
 * state is kept between calls.
 */
#include "localisation/LocalizationFile.h"

#include <algorithm>
#include <cctype>

#include "engine/nrbf/Utf8.h"

namespace {

bool IsBlank(std::string_view line) {
    // An empty line counts as blank, since all_of is true for no characters. The unsigned char
    // keeps isspace within its defined range for bytes above 127.
    return std::all_of(line.begin(), line.end(), [](unsigned char c) { return std::isspace(c); });
}

std::string ExpandLineBreaks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// For the report of a damaged line: its bytes with every one that is not UTF-8 shown as U+FFFD.
std::string Printable(std::string_view bytes) {
    std::string out;
    for (size_t i = 0; i < bytes.size();) {
        int length = engine::nrbf::utf8::SequenceLength(static_cast<uint8_t>(bytes[i]));
        char32_t codePoint = 0;
        if (length > 0 && i + length <= bytes.size() &&
            engine::nrbf::utf8::Decode(bytes.substr(i, length), codePoint)) {
            out.append(bytes.substr(i, length));
            i += length;
        } else {
            out += "\xEF\xBF\xBD";
            ++i;
        }
    }
    return out;
}

}  // namespace

LocalizationFile LocalizationFile::Parse(std::string_view fileText) {
    // Editors on some systems start UTF-8 files with a byte-order mark; it is not part of the first id.
    if (fileText.starts_with("\xEF\xBB\xBF")) fileText.remove_prefix(3);

    LocalizationFile file;
    int number = 0;
    size_t start = 0;
    // With <=, an empty file or a final line feed gives one last empty line, which IsBlank drops.
    while (start <= fileText.size()) {
        size_t end = fileText.find('\n', start);
        if (end == std::string_view::npos) end = fileText.size();
        std::string_view line = fileText.substr(start, end - start);
        start = end + 1;
        ++number;
        if (IsBlank(line)) continue;

        size_t bar = line.find('|');
        // Without a bar, substr(0, npos) is the whole line, so the report below can still show it.
        std::string_view id = line.substr(0, bar);
        if (!engine::nrbf::utf8::IsValid(line)) {
            file.badLines.push_back({number, Printable(id), "is not UTF-8 text"});
            continue;
        }
        if (bar == std::string_view::npos) {
            file.badLines.push_back({number, std::string(id), "has no \"|\" between id and text"});
            continue;
        }
        std::string_view text = line.substr(bar + 1);
        text = text.substr(0, text.find('|'));
        file.texts.try_emplace(std::string(id), ExpandLineBreaks(text));
    }
    return file;
}
