// The text file of a language, line by line: what each kind of line gives, and which lines are passed over
// with a report while the rest of the file loads.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "localisation/LocalizationFile.h"

namespace {

// One row of the table test: a whole file as a string, and everything the parser must make of it.
// Line numbers start at 1.
struct Case {
    const char* name;
    std::string file;
    std::vector<std::pair<std::string, std::string>> texts;  // every entry the file must give, and no more
    std::vector<int> badLines;                               // numbers of the lines passed over
};

const std::vector<Case> kCases = {
    {"id and text", "GREETING|Hello", {{"GREETING", "Hello"}}, {}},
    {"written \\n becomes a line break", "GREETING|Hello\\nworld", {{"GREETING", "Hello\nworld"}}, {}},
    {"every \\n, and a backslash before anything else stays",
     "PATH|C:\\temp\\n\\\\n\\",
     {{"PATH", "C:\\temp\n\\\n\\"}},
     {}},
    {"the first of two lines with one id wins", "GREETING|Hello\nGREETING|Bye", {{"GREETING", "Hello"}}, {}},
    {"a third part is dropped", "GREETING|Hello|ignored|too", {{"GREETING", "Hello"}}, {}},
    {"ids keep case and spaces",
     "Greeting|a\nGREETING|b\n GREETING|c",
     {{"Greeting", "a"}, {"GREETING", "b"}, {" GREETING", "c"}},
     {}},
    {"an empty text is a text", "EMPTY|", {{"EMPTY", ""}}, {}},
    {"an empty id is an id", "|orphan", {{"", "orphan"}}, {}},
    {"blank and white-space lines are skipped", "\n   \n\t\nA|1\n\r\n\n", {{"A", "1"}}, {}},
    {"a carriage return before a line feed stays in the text",
     "A|one\r\nB|two\r\n",
     {{"A", "one\r"}, {"B", "two\r"}},
     {}},
    {"the last line needs no line feed", "A|1\nB|2", {{"A", "1"}, {"B", "2"}}, {}},
    {"a leading byte-order mark is not part of the first id",
     "\xEF\xBB\xBF"
     "A|1",
     {{"A", "1"}},
     {}},
    {"UTF-8 texts pass unchanged",
     "UI_LEVEL|MÀN {0}\nJA|レベル",
     {{"UI_LEVEL", "MÀN {0}"}, {"JA", "レベル"}},
     {}},
    {"a line without a bar is passed over", "A|1\nBROKEN LINE\nB|2", {{"A", "1"}, {"B", "2"}}, {2}},
    {"a line that is not UTF-8 is passed over",
     "A|1\nB|caf\xE9\nC|\xC3\x28\nD|4",
     {{"A", "1"}, {"D", "4"}},
     {2, 3}},
    {"line numbers count blank lines", "\n\nNOBAR\n\nALSO NOBAR", {}, {3, 5}},
    {"an empty file gives nothing", "", {}, {}},
};

TEST(LocalizationFileTest, EachKindOfLine) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        LocalizationFile file = LocalizationFile::Parse(c.file);
        // Equal sizes together with a lookup of each expected id mean that an entry too many fails
        // as surely as a missing one.
        EXPECT_EQ(file.texts.size(), c.texts.size());
        for (const auto& [id, text] : c.texts) {
            auto it = file.texts.find(id);
            // This has to be an ASSERT, since the next line reads through the iterator.
            ASSERT_NE(it, file.texts.end()) << "missing id '" << id << "'";
            EXPECT_EQ(it->second, text) << id;
        }
        // Only the numbers are gathered here, and comparing them as a list also checks that bad
        // lines are kept in file order.
        std::vector<int> bad;
        for (const auto& line : file.badLines) bad.push_back(line.number);
        EXPECT_EQ(bad, c.badLines);
    }
}

TEST(LocalizationFileTest, APassedOverLineIsReportedByWhatCouldBeReadAndWhy) {
    LocalizationFile file = LocalizationFile::Parse("OK|1\nNO BAR HERE\nBAD|\xFF\xFEtext");
    ASSERT_EQ(file.badLines.size(), 2u);
    // With no bar to end the id, the whole line serves as the id in the report.
    EXPECT_EQ(file.badLines[0].id, "NO BAR HERE");
    EXPECT_EQ(file.badLines[0].reason, "has no \"|\" between id and text");
    // The report itself is valid text: the bytes that are not UTF-8 show as U+FFFD.
    EXPECT_EQ(file.badLines[1].id, "BAD");
    EXPECT_EQ(file.badLines[1].reason, "is not UTF-8 text");
    // This line has both faults, no bar and a byte that is not UTF-8, yet it gives a single
    // report. The byte FF comes back as EF BF BD, which is U+FFFD in UTF-8.
    LocalizationFile broken = LocalizationFile::Parse("K\xFFY");
    ASSERT_EQ(broken.badLines.size(), 1u);
    EXPECT_EQ(broken.badLines[0].id, "K\xEF\xBF\xBDY");
}

}  // namespace
