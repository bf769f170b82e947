/*
 * Checks which part of a UI image stays visible for a given fill, first as geometry and then as
 * draw commands. The geometry test reads the fill polygon in a unit square with y pointing up and
 * measures it with the signed-area and point-in-polygon helpers. The drawing test records what the
 * canvas sends to Canvas2D, so recording must be on before the canvas is drawn and the list is
 * cleared between passes.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/UIFixture.h"
#include "engine/render/Canvas2D.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Sprite.h"

using namespace engine;

namespace {

// Shoelace formula; the modulo closes the loop from the last corner to the first, and an empty
// polygon gives 0. The sign is kept, so a polygon wound the wrong way fails against a positive
// expected area.
float Area(const std::vector<Vector2>& poly) {
    float twice = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        Vector2 a = poly[i], b = poly[(i + 1) % poly.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return twice / 2;  // positive for counter-clockwise
}

// Counts the edges crossed by a ray running right from p; an odd count means inside. Both ends use
// the same strict comparison, so a corner shared by two edges is not counted twice and a
// horizontal edge is skipped before it can divide by zero.
bool Inside(const std::vector<Vector2>& poly, Vector2 p) {
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        Vector2 a = poly[i], b = poly[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

}  // namespace

TEST_F(UITest, FillAmountShapesTheShownPart) {
    using M = Image::FillMethod;
    struct Case {
        const char* name;
        M method;
        int origin;
        bool clockwise;
        float amount;
        float area;
        Vector2 inside, outside;
    };
    // A ray 22.5 degrees off straight down from the centre meets the bottom edge 0.5 * tan22 to
    // the side. That triangle is 0.5 high, so its area is 0.125 * tan22, about 0.052.
    const float tan22 = std::tan(22.5f * 3.14159265f / 180);
    const Case cases[] = {
        {"bar from the left", M::Horizontal, 0, true, 0.3f, 0.3f, {0.2f, 0.5f}, {0.4f, 0.5f}},
        {"bar from the right", M::Horizontal, 1, true, 0.3f, 0.3f, {0.8f, 0.5f}, {0.6f, 0.5f}},
        {"column from the top", M::Vertical, 1, true, 0.25f, 0.25f, {0.5f, 0.9f}, {0.5f, 0.7f}},
        {"quarter from the bottom, clockwise",
         M::Radial360,
         0,
         true,
         0.25f,
         0.25f,
         {0.3f, 0.3f},
         {0.7f, 0.3f}},
        {"half from the bottom, clockwise", M::Radial360, 0, true, 0.5f, 0.5f, {0.25f, 0.5f}, {0.75f, 0.5f}},
        {"half from the bottom, anticlockwise",
         M::Radial360,
         0,
         false,
         0.5f,
         0.5f,
         {0.75f, 0.5f},
         {0.25f, 0.5f}},
        {"three quarters from the top", M::Radial360, 2, true, 0.75f, 0.75f, {0.9f, 0.1f}, {0.1f, 0.9f}},
        // By angle, not by area: 22.5 degrees of a square is less than a sixteenth of it.
        {"a sixteenth turn from the bottom",
         M::Radial360,
         0,
         true,
         1.0f / 16,
         0.125f * tan22,
         {0.45f, 0.1f},
         {0.2f, 0.1f}},
    };
    Canvas* canvas = MakeCanvas();
    auto* image = MakeWidget("Fill", &canvas->entity(), {0, 0, 100, 100})->GetComponent<Image>();
    image->type = Image::Type::Filled;
    for (const Case& c : cases) {
        image->fillMethod = c.method;
        image->fillOrigin = c.origin;
        image->fillClockwise = c.clockwise;
        image->fillAmount = c.amount;
        auto poly = image->FillPolygon();
        EXPECT_NEAR(Area(poly), c.area, 1e-4) << c.name;
        EXPECT_TRUE(Inside(poly, c.inside)) << c.name;
        // The area alone would also match a fill from the opposite side; the two points tell
        // origins and directions apart.
        EXPECT_FALSE(Inside(poly, c.outside)) << c.name;
    }
    image->fillAmount = 0;
    EXPECT_TRUE(image->FillPolygon().empty());
    image->fillAmount = 7;  // out of range reads as full
    EXPECT_NEAR(Area(image->FillPolygon()), 1, 1e-6);
}

TEST_F(UITest, DrawnFillCoversTheShownPartWithMatchingTextureCoordinates) {
    Canvas2D::SetRecording(true);
    Canvas* canvas = MakeCanvas();
    Entity* e = MakeWidget("Ring", &canvas->entity(), {100, 200, 100, 100});
    auto* image = e->GetComponent<Image>();
    auto texture = std::make_shared<Texture2D>(64, 32, Color::White());
    image->sprite = Sprite::Create(texture, {32, 0, 32, 32});  // the right half of the texture
    image->type = Image::Type::Filled;
    image->fillMethod = Image::FillMethod::Radial360;
    image->fillAmount = 0.5f;  // from the bottom, clockwise: the left half

    Canvas::DrawAll();
    float area = 0;
    size_t quads = 0;
    for (const auto& cmd : Canvas2D::commands()) {
        if (cmd.kind != Canvas2D::Command::Kind::Quad) continue;
        const QuadDraw& q = cmd.quad;
        ++quads;
        // The sum shows gaps or overlaps between the quads: the left half is 50 x 100 = 5000.
        area += q.rect.width * q.rect.height;
        EXPECT_EQ(q.texture, texture);
        EXPECT_GE(q.rect.x, 100 - 1e-3);
        EXPECT_LE(q.rect.x + q.rect.width, 150 + 1e-3);
        // Texture coordinates follow the position inside the sprite's cell.
        EXPECT_NEAR(q.uv.x, 0.5f + (q.rect.x - 100) / 100 * 0.5f, 1e-4);
        EXPECT_NEAR(q.uv.y, (q.rect.y - 200) / 100, 1e-4);
    }
    EXPECT_GT(quads, 1u);
    EXPECT_NEAR(area, 5000, 1);

    // A bar is one quad with the texture cropped alike.
    Canvas2D::Clear();
    Canvas2D::SetRecording(true);
    image->fillMethod = Image::FillMethod::Horizontal;
    image->fillAmount = 0.25f;
    Canvas::DrawAll();
    ASSERT_EQ(Canvas2D::commands().size(), 1u);
    const QuadDraw& bar = Canvas2D::commands()[0].quad;
    EXPECT_EQ(bar.rect, (Rect{100, 200, 25, 100}));
    EXPECT_NEAR(bar.uv.x, 0.5f, 1e-6);
    // The sprite spans 0.5 of the texture's width, and a quarter of that is 0.125.
    EXPECT_NEAR(bar.uv.width, 0.125f, 1e-6);
    Canvas2D::Clear();
}
