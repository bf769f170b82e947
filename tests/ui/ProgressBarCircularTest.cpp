/*
 * Checks the circular progress bar by the part of the ring that it really shows, as well as by its
 * fields. SetUp instantiates the template into a new scene and keeps its component; the tests then
 * call SetProgress or SetColor and read back mask angles, sprite colours and the half bar's active
 * flag. ExpectSweep walks round the ring and compares Covered, which tests points against the
 * shapes of the shown sprites, with the arc that InSweep expects. The ring keeps state between
 * calls, so the order of SetProgress calls in a test matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Entity.h"
#include "engine/core/Prefabs.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "tests/support/EngineFixture.h"
#include "ui/ProgressBarCircular.h"

namespace {

using engine::Color;
using engine::Entity;
using engine::SpriteRenderer;
using engine::Vector2;
using engine::Vector3;

// The 1e-3 tolerance of the colour checks is finer than one 8-bit step, 1/255 or about 0.004, so a
// channel that is off by one step fails.
const Color kProgress = {0xf2 / 255.0f, 0xa9 / 255.0f, 0x3b / 255.0f, 1};
const Color kFull = {0x6a / 255.0f, 0xd1 / 255.0f, 0x6a / 255.0f, 1};

class ProgressBarCircularTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::World::Get().scenes().CreateScene("Level");
        Entity* original = engine::Prefabs::Load("Prefabs/UI/ProgressBarCircular");
        ASSERT_NE(original, nullptr);
        ring = Entity::Instantiate(*original)->GetComponent<ProgressBarCircular>();
        ASSERT_NE(ring, nullptr);
        // A failed ASSERT in SetUp makes gtest skip the test body, so the tests use the ring and
        // its parts without null checks.
        ASSERT_TRUE(ring->MaskLower && ring->MaskUpper && ring->halfFullBar);
        ASSERT_EQ(ring->progressSR.size(), 3u);
    }

    static float ZAngle(const engine::Ref<Entity>& e) { return e->transform().localEulerAngles().z; }

    // Even-odd rule: a ray from p towards +x is inside after an odd number of edge crossings. The
    // first condition takes only edges whose ends lie on different sides of p.y, so the division
    // never meets a horizontal edge. For an empty polygon j wraps round, but the loop doesn't run
    // and the result is false.
    static bool InPolygon(const std::vector<Vector2>& poly, Vector2 p) {
        bool inside = false;
        for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
            if ((poly[i].y > p.y) != (poly[j].y > p.y) &&
                p.x < (poly[j].x - poly[i].x) * (p.y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
                inside = !inside;
        }
        return inside;
    }

    // Whether the ring shows its colour at this angle (degrees counter-clockwise from its right, in the
    // ring's plane): some shown sprite, turned with its entity, covers the point on the ring's band.
    bool Covered(float degrees) const {
        for (const engine::Ref<SpriteRenderer>& sprite : ring->progressSR) {
            if (!sprite->entity().activeInHierarchy()) continue;
            std::vector<Vector2> shape = sprite->Shape().ToVector();
            if (shape.size() < 3) continue;
            // The ring's point in the sprite's own plane: undo the sprite entity's turn.
            float a = glm::radians(degrees);
            // The point is taken about the ring's centre, while the shapes have their centre at
            // (0.5, 0.5), hence the shift below. An unturned sprite is asked about (0.05, 0.5) for
            // 180 degrees.
            Vector3 world{0.45f * std::cos(a), 0.45f * std::sin(a), 0};
            Vector3 local = glm::inverse(sprite->transform().localRotation) * world;
            if (InPolygon(shape, {local.x + 0.5f, local.y + 0.5f})) return true;
        }
        return false;
    }
    // The sweep starts on the left and runs through the bottom: [180, 180 + 360 p].
    static bool InSweep(float degrees, float p) { return degrees >= 180 && degrees <= 180 + 360 * p; }

    void ExpectSweep(float p) const {
        // Starting at 183 stays clear of the fixed edge at 180, and angles above 360 simply wrap
        // in cos and sin. For p 0.25 the leading edge is at 270: 267 must be covered, 271 is
        // skipped and 275 must be bare.
        for (float d = 183; d < 180 + 360 - 2; d += 4) {
            if (std::fabs(d - (180 + 360 * p)) < 3) continue;  // the leading edge itself
            EXPECT_EQ(Covered(d), InSweep(d, p)) << "at " << d << " degrees for p " << p;
        }
    }

    ProgressBarCircular* ring = nullptr;
};

// p is the input and shownAs what must be seen; they differ where the input is clamped, as for
// 1.2, -0.3 and NaN.
struct RingCase {
    float p;
    bool half;      // halfFullBar shown
    bool full;      // fullColor
    float shownAs;  // the fraction the sweep shows
};

TEST_F(ProgressBarCircularTest, FillFromValues) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<RingCase> cases = {
        {0, false, false, 0},      {0.1f, false, false, 0.1f},  {0.25f, false, false, 0.25f},
        {0.5f, true, false, 0.5f}, {0.75f, true, false, 0.75f}, {0.99f, true, false, 0.99f},
        {1, true, true, 1},        {1.2f, true, true, 1},       {-0.3f, false, false, 0},
        {nan, false, false, 0},
    };
    for (const RingCase& c : cases) {
        SCOPED_TRACE("p = " + std::to_string(c.p));
        // Back to the rest state first: below the half the upper mask keeps its angle, so a case
        // would otherwise inherit the one before it.
        ring->SetProgress(0);
        ring->SetProgress(c.p);
        EXPECT_EQ(ring->halfFullBar->activeSelf(), c.half);
        Color expected = c.full ? kFull : kProgress;
        for (auto& sprite : ring->progressSR) {
            EXPECT_NEAR(sprite->color.r, expected.r, 1e-3);
            EXPECT_NEAR(sprite->color.g, expected.g, 1e-3);
        }
        ExpectSweep(c.shownAs);
    }
}

TEST_F(ProgressBarCircularTest, MasksTurnToTheirAnglesAndZeroRestoresThem) {
    EXPECT_NEAR(ZAngle(ring->MaskLower), 180, 1e-3) << "the template's rest angle";
    ring->SetProgress(0.25f);
    // 0.25 * 360 + 180 = 270: the lower mask turns on from its rest angle of 180.
    EXPECT_NEAR(ZAngle(ring->MaskLower), 270, 1e-2);
    EXPECT_NEAR(ZAngle(ring->MaskUpper), 0, 1e-2) << "below the half the upper mask stays";
    EXPECT_FALSE(ring->halfFullBar->activeSelf());

    ring->SetProgress(0.75f);
    EXPECT_NEAR(ZAngle(ring->MaskLower), std::fmod(0.75f * 360 + 180, 360.0f), 1e-2);
    // The upper mask turns only for the part past the half: (0.75 - 0.5) * 360 = 90.
    EXPECT_NEAR(ZAngle(ring->MaskUpper), 90, 1e-2);
    EXPECT_TRUE(ring->halfFullBar->activeSelf());

    // Held to 1, the lower mask comes full circle (360 + 180 = 540, which is 180 again) and the
    // upper one makes its whole half turn.
    ring->SetProgress(1.2f);
    EXPECT_NEAR(ZAngle(ring->MaskLower), 180, 1e-2);
    EXPECT_NEAR(ZAngle(ring->MaskUpper), 180, 1e-2);
    EXPECT_NEAR(ring->progressSR[0]->color.g, kFull.g, 1e-3);

    ring->SetProgress(0.3f);
    EXPECT_NEAR(ZAngle(ring->MaskUpper), 180, 1e-2) << "between 0 and 0.5 the upper mask keeps its angle";

    ring->SetProgress(0);
    // Compared exactly, without a tolerance: zero must bring back the stored rotations themselves,
    // not angles worked out again.
    EXPECT_TRUE(ring->MaskLower->transform().localRotation == ring->defaultLowerRotation);
    EXPECT_TRUE(ring->MaskUpper->transform().localRotation == ring->defaultUpperRotation);
    EXPECT_NEAR(ring->progressSR[0]->color.g, kProgress.g, 1e-3);
    EXPECT_FALSE(ring->halfFullBar->activeSelf());
}

TEST_F(ProgressBarCircularTest, SetColorRecoloursEverySpriteOfTheRing) {
    ring->SetColor(Color{0.1f, 0.2f, 0.3f, 1});
    for (auto& sprite : ring->progressSR) EXPECT_FLOAT_EQ(sprite->color.b, 0.3f);
    // The background sprite isn't part of progressSR and must keep its own colour.
    EXPECT_NE(ring->entity().Find("Back")->GetComponent<SpriteRenderer>()->color.b, 0.3f);
}

}  // namespace
