/*
 * Splits a line into words in one left-to-right pass, steered by two flags: whether a word has
 * begun and whether a quote is open. The joining functions quote and escape just enough for that
 * pass to restore the same words.
 */
#include "engine/core/QuotedWords.h"

namespace engine {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// '#' counts even though the comment character is the reader's choice, so a quoted word also
// survives a reader that cuts at '#'.
bool NeedsQuotes(std::string_view word) {
    if (word.empty()) return true;
    for (char c : word)
        if (IsBlank(c) || c == '"' || c == '\\' || c == '#') return true;
    return false;
}

}  // namespace

WordSplit SplitQuotedWords(std::string_view line, char commentStart) {
    WordSplit out;
    std::string word;
    bool inWord = false;  // a word has begun (it may still be empty: `""`)
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        // Tested before the plain quote, so an escaped one never opens or closes quoting: `a\"b`
        // is the single word a"b.
        if (c == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
            word += line[++i];
            inWord = true;
        } else if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (quoted || !IsBlank(c)) {
            // This also cuts inside a word: with '#', `a#b` yields just a, pushed after the loop.
            if (!quoted && commentStart != '\0' && c == commentStart) break;
            word += c;
            inWord = true;
        } else if (inWord) {
            out.words.push_back(std::move(word));
            word.clear();
            inWord = false;
        }
    }
    if (inWord) out.words.push_back(std::move(word));
    if (quoted) out.error = "unterminated quote";
    return out;
}

std::string QuoteWord(std::string_view word) {
    if (!NeedsQuotes(word)) return std::string(word);
    std::string out = "\"";
    for (char c : word) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

std::string JoinQuotedWords(const std::vector<std::string>& words) {
    std::string out;
    for (const auto& w : words) {
        if (!out.empty()) out += ' ';
        out += QuoteWord(w);
    }
    return out;
}

}  // namespace engine
