// Sprite masks drawn for real: a masked sprite shows only inside (or only outside) the masks' shapes, cut at
// the mask texture's alpha, and a mask itself draws nothing.
#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/SpriteMask.h"
#include "engine/ui/SpriteRenderer.h"

using namespace engine;

namespace {

// A sprite `units` wide at `position`.
template <class T>
T* MakeSprite(const char* name, const char* texture, Vector3 position, float units, Color color) {
    Entity* e = Entity::Create(name);
    e->transform().SetPosition(position);
    auto* sr = e->AddComponent<T>();
    sr->sprite = Sprite::Load(texture);
    sr->pixelsPerUnit = sr->sprite->size().x / units;
    sr->color = color;
    return sr;
}

}  // namespace

TEST_F(RenderTest, MaskedSpritesShowOnlyInsideOrOutsideTheMasksShapes) {
    Camera* cam = MakeCamera({0, 0, -12}, {0, 0, 0});  // about 6.4 units wide at z = 0
    cam->backgroundColor = {0, 0, 1, 1};
    // A disc mask two units wide at the centre, and one alone on the left.
    MakeSprite<SpriteMask>("Mask", "Builtin/Disc", {0, 0, 0}, 2, Color::White());
    MakeSprite<SpriteMask>("LoneMask", "Builtin/Disc", {-2.6f, 0, 0}, 1, Color::White());
    auto* inside = MakeSprite<SpriteRenderer>("Inside", "Builtin/White", {0, 0, 0}, 2, {1, 0, 0, 1});
    inside->maskInteraction = SpriteMaskInteraction::VisibleInsideMask;
    auto* outside = MakeSprite<SpriteRenderer>("Outside", "Builtin/White", {0, 0, 0.1f}, 4, {0, 1, 0, 1});
    outside->maskInteraction = SpriteMaskInteraction::VisibleOutsideMask;
    outside->sortingOrder = -1;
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
    struct Case {
        const char* where;
        Vector3 point;
        Color expected;
    };
    const Case cases[] = {
        {"inside the disc", {0.3f, 0.2f, 0}, {1, 0, 0, 1}},
        {"a corner of the red square, outside the disc", {0.9f, 0.9f, 0}, {0, 1, 0, 1}},
        {"beside the disc", {1.5f, 0, 0}, {0, 1, 0, 1}},
        {"past every sprite", {2.5f, 0, 0}, {0, 0, 1, 1}},
        {"the lone mask", {-2.6f, 0, 0}, {0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        Color got = at(c.point);
        EXPECT_NEAR(got.r, c.expected.r, 0.1f);
        EXPECT_NEAR(got.g, c.expected.g, 0.1f);
        EXPECT_NEAR(got.b, c.expected.b, 0.1f);
    }
}

TEST_F(RenderTest, AHalfFilledMaskTurnedAboutZUncoversTheMatchingHalf) {
    Camera* cam = MakeCamera({0, 0, -5}, {0, 0, 0});
    cam->backgroundColor = {0, 0, 1, 1};
    SpriteMask* mask = MakeSprite<SpriteMask>("Half", "Builtin/White", {0, 0, 0}, 2, Color::White());
    mask->drawMode = SpriteRenderer::DrawMode::Filled;
    mask->fillMethod = FillMethod::Horizontal;
    mask->fillAmount = 0.5f;  // the left half of the square in its own frame
    auto* ring = MakeSprite<SpriteRenderer>("Ring", "Builtin/White", {0, 0, 0}, 2, {1, 0, 0, 1});
    ring->maskInteraction = SpriteMaskInteraction::VisibleInsideMask;
    auto redAt = [&](Vector3 world) {
        int w = 0, h = 0;
        auto px = RenderSystem::Get().backend().ReadFrame(w, h);
        EXPECT_TRUE(px);
        if (!px) return 0.0f;
        Vector3 s = cam->WorldToScreenPoint(world);
        return (*px)[(static_cast<size_t>(h - 1 - static_cast<int>(s.y)) * w + static_cast<int>(s.x)) * 4] /
               255.0f;
    };
    Frames(2);
    // Seen from -z, the sprite's +x is to the right: its fill's left half lies at negative x.
    EXPECT_GT(redAt({-0.5f, 0, 0}), 0.9f);
    EXPECT_LT(redAt({0.5f, 0, 0}), 0.1f);
    mask->transform().localRotation = glm::angleAxis(glm::radians(180.0f), Vector3{0, 0, 1});
    Frames(1);
    EXPECT_LT(redAt({-0.5f, 0, 0}), 0.1f);
    EXPECT_GT(redAt({0.5f, 0, 0}), 0.9f);
}
