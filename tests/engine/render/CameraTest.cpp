// Camera geometry without drawing: screen/world conversions, rays and viewport rectangles (headless screen of
// 540 x 1170).
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Entity.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

// The base setup runs before the scene is created, so the cameras that Make() builds in the tests
// below have a scene to live in.
class CameraMath : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        World::Get().scenes().CreateScene("Cameras");
    }
    // Gives back a raw pointer to a component that belongs to its entity, so it dangles once that
    // entity is destroyed. The rect is in fractions of the target, with the whole target as
    // default; fields not set here, such as the clip planes, keep the component's own defaults.
    static Camera* Make(Vector3 position, Vector3 euler, bool ortho, Rect rect = {0, 0, 1, 1}) {
        Entity* e = Entity::Create("Camera");
        e->transform().SetPosition(position);
        e->transform().SetEulerAngles(euler);
        auto* c = e->AddComponent<Camera>();
        c->orthographic = ortho;
        c->rect = rect;
        return c;
    }
};

void ExpectNear(Vector3 a, Vector3 b, float tol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// Removes from the offset its part along the ray and measures what is left. This needs a unit
// direction: from the origin along +z, the point (3, 4, 10) leaves (3, 4, 0), a distance of 5. The
// ray counts as an endless line here, so a point behind the origin can also give 0.
float DistanceToRay(const Ray& r, Vector3 p) {
    Vector3 d = p - r.origin;
    return glm::length(d - r.direction * glm::dot(d, r.direction));
}

}  // namespace

TEST_F(CameraMath, ScreenWorldRoundTripsAndRaysPassThroughThePoint) {
    struct Case {
        const char* name;
        bool ortho;
        Vector3 position, euler;
        Rect rect;
        bool toTexture;
    };
    const Case cases[] = {
        {"perspective, full window", false, {0, 0, -10}, {0, 0, 0}, {0, 0, 1, 1}, false},
        {"perspective, tilted, right half", false, {3, 8, -6}, {40, -20, 0}, {0.5f, 0, 0.5f, 1}, false},
        {"perspective, rolled, inset", false, {-2, 1, 4}, {10, 160, 25}, {0.1f, 0.2f, 0.6f, 0.5f}, false},
        {"orthographic, top down", true, {0, 12, 0}, {90, 0, 0}, {0, 0, 1, 1}, false},
        {"orthographic, bottom band", true, {5, 2, -3}, {15, 30, 0}, {0, 0, 1, 0.3f}, false},
        {"orthographic, into a texture", true, {0, 0, -5}, {0, 0, 0}, {0, 0, 1, 1}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Camera* cam = Make(c.position, c.euler, c.ortho, c.rect);
        // The target is set before pixelRect() is read, so the sample points are spread over the
        // rectangle the camera reports with the texture in place.
        if (c.toTexture) cam->targetTexture = std::make_shared<RenderTexture>(256, 128);
        Rect px = cam->pixelRect();
        Vector3 forward = cam->transform().forward();
        // Fractions of the pixel rectangle, chosen without mirror symmetry so that a flipped axis
        // would show up. With the right half of the window, fx = 0.1 lands at x = 270 + 27 = 297.
        for (float fx : {0.1f, 0.5f, 0.93f})
            for (float fy : {0.05f, 0.5f, 0.8f})
                for (float depth : {1.0f, 7.5f, 40.0f}) {
                    Vector3 screen{px.x + fx * px.width, px.y + fy * px.height, depth};
                    Vector3 world = cam->ScreenToWorldPoint(screen);
                    // Depth is the distance along the camera's forward.
                    EXPECT_NEAR(glm::dot(world - c.position, forward), depth, 1e-3f * depth);
                    // The tolerance grows with depth, from 0.002 at depth 1 to 0.08 at depth 40,
                    // and it covers the two pixel coordinates as well as the returned depth.
                    ExpectNear(cam->WorldToScreenPoint(world), screen, 2e-3f * std::max(1.0f, depth));
                    Ray ray = cam->ScreenPointToRay(screen);
                    EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
                    EXPECT_LT(DistanceToRay(ray, world), 1e-3f * depth);
                    // DistanceToRay() cannot tell front from back, so this checks that the point
                    // lies ahead of the ray's start.
                    EXPECT_GT(glm::dot(world - ray.origin, ray.direction), 0.0f);
                    // Rays start on the near plane, not at the camera's position. The smallest
                    // depth sampled, 1, therefore has to lie beyond the near plane for the check
                    // above to hold.
                    EXPECT_NEAR(glm::dot(ray.origin - c.position, forward), cam->nearClipPlane, 1e-3f);
                }
        Entity::DestroyImmediate(&cam->entity());
    }
}

TEST_F(CameraMath, ScreenPointsMeetThePlaneInFrontAtTheRightPlace) {
    // The drag input's case: a camera on -z looking +z, asked at the depth of the plane z = 0.
    Camera* persp = Make({0, 0, -10}, {0, 0, 0}, false);
    // The middle of the top edge of the 540 x 1170 window. The expected height relies on a default
    // vertical field of view of 60 degrees: half of it gives 10 * tan(30°), about 5.77.
    Vector3 topCentre = persp->ScreenToWorldPoint({270, 1170, 10});
    ExpectNear(topCentre, {0, 10 * std::tan(glm::radians(30.0f)), 0}, 1e-3f);
    // The right edge at mid height: the half height of 5.77 times the aspect 540 / 1170 gives
    // about 2.66.
    Vector3 right = persp->ScreenToWorldPoint({540, 585, 10});
    EXPECT_NEAR(right.x, 10 * std::tan(glm::radians(30.0f)) * 540.0f / 1170.0f, 1e-3f);
    EXPECT_NEAR(right.z, 0, 1e-4f);
    // Orthographic: half the height is the size, whatever the depth.
    Camera* ortho = Make({0, 0, -10}, {0, 0, 0}, true);
    // A size of 6 puts the bottom edge at -6 and the left edge at -6 * 540 / 1170, about -2.77.
    ortho->orthographicSize = 6;
    for (float depth : {0.5f, 10.0f, 90.0f}) {
        Vector3 corner = ortho->ScreenToWorldPoint({0, 0, depth});
        EXPECT_NEAR(corner.y, -6, 1e-3f);
        EXPECT_NEAR(corner.x, -6 * 540.0f / 1170.0f, 1e-3f);
    }
    // A point behind the camera reports a negative distance.
    EXPECT_LT(persp->WorldToScreenPoint({0, 0, -20}).z, 0);
}

TEST_F(CameraMath, ViewportRectIsNormalisedClampedAndSetsTheAspect) {
    struct Case {
        Rect rect;
        Rect pixels;
    };
    // Clamping cuts the edges and does not shift the rectangle. In the fourth case x runs from
    // -0.5 to 0.5 and keeps 0 to 0.5, 270 pixels; y runs from 0.25 to 2.25 and keeps 0.25 to 1,
    // which is 877.5 pixels.
    const Case cases[] = {
        {{0, 0, 1, 1}, {0, 0, 540, 1170}},
        {{0.5f, 0, 0.5f, 1}, {270, 0, 270, 1170}},
        {{0.25f, 0.5f, 0.5f, 0.25f}, {135, 585, 270, 292.5f}},
        {{-0.5f, 0.25f, 1, 2}, {0, 292.5f, 270, 877.5f}},  // clamped to the window
        {{1.2f, 0, 0.5f, 1}, {540, 0, 0, 1170}},           // off the window: nothing left
    };
    Camera* cam = Make({0, 0, 0}, {0, 0, 0}, false);
    for (const Case& c : cases) {
        cam->rect = c.rect;
        Rect p = cam->pixelRect();
        EXPECT_NEAR(p.x, c.pixels.x, 1e-3f);
        EXPECT_NEAR(p.y, c.pixels.y, 1e-3f);
        EXPECT_NEAR(p.width, c.pixels.width, 1e-3f);
        EXPECT_NEAR(p.height, c.pixels.height, 1e-3f);
        // The rectangle off the window has zero width, so its aspect is not compared.
        if (p.width > 0) {
            EXPECT_NEAR(cam->aspect(), p.width / p.height, 1e-5f);
        }
    }
}

TEST_F(CameraMath, MainIsTheFirstEnabledCameraTaggedMainCamera) {
    Camera* other = Make({0, 0, 0}, {0, 0, 0}, false);
    // Being the sole camera is not enough: without the tag there is no main camera.
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* tagged = Make({0, 0, 0}, {0, 0, 0}, false);
    tagged->entity().tag = "MainCamera";
    Camera* second = Make({0, 0, 0}, {0, 0, 0}, false);
    second->entity().tag = "MainCamera";
    EXPECT_EQ(Camera::main(), tagged);
    tagged->SetEnabled(false);
    EXPECT_EQ(Camera::main(), second);
    // Deactivating the entity takes its camera out just as disabling the component did for the
    // first one.
    second->entity().SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    // Drawing order: by depth, then by when they were enabled.
    other->depth = 3;
    tagged->SetEnabled(true);
    // The re-enabled camera was enabled last yet comes first, because its depth is below 3. The
    // second tagged camera is left out, as its entity is still inactive.
    EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{tagged, other}));
}
