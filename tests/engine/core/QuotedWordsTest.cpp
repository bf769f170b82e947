/*
 * Checks how a line of text is cut into words and how words are put together into a line again.
 * Splitting yields the words along with an error text that is empty on success. Joining has to
 * quote and escape just enough for a split to give the same words back.
 */
#include <gtest/gtest.h>

#include "engine/core/QuotedWords.h"

using namespace engine;

namespace {

// An unterminated quote is reported, yet the words read up to the end of the line are still
// returned, so both results are compared in each case.
TEST(QuotedWords, SplitsByBlanksQuotesAndEscapes) {
    struct Case {
        const char* name;
        const char* line;
        std::vector<std::string> words;
        const char* error;
    };
    const Case cases[] = {
        {"blanks", " goto\tA_1   3 \r", {"goto", "A_1", "3"}, ""},
        {"quoted blanks", R"(goto "My Level" 3)", {"goto", "My Level", "3"}, ""},
        {"pieces join", R"(a"b c"d)", {"ab cd"}, ""},
        {"empty word", R"(say "" x)", {"say", "", "x"}, ""},
        {"escaped quote", R"(say \"hi\" "a \"b\"")", {"say", "\"hi\"", "a \"b\""}, ""},
        {"escaped backslash", R"("a\\" b)", {"a\\", "b"}, ""},
        {"other backslash kept", R"(C:\dir\x)", {"C:\\dir\\x"}, ""},
        {"trailing backslash kept", R"(a\)", {"a\\"}, ""},
        {"unterminated", R"(goto "My Level)", {"goto", "My Level"}, "unterminated quote"},
        {"escaped quote does not close", R"("a\")", {"a\""}, "unterminated quote"},
    };
    for (auto& c : cases) {
        WordSplit s = SplitQuotedWords(c.line);
        EXPECT_EQ(s.words, c.words) << c.name;
        EXPECT_EQ(s.error, c.error) << c.name;
    }
}

TEST(QuotedWords, CommentCharacterEndsTheLineOnlyOutsideQuotes) {
    EXPECT_EQ(SplitQuotedWords(R"(1 click "Button #2" # press it)", '#').words,
              (std::vector<std::string>{"1", "click", "Button #2"}));
    // The comment character needs no blank before it: "a#b" is cut in the middle of the word and
    // leaves "a".
    EXPECT_EQ(SplitQuotedWords("a#b", '#').words, (std::vector<std::string>{"a"}));
    EXPECT_EQ(SplitQuotedWords("a#b").words, (std::vector<std::string>{"a#b"}));  // the console has no comments
}

TEST(QuotedWords, JoinedWordsSplitBackExactly) {
    // These are words that a plain join by blanks would lose or merge: an empty one, a lone quote,
    // a backslash at the end that could escape the closing quote, and a tab.
    const std::vector<std::string> words = {"plain", "two words", "", "\"", "a\\", "\\\"", "tab\there", "#1",
                                            "tiếng Việt", "x\\y"};
    std::string line = JoinQuotedWords(words);
    EXPECT_EQ(SplitQuotedWords(line).words, words) << line;
    EXPECT_EQ(SplitQuotedWords(line).error, "");
    EXPECT_EQ(QuoteWord("SpitChain_1"), "SpitChain_1");  // what needs no quotes stays readable in the log
}

}  // namespace
