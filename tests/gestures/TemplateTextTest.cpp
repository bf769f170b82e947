/*
 * Pins down the text form of stroke templates, one line each as name|x,y;x,y, and the numbers
 * inside it. Parsing is lenient and writing is strict: damaged text still yields entries, while a
 * name that would break the format is refused. Later tests join both directions through
 * DollarRecognizer, where text written from strokes must load into a library that matches those
 * strokes. One fixture repeats the round trip under a decimal comma, which is process-wide state
 * and so is put back after the test.
 */
#include "gestures/TemplateText.h"

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <locale>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gestures/DollarRecognizer.h"

// Readable failure messages; found by argument-dependent lookup, so outside the unnamed namespace.
static void PrintTo(const TemplateText::Entry& e, std::ostream* os) {
    *os << e.name << ":";
    for (const glm::vec2& p : e.points) *os << " (" << p.x << ", " << p.y << ")";
}

namespace {

using Point = glm::vec2;
using Entry = TemplateText::Entry;

// These coordinates are exact in binary, so they can be compared with == and print as short
// decimals.
const std::vector<Point> kSeven = {{12.5f, 40}, {13, 38.25f}, {14, 36}};

TEST(TemplateText, ParsesLinesAsWritten) {
    struct Case {
        const char* text;
        std::vector<Entry> expected;
    };
    // An unreadable number becomes 0 and its point stays: "abc,40" gives (0, 40) and "14," gives
    // (14, 0). A piece without a comma, such as "1338.25", is dropped. Text after a second '|' is
    // ignored, a line without '|' adds no entry, and "9|" adds one without points. Entries of the
    // same name are not merged.
    const Case cases[] = {
        {"7|12.5,40;13,38.25;14,36", {{"7", kSeven}}},
        {"7| 12.5 ,+40; 1.3e1,38.25 ;14,3.6E1\n", {{"7", kSeven}}},
        {"\n7|12.5,40;13,38.25;14,36\r\n\n", {{"7", kSeven}}},
        {"7|12.5,40;13,38.25;14,36|9,9;8,8", {{"7", kSeven}}},
        {"7|12.5,40;13,38.25;14,36;", {{"7", kSeven}}},
        {"7|abc,40;13,38.25;14,", {{"7", {{0, 40}, {13, 38.25f}, {14, 0}}}}},
        {"7|12.5,40;1338.25;13,38.25;14,36", {{"7", kSeven}}},
        {"no separator here\n7|12.5,40;13,38.25;14,36", {{"7", kSeven}}},
        {"1|0,0;1,1\n2|5,5;6,4\n1|2,2;3,3\n",
         {{"1", {{0, 0}, {1, 1}}}, {"2", {{5, 5}, {6, 4}}}, {"1", {{2, 2}, {3, 3}}}}},
        {"9|\n", {{"9", {}}}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(TemplateText::Parse(c.text), c.expected) << '"' << c.text << '"';
}

TEST(TemplateText, WritesEachTemplateAsOneLine) {
    std::string content;
    EXPECT_TRUE(TemplateText::AppendLine(content, "7", kSeven));
    EXPECT_TRUE(TemplateText::AppendLine(content, "2", {}));
    EXPECT_EQ(content, "7|12.5,40;13,38.25;14,36\n2|\n");
    // Apart from the empty name, each of these holds a separator or line end that would split the
    // line on reading. Content is compared again afterwards to show that a refused call appends
    // nothing.
    for (const char* bad : {"", "a|b", "two\nlines", "cr\r"}) {
        EXPECT_FALSE(TemplateText::AppendLine(content, bad, kSeven)) << bad;
    }
    EXPECT_EQ(content, "7|12.5,40;13,38.25;14,36\n2|\n");
}

TEST(TemplateText, NumbersSurviveAWriteAndReadExactly) {
    // The comparison is exact, so FormatNumber must write enough digits to identify the float; six
    // significant digits would turn 123456.7 into 123457.
    for (float value : {0.1f, -3.25f, 1e-7f, 123456.7f, 1e30f, 0.0f, 1080.5f}) {
        const std::string text = TemplateText::FormatNumber(value);
        // Starts with the wrong answer, as in the loop below, so a call that never sets it fails
        // the test.
        bool ok = false;
        EXPECT_EQ(TemplateText::ParseNumber(text, &ok), value) << text;
        EXPECT_TRUE(ok) << text;
    }
    // The whole text must be a plain decimal number in float range. "0x10", "nan" and "inf" are
    // refused although strtof accepts them, and "1 2" fails on what follows the 1.
    for (const char* bad : {"", " ", "1,5", "0x10", "1e99", "nan", "inf", "+-1", "1 2", "--1"}) {
        bool ok = true;
        EXPECT_EQ(TemplateText::ParseNumber(bad, &ok), 0.0f) << bad;
        EXPECT_FALSE(ok) << bad;
    }
}

// A German locale writes and reads 12,5 for twelve and a half, in C and in C++ streams alike.
class CommaLocale : public ::testing::Test {
protected:
    struct CommaPunct : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
    };

    void SetUp() override {
        // The new locale owns the facet and deletes it, so there is no matching delete here. This
        // covers the C++ streams; the C functions are switched separately below.
        previousCpp = std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
        // A null name only queries the setting. The result is copied because a later setlocale
        // call may overwrite the returned buffer.
        previousC = std::setlocale(LC_ALL, nullptr);
        if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) {
            // Build one for the test when the machine has the sources but no compiled German locale.
            const auto dir = std::filesystem::temp_directory_path() / "zp-gestures-locale";
            const std::string command =
                "localedef -i de_DE -f UTF-8 -c '" + (dir / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
            std::error_code ignored;
            std::filesystem::create_directories(dir, ignored);
            // A locale built by an earlier run is reused, and localedef runs only when there is
            // none.
            if (std::filesystem::exists(dir / "de_DE.UTF-8", ignored) || std::system(command.c_str()) == 0) {
                // LOCPATH tells glibc where to find compiled locales, so it has to be set before
                // setlocale is tried again.
                setenv("LOCPATH", dir.c_str(), 1);
                std::setlocale(LC_ALL, "de_DE.UTF-8");
            }
        }
        // Asks the C library which decimal point is active, so the test can skip itself when
        // neither attempt worked.
        comma = std::localeconv()->decimal_point[0] == ',';
    }

    void TearDown() override {
        std::setlocale(LC_ALL, previousC.c_str());
        std::locale::global(previousCpp);
    }

    std::locale previousCpp;
    std::string previousC;
    bool comma = false;
};

TEST_F(CommaLocale, TemplateTextStaysInTheCFormat) {
    if (!comma) GTEST_SKIP() << "no C locale with a decimal comma on this machine";
    std::string content;
    TemplateText::AppendLine(content, "7", kSeven);
    EXPECT_EQ(content, "7|12.5,40;13,38.25;14,36\n");
    EXPECT_EQ(TemplateText::Parse(content), (std::vector<Entry>{{"7", kSeven}}));

    DollarRecognizer fromText;
    fromText.InitData(content);
    DollarRecognizer fromPoints;
    fromPoints.SavePattern("7", kSeven);
    ASSERT_EQ(fromText.Library().size(), 1u);
    // Equal vectors show that no coordinate changed on its way through the text, which comparing
    // names would miss.
    EXPECT_EQ(fromText.Library()[0].Vector, fromPoints.Library()[0].Vector);
}

TEST(TemplateText, InitDataAddsTemplatesInFileOrder) {
    // The one-point line cannot be prepared and adds nothing; the rest keep their order and example numbers.
    DollarRecognizer recognizer;
    // Examples are numbered per name: the last line becomes example 1 of "1" although a "2" lies
    // between.
    recognizer.InitData("1|0,0;0,-50\n5|3,4\n2|0,0;40,0;0,-40;40,-40\n1|0,0;5,-50\n");
    std::vector<std::string> names;
    std::vector<int> examples;
    for (const auto& stroke : recognizer.Library()) {
        names.push_back(stroke.Name);
        examples.push_back(stroke.ExampleIndex);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"1", "2", "1"}));
    EXPECT_EQ(examples, (std::vector<int>{0, 0, 1}));

    DollarRecognizer empty;
    empty.InitData("");
    EXPECT_TRUE(empty.Library().empty());
}

TEST(TemplateText, RecordedStrokesReadBackAsThemselves) {
    // What the recorder does: record, write the text, load it into a fresh recogniser.
    const std::vector<std::pair<std::string, std::vector<Point>>> recorded = {
        {"1", {{0.013f, 0.71f}, {0.02f, 0.3f}, {0.031f, -0.4f}, {0.05f, -0.93f}}},
        {"1", {{-0.2f, 0.5f}, {0.1f, 0.9f}, {0.1f, 0.1f}, {0.1f, -0.9f}}},
        {"2", {{-0.3f, 0.6f}, {0.1f, 0.9f}, {0.33f, 0.41f}, {-0.37f, -0.52f}, {0.4f, -0.5f}}},
    };
    std::string content;
    for (const auto& [name, points] : recorded) ASSERT_TRUE(TemplateText::AppendLine(content, name, points));
    EXPECT_EQ(std::count(content.begin(), content.end(), '\n'), 3);

    DollarRecognizer loaded;
    loaded.InitData(content);
    ASSERT_EQ(loaded.Library().size(), recorded.size());
    EXPECT_EQ(loaded.Library()[1].ExampleIndex, 1);
    for (size_t i = 0; i < recorded.size(); ++i) {
        const auto result = loaded.Recognize(recorded[i].second);
        // Compares addresses because two templates are named "1", and the name alone would not
        // show which one matched.
        EXPECT_EQ(result.Match, &loaded.Library()[i]) << i;
    }
}

}  // namespace
