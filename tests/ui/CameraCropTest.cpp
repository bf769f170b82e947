/*
 * Checks the part of the window a camera draws to when a picture of one shape is fitted into a
 * window of another. Each case supplies two width-to-height ratios and the expected viewport in
 * fractions of the window. One test body builds the camera and its crop, applies the ratios,
 * compares the four numbers and then resets to the full window.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "engine/core/Entity.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Camera.h"
#include "tests/support/EngineFixture.h"
#include "ui/CameraCrop.h"

namespace {

// A target narrower than the screen gets width target / screen: (9/16) / (16/9) = 0.31640625, with
// half of the rest on each side. A wider one gets height screen / target: 0.45 / 0.5625 = 0.8,
// which leaves y = 0.1.
struct CropCase {
    const char* name;
    float screen, target;
    engine::Rect rect;
};

class CameraCropTest : public EngineTest, public ::testing::WithParamInterface<CropCase> {};

TEST_P(CameraCropTest, ViewportKeepsTheTargetShapeCentred) {
    const CropCase& c = GetParam();
    engine::World::Get().scenes().CreateScene("Level");
    engine::Entity* e = engine::Entity::Create("Main Camera");
    auto* camera = e->AddComponent<engine::Camera>();
    // Added after the camera, because the crop looks for its camera when it is created.
    auto* crop = e->AddComponent<CameraCrop>();
    ASSERT_TRUE(crop->_camera == camera) << "taken at creation";
    crop->UpdateCrop(c.screen, c.target);
    EXPECT_NEAR(camera->rect.x, c.rect.x, 1e-5);
    EXPECT_NEAR(camera->rect.y, c.rect.y, 1e-5);
    EXPECT_NEAR(camera->rect.width, c.rect.width, 1e-5);
    EXPECT_NEAR(camera->rect.height, c.rect.height, 1e-5);
    crop->ResetCrop();
    EXPECT_TRUE(camera->rect == (engine::Rect{0, 0, 1, 1}));
}

const float kNan = std::numeric_limits<float>::quiet_NaN();

// Besides the two kinds of bars, the cases cover ratios that must leave the full viewport: equal
// ones, and a zero, NaN or negative ratio, which would otherwise be divided into an unusable
// rectangle.
INSTANTIATE_TEST_SUITE_P(Windows, CameraCropTest,
                         ::testing::Values(
                             // A 9:16 game in a landscape window: bars left and right.
                             CropCase{"LandscapeWindowPortraitTarget",
                                      16.0f / 9,
                                      9.0f / 16,
                                      {(1 - 0.31640625f) / 2, 0, 0.31640625f, 1}},
                             // A 9:16 game in a taller phone: bars above and below.
                             CropCase{"TallPortraitWindow", 0.45f, 0.5625f, {0, 0.1f, 1, 0.8f}},
                             CropCase{"SquareWindowPortraitTarget", 1, 0.5625f, {0.21875f, 0, 0.5625f, 1}},
                             CropCase{"SquareWindowLandscapeTarget", 1, 16.0f / 9, {0, 0.21875f, 1, 0.5625f}},
                             CropCase{"SameRatio", 0.5625f, 9.0f / 16, {0, 0, 1, 1}},
                             CropCase{"NearlySameRatio", 0.5625f, 0.5625f * (1 + 1e-7f), {0, 0, 1, 1}},
                             CropCase{"ZeroScreen", 0, 0.5625f, {0, 0, 1, 1}},
                             CropCase{"NotANumber", kNan, 0.5625f, {0, 0, 1, 1}},
                             CropCase{"NegativeTarget", 1, -2, {0, 0, 1, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
