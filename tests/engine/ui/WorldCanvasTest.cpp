// World-space canvases: their widgets become one mesh in canvas units around the pivot, masks clip there
// too, radial fills go as one polygon, they leave the screen list alone, and they face the camera when asked.
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIDrawList.h"
#include "engine/ui/WorldCanvasMesh.h"
#include "tests/support/UIFixture.h"

using namespace engine;

namespace {

struct Box {
    Vector2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
};

// The extent of one sub-mesh's triangles.
Box BoxOf(const Mesh& m, int submesh) {
    Box b;
    for (uint32_t i : m.GetTriangles(submesh)) {
        b.lo = glm::min(b.lo, Vector2(m.vertices()[i]));
        b.hi = glm::max(b.hi, Vector2(m.vertices()[i]));
    }
    return b;
}

class WorldCanvasTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        Entity* e = Entity::Create("Sign");
        e->transform().SetPosition({0, 2, 0});
        e->transform().localScale = Vector3(0.01f);
        auto* rt = e->AddComponent<RectTransform>();
        rt->sizeDelta = {200, 100};
        canvas = e->AddComponent<Canvas>();
        canvas->renderMode = CanvasRenderMode::WorldSpace;
    }
    Canvas* canvas = nullptr;
};

}  // namespace

TEST_F(WorldCanvasTest, WidgetsBecomeOneMeshAroundThePivotWithMasksApplied) {
    Entity* back = MakeWidget("Back", &canvas->entity(), {0, 0, 200, 100});  // fills the canvas
    back->GetComponent<Image>()->color = {0, 0, 0, 1};
    Entity* window = MakeWidget("Window", &canvas->entity(), {150, 0, 50, 50}, false);
    window->AddComponent<RectMask2D>();
    MakeWidget("Wide", window, {0, 0, 120, 200});  // sticks out of its mask on two sides
    Entity* hidden = MakeWidget("Hidden", &canvas->entity(), {0, 0, 10, 10});
    hidden->SetActive(false);

    const WorldCanvasMesh& m = canvas->BuildWorldMesh();
    ASSERT_EQ(m.batches.size(), 1u);  // one texture, one material: one run
    ASSERT_EQ(m.mesh->vertexCount(), 8u);
    EXPECT_TRUE(m.mesh->IsValid());
    Box all = BoxOf(*m.mesh, 0);
    EXPECT_EQ(all.lo, Vector2(-100, -50));  // the pivot (the middle) is at the entity
    EXPECT_EQ(all.hi, Vector2(100, 50));
    // The wide widget is cut to its mask's window: the last quad.
    Box wide{glm::min(Vector2(m.mesh->vertices()[4]), Vector2(m.mesh->vertices()[6])),
             glm::max(Vector2(m.mesh->vertices()[4]), Vector2(m.mesh->vertices()[6]))};
    EXPECT_EQ(wide.lo, Vector2(50, -50));
    EXPECT_EQ(wide.hi, Vector2(100, 0));
    EXPECT_EQ(m.mesh->colors()[0], (Color{0, 0, 0, 1}));

    // A screen canvas does not see the world one's widgets (the pointer finds them through the cameras).
    EXPECT_TRUE(UIDrawList::Build().items.empty());
    EXPECT_TRUE(Canvas::RootCanvases().empty());
}

TEST_F(WorldCanvasTest, FillsAndTextsAddTheirOwnRuns) {
    auto* ring = MakeWidget("Ring", &canvas->entity(), {0, 0, 100, 100})->GetComponent<Image>();
    ring->type = Image::Type::Filled;
    ring->fillMethod = FillMethod::Horizontal;
    ring->fillAmount = 0.25f;
    Entity* label = MakeWidget("Label", &canvas->entity(), {100, 0, 100, 100}, false);
    auto* text = label->AddComponent<Text>();
    text->text = "7";
    text->fontSize = 60;

    const WorldCanvasMesh& m = canvas->BuildWorldMesh();
    ASSERT_EQ(m.batches.size(), 2u);  // the plain image, then the glyph page
    Box bar = BoxOf(*m.mesh, 0);
    EXPECT_EQ(bar.lo, Vector2(-100, -50));
    EXPECT_EQ(bar.hi, Vector2(-75, 50));  // a quarter of its 100 units
    Box glyph = BoxOf(*m.mesh, 1);
    EXPECT_GT(glyph.lo.x, 0);  // within the label's half
    EXPECT_LT(glyph.hi.x, 100);
    EXPECT_NE(m.batches[1].texture, nullptr);

    // Unchanged next frame: the same runs, no growth.
    Frames(1);
    size_t vertices = canvas->BuildWorldMesh().mesh->vertexCount();
    Frames(1);
    EXPECT_EQ(canvas->BuildWorldMesh().mesh->vertexCount(), vertices);
}

TEST_F(WorldCanvasTest, ARadialFillIsOneFanOfTheSweptPolygon) {
    auto* ring = MakeWidget("Ring", &canvas->entity(), {0, 0, 100, 100})->GetComponent<Image>();
    ring->type = Image::Type::Filled;
    ring->fillMethod = FillMethod::Radial360;
    ring->fillOrigin = 2;  // from the top, clockwise
    struct Case {
        float amount;
        float
            area;  // of the 100 x 100 widget: the sweep is by angle, so 0.6 is half plus 36 degrees past the
                   // bottom, a triangle of 50 x 50 tan 36 / 2
    };
    for (const Case& c :
         {Case{0.25f, 2500}, Case{0.5f, 5000}, Case{0.6f, 5000 + 25 * 50 * 0.72654f}, Case{1, 10000}}) {
        SCOPED_TRACE(c.amount);
        ring->fillAmount = c.amount;
        Frames(1);
        const WorldCanvasMesh& m = canvas->BuildWorldMesh();
        const FillShape shape = ring->Shape();
        ASSERT_EQ(m.batches.size(), 1u);
        const auto& v = m.mesh->vertices();
        const auto& t = m.mesh->GetTriangles(0);
        // The shape's corners, not columns: one vertex per corner, one triangle fewer than corners.
        ASSERT_EQ(v.size(), static_cast<size_t>(shape.count));
        ASSERT_EQ(t.size(), static_cast<size_t>(shape.triangleCount()) * 3);
        for (int i = 0; i < shape.count; ++i)  // the widget spans -100..0 by -50..50 around the pivot
            EXPECT_EQ(Vector2(v[i]), Vector2(-100 + shape.points[i].x * 100, -50 + shape.points[i].y * 100));
        float area = 0;
        for (size_t i = 0; i + 2 < t.size(); i += 3) {
            Vector3 e1 = v[t[i + 1]] - v[t[i]], e2 = v[t[i + 2]] - v[t[i]];
            float z = e1.x * e2.y - e1.y * e2.x;
            EXPECT_LT(z, 0);  // clockwise as seen from -z, as every canvas quad is
            area += -z / 2;
        }
        EXPECT_NEAR(area, c.area, 1);
    }
}

TEST_F(WorldCanvasTest, TheCanvasIsDrawnWhereItsEntityIsOrFacingTheCamera) {
    MakeWidget("Back", &canvas->entity(), {0, 0, 200, 100});
    Entity* camEntity = Entity::Create("Camera");
    camEntity->transform().SetPosition({0, 6, -6});
    camEntity->transform().LookAt({0, 2, 0});
    auto* cam = camEntity->AddComponent<Camera>();
    DrawList out;
    canvas->CollectWorld(*cam, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(out[0].material->transparent());
    Vector3 corner = Vector3(out[0].model * Vector4(100, 50, 0, 1));
    EXPECT_NEAR(corner.x, 1, 1e-5f);
    EXPECT_NEAR(corner.y, 2.5f, 1e-5f);
    canvas->faceCamera = true;
    out.clear();
    canvas->CollectWorld(*cam, out);
    Vector3 facing = glm::normalize(Vector3(out[0].model * Vector4(0, 0, -1, 0)));
    EXPECT_NEAR(glm::dot(facing, -camEntity->transform().forward()), 1, 1e-4f);
}
