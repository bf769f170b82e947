/*
 * Checks that an orthographic camera grows on screens narrower than 9:16 and keeps its size on the
 * others. Each case installs a null screen of a given pixel size, then builds a camera of size 5
 * with the scaling component and steps one frame. Further frames show that the result stays put.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Entity.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/render/Camera.h"
#include "tests/support/EngineFixture.h"
#include "ui/CameraScale.h"

namespace {

struct ScreenCase {
    const char* name;
    int width, height;
    float size;  // for a camera of size 5
};

class CameraScaleTest : public EngineTest, public ::testing::WithParamInterface<ScreenCase> {
protected:
    void TearDown() override {
        // The screen backend is static, so a case's odd size would otherwise carry over to later
        // tests.
        engine::Screen::SetBackend(std::make_shared<engine::NullScreen>());
        EngineTest::TearDown();
    }
};

TEST_P(CameraScaleTest, WidensOnlyScreensNarrowerThanNineBySixteen) {
    const ScreenCase& c = GetParam();
    engine::Screen::SetBackend(std::make_shared<engine::NullScreen>(c.width, c.height));
    engine::World::Get().scenes().CreateScene("Level");
    engine::Entity* e = engine::Entity::Create("Main Camera");
    auto* camera = e->AddComponent<engine::Camera>();
    camera->orthographic = true;
    camera->orthographicSize = 5;  // not the field's default: the camera's size is the start
    auto* scale = e->AddComponent<CameraScale>();
    Frames(1);
    EXPECT_FLOAT_EQ(scale->_startSize, 5);
    EXPECT_NEAR(camera->orthographicSize, c.size, 1e-4);
    EXPECT_TRUE(scale->_mainCamera == camera);
    // Scaling again from the current size would show here: 6.25 would become 7.8125 after one more
    // pass.
    Frames(5);
    EXPECT_NEAR(camera->orthographicSize, c.size, 1e-4) << "nothing happens per frame";
}

// NoHeight has no usable ratio, since its width would be divided by zero, and must leave the size
// at 5.
INSTANTIATE_TEST_SUITE_P(Screens, CameraScaleTest,
                         ::testing::Values(ScreenCase{"Phone1080x2400", 1080, 2400, 5 * 1.25f},  // ratio 0.45
                                           ScreenCase{"Exactly9by16", 1080, 1920, 5},
                                           ScreenCase{"Tablet1536x2048", 1536, 2048, 5},  // ratio 0.75
                                           ScreenCase{"Square", 1000, 1000, 5},
                                           ScreenCase{"Landscape", 1920, 1080, 5},
                                           ScreenCase{"VeryNarrow", 500, 2000, 5 * 2.25f},
                                           ScreenCase{"NoHeight", 800, 0, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
