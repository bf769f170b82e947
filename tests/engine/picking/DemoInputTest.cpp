#include <gtest/gtest.h>

#include "tests/support/UIFixture.h"
#include "engine/core/Log.h"
#include "engine/core/Query.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/picking/DragMarker.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"

using namespace engine;

namespace {

// The finger as a script drives it: window pixels, y down, pointer 0.
void Finger(PointerEvent::Type type, Vector2 screen) {
    Input::Queue({type, 0, {screen.x, static_cast<float>(Screen::height()) - screen.y}});
}

}  // namespace

TEST_F(UITest, InputDemoDragsThroughTheTriggerAndItsPinDropsWhenTapped) {
    LogCapture log;
    ASSERT_NE(World::Get().scenes().LoadSceneNow("DemoInput", LoadSceneMode::Additive), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error) + log.Count(LogLevel::Warning), 0u)
        << (log.Lines().empty() ? "" : log.Lines()[0].text);
    Frames(1);
    Camera* camera = Camera::main();
    ASSERT_NE(camera, nullptr);
    auto screenOf = [&](Vector3 world) {
        Vector3 s = camera->WorldToScreenPoint(world);
        return Vector2{s.x, s.y};
    };

    // A stroke across the glass trigger, which lies in front of the touch zone.
    Entity* glass = FindEntity("Glass");
    ASSERT_NE(glass, nullptr);
    const Vector3 from{-1, -2.5f, 0}, to{1, -1.5f, 0};  // both on the glass
    Finger(PointerEvent::Type::Down, screenOf(from));
    Frames(1);
    for (int i = 1; i <= 4; ++i) {
        Finger(PointerEvent::Type::Move, screenOf(glm::mix(from, to, i / 4.0f)));
        Frames(1);
    }
    Finger(PointerEvent::Type::Up, screenOf(to));
    Frames(1);
    auto* drag = FindObjectOfType<DragMarker>();
    ASSERT_NE(drag, nullptr);
    EXPECT_EQ(drag->drags, 4);
    // The marker sits on the touch zone's front face (z = 1.5) under the last point of the stroke.
    Vector3 marker = FindEntity("Marker")->transform().position();
    EXPECT_NEAR(marker.z, 1.5f, 1e-3f);
    Ray ray = camera->ScreenPointToRay({screenOf(to), 0});
    Vector3 expected = ray.GetPoint((1.5f - ray.origin.z) / ray.direction.z);
    EXPECT_NEAR(marker.x, expected.x, 1e-3f);
    EXPECT_NEAR(marker.y, expected.y, 1e-3f);
    LineRenderer* line = drag->line.Get();
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->positionCount(), 2);
    EXPECT_GT(glm::length(line->positions[1] - line->positions[0]), 1.0f);

    // A tap on the 2D pin frees it; a drag that started elsewhere did not.
    Entity* pin = FindEntity("Pin");
    ASSERT_NE(pin, nullptr);
    float restY = pin->transform().position().y;
    Frames(10);
    EXPECT_FLOAT_EQ(pin->transform().position().y, restY);
    Finger(PointerEvent::Type::Down, screenOf({0.5f, restY, 0}));
    Finger(PointerEvent::Type::Up, screenOf({0.5f, restY, 0}));
    Frames(30);
    EXPECT_EQ(pin->GetComponent<Rigidbody2D>()->bodyType, RigidbodyType2D::Dynamic);
    EXPECT_LT(pin->transform().position().y, restY - 0.5f);
    EXPECT_EQ(drag->drags, 4);  // the tap went to the pin, not to the touch zone behind it
}
