// Where a straight stroke stamps the brush, how a dragged point extends a route, the run's smoothing step and
// the count of 1/60 s steps at other refresh rates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "games/PathDraw/RouteMath.h"

using namespace engine;
using namespace PathDrawGame;

namespace {

struct StrokeCase {
    const char* name;
    Vector2 a, b;
    float maxDistance;
    std::vector<Vector2> stamps;
};

TEST(PathDrawStroke, StampsNoFurtherApartThanTheBrushDistance) {
    const StrokeCase cases[] = {
        {"a zero-length move stamps one dot", {0.3f, 0.3f}, {0.3f, 0.3f}, 0.001f, {{0.3f, 0.3f}}},
        {"a move within the distance stamps once, at its end", {0, 0}, {0.0008f, 0}, 0.001f, {{0.0008f, 0}}},
        {"0.0035 at 0.001 is four stamps at quarters, the start left out",
         {0, 0},
         {0.0035f, 0},
         0.001f,
         {{0.000875f, 0}, {0.00175f, 0}, {0.002625f, 0}, {0.0035f, 0}}},
        {"a whole number of steps gains none from rounding",
         {0, 0},
         {0, -0.003f},
         0.001f,
         {{0, -0.001f}, {0, -0.002f}, {0, -0.003f}}},
        {"a diagonal of length 0.5 at 0.2 is three stamps",
         {1, 1},
         {1.3f, 1.4f},
         0.2f,
         {{1.1f, 1.1333333f}, {1.2f, 1.2666667f}, {1.3f, 1.4f}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Vector2> out;
        StrokeStamps(c.a, c.b, c.maxDistance, out);
        ASSERT_EQ(out.size(), c.stamps.size());
        for (size_t i = 0; i < out.size(); ++i) {
            EXPECT_NEAR(out[i].x, c.stamps[i].x, 1e-6f) << "stamp " << i;
            EXPECT_NEAR(out[i].y, c.stamps[i].y, 1e-6f) << "stamp " << i;
        }
        EXPECT_EQ(out.back(), c.b);  // the stroke ends exactly where the finger is
    }
}

TEST(PathDrawRoute, ADraggedPointFillsTheGapInEqualStepsEndingOnIt) {
    std::vector<Vector3> route;
    AppendRoutePoints(route, {1, 0, 1}, 0.075f);
    ASSERT_EQ(route.size(), 1u);  // the first point is taken as it is
    AppendRoutePoints(route, {1.05f, 0, 1}, 0.075f);
    ASSERT_EQ(route.size(), 2u);  // within the spacing: appended as it is
    AppendRoutePoints(route, {1.25f, 0, 1}, 0.075f);
    ASSERT_EQ(route.size(), 5u);  // 0.2 further: ceil(0.2 / 0.075) = 3 more
    for (size_t i = 2; i < 5; ++i) EXPECT_NEAR(route[i].x - route[i - 1].x, 0.2f / 3, 1e-5f);
    EXPECT_EQ(route.back(), (Vector3{1.25f, 0, 1}));
}

TEST(PathDrawRun, TheSmoothingStepCoversFiftyFivePointNinePercentOfTheWay) {
    const float dt = 1.0f / 60;
    const Vector3 p = SmoothStepTowards({0, 0, 0}, {1, 0, -2}, dt, dt);
    EXPECT_NEAR(p.x, 1 - 3 / 6.8f, 1e-5f);
    EXPECT_NEAR(p.z, -2 * (1 - 3 / 6.8f), 1e-5f);
    // The share does not depend on the frame time when both times are the frame's.
    EXPECT_NEAR(SmoothStepTowards({0, 0, 0}, {1, 0, 0}, 0.05f, 0.05f).x, p.x, 1e-5f);
}

TEST(PathDrawRun, StepsAreCountedPerSixtiethOfASecondAtAnyRefreshRate) {
    struct Rate {
        int hz;
        int frames;
        int steps;
    };
    for (Rate r : {Rate{60, 60, 60}, Rate{144, 144, 60}, Rate{30, 30, 60}, Rate{120, 1, 0}}) {
        SCOPED_TRACE(std::to_string(r.hz) + " Hz");
        FrameTicks ticks;
        int steps = 0;
        for (int i = 0; i < r.frames; ++i) steps += ticks.Advance(1.0f / static_cast<float>(r.hz));
        EXPECT_EQ(steps, r.steps);
    }
}

}  // namespace
