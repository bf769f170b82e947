/*
 * Runs made-up straight strokes through the three static steps that turn input into a letter:
 * parsing a line of window pixels, flipping those pixels into the touch zone's frame, and reading
 * the result against a recogniser's patterns. Each reading test saves its own patterns first, so
 * the expected letters follow from the geometry alone.
 */
#include "gestures/GestureReader.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gestures/DollarRecognizer.h"

namespace {

using Point = glm::vec2;

// Both ends are included, so count must be at least 2 to keep the divisor above zero; 11 points
// from y 0 to y 80 lie 8 apart.
std::vector<Point> Line(Point from, Point to, int count) {
    std::vector<Point> points;
    for (int i = 0; i < count; ++i) points.push_back(from + (to - from) * (float(i) / (count - 1)));
    return points;
}

// Skips the first point of b because it is the corner that already ends a; b must not be empty.
std::vector<Point> Join(std::vector<Point> a, const std::vector<Point>& b) {
    a.insert(a.end(), b.begin() + 1, b.end());
    return a;
}

TEST(GestureReader, NeedsMoreThanTenPointsAndUpperCasesTheName) {
    DollarRecognizer recognizer;
    recognizer.SavePattern("a", Line({0, 0}, {0, 100}, 20));
    EXPECT_EQ(GestureReader::Read(recognizer, Line({0, 0}, {0, 80}, 10)), "");
    EXPECT_EQ(GestureReader::Read(recognizer, Line({0, 0}, {0, 80}, 11)), "A");
    EXPECT_EQ(GestureReader::Read(recognizer, std::vector<Point>(30, Point(4, 4))), "");
    EXPECT_EQ(GestureReader::Read(DollarRecognizer(), Line({0, 0}, {0, 80}, 30)), "");
}

TEST(GestureReader, ParsesWindowStrokeLines) {
    struct Case {
        const char* line;
        std::vector<Point> points;
        bool ok;
    };
    // Blanks, a trailing semicolon and a carriage return are tolerated. One bad pair empties the
    // whole result: "1,2;3" does not keep (1, 2).
    const Case cases[] = {
        {"1,2;3.5,4", {{1, 2}, {3.5f, 4}}, true},
        {" 1 , 2 ; 3.5,4 ;\r", {{1, 2}, {3.5f, 4}}, true},
        {"", {}, true},
        {"1,2;3", {}, false},
        {"1,2;x,3", {}, false},
        {"1;2", {}, false},
    };
    for (const Case& c : cases) {
        // Preset to a non-empty text, so the check below proves that success clears it.
        std::string error = "unset";
        EXPECT_EQ(GestureReader::ParseWindowStroke(c.line, &error), c.points) << c.line;
        EXPECT_EQ(error.empty(), c.ok) << c.line << ": " << error;
    }
}

TEST(GestureReader, WindowStrokesAreFlippedIntoTheTouchZone) {
    // "L" goes down then right on screen; its mirror image "r" goes up then right. Only the flip tells them
    // apart, as the recogniser ignores rotation but not mirroring.
    DollarRecognizer recognizer;
    recognizer.SavePattern("L", Join(Line({0, 0}, {0, -100}, 15), Line({0, -100}, {60, -100}, 10)));
    recognizer.SavePattern("r", Join(Line({0, 0}, {0, 100}, 15), Line({0, 100}, {60, 100}, 10)));
    const auto drawnOnScreen = Join(Line({300, 500}, {300, 700}, 20), Line({300, 700}, {420, 700}, 12));
    EXPECT_EQ(GestureReader::Read(recognizer, GestureReader::WindowToTouchZone(drawnOnScreen)), "L");
    EXPECT_EQ(GestureReader::Read(recognizer, drawnOnScreen), "R");
}

}  // namespace
