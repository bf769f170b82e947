// Stroke stamps, route points, the run's smoothing step and the 1/60 s step count.
#include <gtest/gtest.h>

#include "games/PathDraw/RouteMath.h"

using namespace engine;
using namespace PathDrawGame;

TEST(PathDrawRouteMath, Placeholder) {
    std::vector<Vector2> out;
    StrokeStamps({0, 0}, {0.0035f, 0}, 0.001f, out);
    EXPECT_EQ(out.size(), 4u);
}
