#pragma once
// The word rules shared by the developer console and script files. Words are separated by blanks (space, tab,
// carriage return); double quotes make blanks part of a word (`goto "My Level" 3` is three words, the middle
// one "My Level"); a backslash makes the next `"` or `\` literal, any other backslash stays as it is. Quoted
// and plain pieces next to each other form one word, and `""` is an empty word.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct WordSplit {
    std::vector<std::string> words;
    std::string error;  // "unterminated quote" (the last word then runs to the end of the line)
};

// commentStart: when not '\0', that character outside quotes ends the line (scripts use '#').
WordSplit SplitQuotedWords(std::string_view line, char commentStart = '\0');

// The inverse: words that SplitQuotedWords reads back exactly (plain words stay as they are).
std::string QuoteWord(std::string_view word);
std::string JoinQuotedWords(const std::vector<std::string>& words);

}  // namespace engine
