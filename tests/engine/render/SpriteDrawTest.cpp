// World sprites and canvases drawn for real: a radial fill shows only its swept part; a world canvas sits in
// the scene, hidden by what is in front of it.
#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/SpriteRenderer.h"

using namespace engine;

TEST_F(RenderTest, AHalfFilledSpriteDrawsOnlyItsSweptHalf) {
    Camera* cam = MakeCamera({0, 0, -5}, {0, 0, 0});
    cam->backgroundColor = {0, 0, 1, 1};
    Entity* e = Entity::Create("Sign");
    e->transform().localScale = {2, 2, 2};
    auto* sr = e->AddComponent<SpriteRenderer>();
    sr->sprite = Sprite::Load("Builtin/White");  // 4 x 4 pixels: 0.04 units at 100 per unit
    sr->pixelsPerUnit = 4;                       // one unit, two with the scale
    sr->color = {1, 0, 0, 1};
    sr->drawMode = SpriteRenderer::DrawMode::Filled;
    sr->fillMethod = FillMethod::Radial360;
    sr->fillOrigin = 2;  // from the top, clockwise: the right half first
    sr->fillAmount = 0.5f;
    Frames(2);

    auto read = [&](Vector3 world) {
        Vector3 s = cam->WorldToScreenPoint(world);
        int w = 0, h = 0;
        auto px = RenderSystem::Get().backend().ReadFrame(w, h);
        EXPECT_TRUE(px);
        if (!px) return Color{};
        int x = static_cast<int>(s.x), y = h - 1 - static_cast<int>(s.y);
        const uint8_t* p = &(*px)[(static_cast<size_t>(y) * w + x) * 4];
        return Color{p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1};
    };
    // Seen from -z, +x is to the right.
    Color right = read({0.5f, 0, 0}), left = read({-0.5f, 0, 0}), outside = read({1.5f, 0, 0});
    EXPECT_GT(right.r, 0.9f);
    EXPECT_LT(right.b, 0.1f);
    EXPECT_LT(left.r, 0.1f);
    EXPECT_GT(left.b, 0.9f);
    EXPECT_GT(outside.b, 0.9f);

    sr->fillAmount = 1;
    sr->color = {0, 1, 0, 1};
    Frames(1);
    EXPECT_GT(read({-0.5f, 0, 0}).g, 0.9f);
}

TEST_F(RenderTest, AWorldCanvasIsDrawnInTheSceneBehindNearerGeometry) {
    Camera* cam = MakeCamera({0, 0, -5}, {0, 0, 0});
    cam->backgroundColor = {0, 0, 1, 1};
    Entity* sign = Entity::Create("Sign");
    sign->transform().localScale = Vector3(0.01f);  // 200 units: two metres
    sign->AddComponent<RectTransform>()->sizeDelta = {200, 200};
    sign->AddComponent<Canvas>()->renderMode = CanvasRenderMode::WorldSpace;
    Entity* panel = Entity::Create("Panel", sign);
    auto* rt = panel->AddComponent<RectTransform>();
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->sizeDelta = {0, 0};
    panel->AddComponent<Image>()->color = {1, 0, 0, 1};
    // A green box in front of the canvas's right half hides it there.
    MakeShape(PrimitiveType::Cube, {0.6f, 0, -1}, Solid({0, 1, 0, 1}));
    Frames(2);

    int w = 0, h = 0;
    auto px = RenderSystem::Get().backend().ReadFrame(w, h);
    ASSERT_TRUE(px);
    auto at = [&](Vector3 world) {
        Vector3 s = cam->WorldToScreenPoint(world);
        const uint8_t* p =
            &(*px)[(static_cast<size_t>(h - 1 - static_cast<int>(s.y)) * w + static_cast<int>(s.x)) * 4];
        return Color{p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1};
    };
    EXPECT_GT(at({-0.6f, 0, 0}).r, 0.9f);  // the canvas
    EXPECT_GT(at({0.6f, 0, -1}).g, 0.9f);  // the box in front
    EXPECT_GT(at({0, 1.5f, 0}).b, 0.9f);   // above the canvas: the background
}
