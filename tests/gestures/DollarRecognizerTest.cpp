/*
 * Checks the recognizer on strokes computed in code, so no data files are needed. Polyline and Arc
 * build point lists, Transformed makes altered copies, and ShapeLibrary saves four shapes as
 * templates for the matching tests. The remaining tests fill a recognizer of their own or call its
 * static steps directly, covering ties, unusable strokes, naming, resampling and scaling.
 */
#include "gestures/DollarRecognizer.h"

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

namespace {

using Point = glm::vec2;
constexpr float kPi = 3.14159265f;

// Each segment adds its start and inner points and leaves its end to the next one, so no corner is
// doubled; the last corner is added after the loop. Three corners give 2 * 12 + 1 = 25 points. At
// least one corner is required, since back() is read unconditionally.
std::vector<Point> Polyline(std::initializer_list<Point> corners, int pointsPerSegment = 12) {
    std::vector<Point> points;
    const std::vector<Point> c(corners);
    for (size_t i = 0; i + 1 < c.size(); ++i) {
        for (int k = 0; k < pointsPerSegment; ++k)
            points.push_back(c[i] + (c[i + 1] - c[i]) * (float(k) / pointsPerSegment));
    }
    points.push_back(c.back());
    return points;
}

// Both end angles are included, hence the division by count - 1, and count must be at least 2. The
// "loop" shape spans 340 degrees in 49 steps of about 6.9 degrees.
std::vector<Point> Arc(float radiusX, float radiusY, float fromDegrees, float toDegrees, int count) {
    std::vector<Point> points;
    for (int i = 0; i < count; ++i) {
        const float a = (fromDegrees + (toDegrees - fromDegrees) * i / (count - 1)) * kPi / 180.0f;
        points.emplace_back(radiusX * std::cos(a), radiusY * std::sin(a));
    }
    return points;
}

// Rotates and scales about the origin and adds the offset last, so the offset itself is neither
// turned nor scaled.
std::vector<Point> Transformed(const std::vector<Point>& points, float degrees, float scale, Point offset) {
    const float a = degrees * kPi / 180.0f;
    std::vector<Point> out;
    for (const Point& p : points) {
        out.emplace_back(scale * (p.x * std::cos(a) - p.y * std::sin(a)) + offset.x,
                         scale * (p.x * std::sin(a) + p.y * std::cos(a)) + offset.y);
    }
    return out;
}

struct Shape {
    const char* name;
    std::vector<Point> points;
};

// The order matters: a test below pairs each shape with the library entry at the same index.
std::vector<Shape> Shapes() {
    return {
        {"loop", Arc(40, 60, -90, 250, 50)},
        {"zig", Polyline({{0, 0}, {80, 0}, {0, -90}, {80, -90}})},
        {"check", Polyline({{0, 0}, {25, -40}, {90, 50}})},
        {"hook", Polyline({{0, 100}, {0, 0}, {30, -20}, {55, 5}})},
    };
}

// Google Test builds a new fixture for each test, so patterns saved in one do not reach another.
class ShapeLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        for (const Shape& shape : Shapes())
            ASSERT_NE(recognizer.SavePattern(shape.name, shape.points), nullptr);
    }
    DollarRecognizer recognizer;
};

TEST_F(ShapeLibrary, RotatedScaledAndMovedCopiesMatchTheirTemplate) {
    struct Case {
        float degrees;
        float scale;
        Point offset;
    };
    const Case cases[] = {{0, 1, {0, 0}},      {30, 1, {0, 0}},        {90, 3, {10, 10}},
                          {180, 0.2f, {0, 0}}, {-45, 10, {500, -300}}, {135, 0.05f, {-2, 7}}};
    for (const Shape& shape : Shapes()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(shape.name) + " rotated " + std::to_string(c.degrees) + " scaled " +
                         std::to_string(c.scale));
            const auto result = recognizer.Recognize(Transformed(shape.points, c.degrees, c.scale, c.offset));
            ASSERT_NE(result.Match, nullptr);
            EXPECT_EQ(result.Match->Name, shape.name);
            EXPECT_GT(result.Score, 50.0f);  // distance under 0.02 rad
            // The reported angle is the template's indicative angle minus the candidate's: minus the
            // rotation.
            EXPECT_NEAR(std::remainder(result.Angle + c.degrees, 360.0f), 0.0f, 0.05f);
        }
    }
}

TEST_F(ShapeLibrary, EveryTemplateIsTheBestMatchForItsOwnPoints) {
    // Identical unit vectors can give a cosine a hair above 1; that must still read as distance 0, not NaN.
    const auto shapes = Shapes();
    for (size_t i = 0; i < shapes.size(); ++i) {
        const auto result = recognizer.Recognize(shapes[i].points);
        // Compares addresses, so the match has to be this very entry and not just one with the
        // same name.
        EXPECT_EQ(result.Match, &recognizer.Library()[i]) << shapes[i].name;
        // The score is the inverse of the distance, so this asks for less than 0.001 rad. A NaN
        // score would fail too, as it compares false.
        EXPECT_GT(result.Score, 1000.0f) << shapes[i].name;
    }
}

TEST(DollarRecognizer, EqualDistancesKeepTheEarlierTemplate) {
    const auto points = Polyline({{0, 0}, {50, 20}, {10, 60}});
    const auto other = Arc(30, 30, 0, 300, 40);
    // Templates made from the same points tie exactly. Swapping the names shows that library order
    // decides and not the name, and the third list puts a different shape between the tied ones.
    for (const std::vector<const char*>& names : {std::vector<const char*>{"first", "second"},
                                                  {"second", "first"},
                                                  {"first", "other", "second", "third"}}) {
        DollarRecognizer recognizer;
        for (const char* name : names)
            recognizer.SavePattern(name, std::string(name) == "other" ? other : points);
        const auto result = recognizer.Recognize(points);
        ASSERT_NE(result.Match, nullptr);
        EXPECT_EQ(result.Match->Name, names[0]);
    }
}

TEST(DollarRecognizer, EmptyLibraryGivesNone) {
    const DollarRecognizer recognizer;
    // The stroke itself is usable, so None can only come from the empty library.
    const auto result = recognizer.Recognize(Polyline({{0, 0}, {10, 10}}));
    EXPECT_EQ(result, DollarRecognizer::Result::None);
    EXPECT_EQ(result.Match, nullptr);
    EXPECT_EQ(result.Score, 0.0f);
    EXPECT_EQ(result.Angle, 0.0f);
    EXPECT_TRUE(recognizer.EnumerateGestures().empty());
}

TEST(DollarRecognizer, StrokesWithoutUsableLengthAreRejected) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    // In order: no points, a single point, twenty equal points with zero path length, a NaN
    // coordinate and an infinite one.
    const std::vector<std::vector<Point>> strokes = {
        {}, {{3, 4}}, std::vector<Point>(20, Point(7, -2)), {{0, 0}, {nan, 1}, {5, 5}}, {{0, 0}, {inf, 0}},
    };
    for (size_t i = 0; i < strokes.size(); ++i) {
        SCOPED_TRACE("stroke " + std::to_string(i));
        DollarRecognizer recognizer;
        // With a usable template present, None must be due to the stroke.
        recognizer.SavePattern("line", Polyline({{0, 0}, {100, 0}}));
        EXPECT_EQ(recognizer.Recognize(strokes[i]), DollarRecognizer::Result::None);
        EXPECT_EQ(recognizer.SavePattern("tap", strokes[i]), nullptr);
        EXPECT_EQ(recognizer.Library().size(), 1u);
        EXPECT_EQ(recognizer.EnumerateGestures(), std::vector<std::string>{"line"});
        // The rejected stroke took no example number.
        const auto* next = recognizer.SavePattern("tap", Polyline({{0, 0}, {0, 10}, {10, 10}}));
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->ExampleIndex, 0);
    }
}

TEST(DollarRecognizer, VectorsOfDifferentLengthsNeverMatch) {
    // Both vectors have unit length, so only their sizes differ: x and y for 64 points against 63.
    // The NaN result compares false with any distance, so a search for the smallest passes over
    // it.
    const std::vector<float> a(128, 1.0f / std::sqrt(128.0f));
    const std::vector<float> b(126, 1.0f / std::sqrt(126.0f));
    EXPECT_TRUE(std::isnan(DollarRecognizer::optimalCosineDistance(a, b)));
    // Float unit vectors are only unit to about 1e-7, which acos turns into about 1e-3 near 0.
    EXPECT_NEAR(DollarRecognizer::optimalCosineDistance(a, a), 0.0f, 3e-3f);
    EXPECT_NEAR(DollarRecognizer::optimalCosineDistance(b, b), 0.0f, 3e-3f);
}

TEST(DollarRecognizer, EnumerateGesturesListsNamesOnceInLibraryOrder) {
    DollarRecognizer recognizer;
    const auto* one = recognizer.SavePattern("1", Polyline({{0, 0}, {0, -10}}));
    const auto* two = recognizer.SavePattern("2", Polyline({{0, 0}, {10, 0}, {0, -10}, {10, -10}}));
    const auto* oneAgain = recognizer.SavePattern("1", Polyline({{0, 0}, {2, -10}}));
    ASSERT_TRUE(one && two && oneAgain);
    EXPECT_EQ(recognizer.EnumerateGestures(), (std::vector<std::string>{"1", "2"}));
    // Example numbers count per name from 0: "2" starts its own count, and the second "1" gets 1.
    EXPECT_EQ(one->ExampleIndex, 0);
    EXPECT_EQ(two->ExampleIndex, 0);
    EXPECT_EQ(oneAgain->ExampleIndex, 1);
    EXPECT_EQ(oneAgain->ToString(), "1 #1");
    // Earlier results stay valid while the library grows.
    EXPECT_EQ(one->Name, "1");
}

TEST(DollarRecognizer, ResampleAlwaysGivesTheFullPointCount) {
    // A stroke one point short or long would never match a template, so rounding must not change the count.
    std::mt19937 random(12345);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_int_distribution<int> lengths(2, 400);
    for (float magnitude : {1e-3f, 1.0f, 7.3f, 1e4f, 3e6f}) {
        for (int trial = 0; trial < 300; ++trial) {
            std::vector<Point> points(lengths(random));
            Point pen(unit(random), unit(random));
            // The pen walks unscaled and only the stored point is multiplied, so magnitude changes
            // the size of the steps and not their kind. At 3e6 neighbouring floats are 0.25 apart,
            // which puts real rounding into the summed lengths.
            for (Point& p : points) p = (pen += Point(unit(random), unit(random))) * magnitude;
            const auto resampled = DollarRecognizer::resample(points, DollarRecognizer::_kNormalizedPoints);
            ASSERT_EQ(resampled.size(), 64u) << "magnitude " << magnitude << " trial " << trial;
            // The first point must come through unchanged. The last may carry rounding, so its
            // tolerance grows with the magnitude.
            EXPECT_EQ(resampled.front(), points.front());
            EXPECT_NEAR(glm::distance(resampled.back(), points.back()), 0.0f, 1e-3f * magnitude);
        }
    }
}

TEST(DollarRecognizer, ScalingUsesBoxSizeOverTheReferenceSizePerAxis) {
    const std::vector<Point> box = {{0, 0}, {512, 0}, {512, 128}, {0, 128}};
    const auto scaled = DollarRecognizer::scaleTo(box, DollarRecognizer::_kNormalizedSize);
    // Each axis is multiplied by its own box size over 256: 512 / 256 = 2 and 128 / 256 = 0.5. The
    // far corner (512, 128) therefore lands on (1024, 64), and the box does not become a square.
    EXPECT_EQ(scaled[2], Point(512 * 2.0f, 128 * 0.5f));
}

}  // namespace
