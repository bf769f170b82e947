#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Entity.h"
#include "engine/core/SceneManager.h"
#include "gameplay/MovingObject.h"
#include "gameplay/TurningObject.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

class Movers : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        World::Get().scenes().CreateScene("Level");
    }
    // A path: the mover's entity at points[0], one child per further point.
    MovingObject* Path(std::vector<Vector3> points, bool loop = false, bool wait = false) {
        Entity* e = Entity::Create("Patrol");
        e->SetActive(false);
        e->transform().SetPosition(points[0]);
        for (size_t i = 1; i < points.size(); ++i)
            Entity::Create("P" + std::to_string(i), e)->transform().SetPosition(points[i]);
        auto* m = e->AddComponent<MovingObject>();
        m->isLoop = loop;
        m->isWaitAtTheEnd = wait;
        e->SetActive(true);  // wakes with the settings above
        return m;
    }
};

TEST_F(Movers, APathWithoutChildrenStaysAtItsCreationPosition) {
    MovingObject* m = Path({{2, 0, 3}});
    m->transform().SetPosition({9, 9, 9});  // later moves do not count
    for (int i = 0; i < 5; ++i) EXPECT_EQ(m->GetPosition(0.1f, {0, 0, 0}), (Vector3{2, 0, 3}));
}

TEST_F(Movers, BackAndForthPausesAtEachEndThenHeadsBack) {
    MovingObject* m = Path({{0, 0, 0}, {1, 0, 0}}, false, true);
    const float dt = 0.125f;          // exact in binary, so the ends fall on frames
    const Vector3 owner{-9, -9, -9};  // what the owner passes: the mover hands it back while standing
    Vector3 pos{0, 0, 0};
    std::vector<int> standing;  // frames in a row returning the owner's position
    int run = 0;
    for (int frame = 1; frame <= 30; ++frame) {
        Vector3 next = m->GetPosition(dt, owner);
        if (next == owner) {
            ++run;
            continue;
        }
        if (run) standing.push_back(run);
        run = 0;
        pos = next;
        if (frame == 7) {
            EXPECT_NEAR(pos.x, 0.875f, 1e-6f);
        }
        if (frame == 13) {
            EXPECT_NEAR(pos.x, 0.875f, 1e-6f) << "heads back from the far end";
        }
    }
    // The turning frame plus 0.5 s of pause (four frames), at the far end and again at the start.
    EXPECT_EQ(standing, (std::vector<int>{5, 5}));
    EXPECT_TRUE(m->isForward);
}

TEST_F(Movers, ALoopOfThreeComesBackToTheFirstPointAndGoesOn) {
    MovingObject* m = Path({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}}, true);
    Vector3 pos{0, 0, 0};
    std::vector<int> heading{m->currentIndex};
    for (int frame = 0; frame < 200 && heading.size() < 5; ++frame) {
        pos = m->GetPosition(0.02f, pos);
        if (m->currentIndex != heading.back()) {
            heading.push_back(m->currentIndex);
            if (m->currentIndex == 1) {
                EXPECT_EQ(pos, (Vector3{0, 0, 0}));  // starts the lap again at P0
            }
        }
    }
    EXPECT_EQ(heading, (std::vector<int>{1, 2, 0, 1, 2}));
}

TEST_F(Movers, EverySegmentIsCoveredAtTheSameSpeed) {
    // baseSpeed 1, three points: 2 units per second, on the short segment and on the long one.
    MovingObject* m = Path({{0, 0, 0}, {1, 0, 0}, {1, 0, 3}});
    const float dt = 1.0f / 64;
    Vector3 pos{0, 0, 0};
    float t = 0;
    float reachedP1 = -1, reachedEnd = -1;
    for (int frame = 0; frame < 200 && reachedEnd < 0; ++frame) {
        Vector3 next = m->GetPosition(dt, pos);
        t += dt;
        if (reachedP1 < 0 && next.x >= 1) reachedP1 = t;
        if (std::abs(t - 0.25f) < 1e-4f) {
            EXPECT_NEAR(next.x, 0.5f, 1e-4f);
        }
        if (std::abs(t - 1.25f) < 1e-4f) {
            EXPECT_NEAR(next.z, 1.5f, 1e-3f);
        }
        if (next == pos && frame > 0) reachedEnd = t;
        pos = next;
    }
    EXPECT_NEAR(reachedP1, 0.5f, 1e-4f);
    EXPECT_NEAR(reachedEnd, 2.0f, 2 * dt);
}

TEST_F(Movers, TwoPointsAtOnePlaceStandForGoodWithoutNaN) {
    MovingObject* m = Path({{1, 0, 1}, {1, 0, 1}, {2, 0, 1}});
    Vector3 pos{1, 0, 1};
    for (float dt : {0.0f, 0.1f, 0.1f, 0.0f}) {
        Vector3 next = m->GetPosition(dt, pos);
        EXPECT_EQ(next, pos);
    }
}

// Heading (degrees about y, 0..360) after each completed turn.
std::vector<int> Headings(TurningObject& t, int turns, int* pauseFrames = nullptr) {
    Quaternion rot{1, 0, 0, 0};
    t.SetupNextRotation(rot);
    std::vector<int> out;
    int paused = 0;
    for (int frame = 0; frame < 1000 && static_cast<int>(out.size()) < turns; ++frame) {
        bool wasWaiting = t.isWaiting;
        Quaternion next = t.GetRotation(0.125f, rot);
        if (wasWaiting) {
            EXPECT_EQ(next, rot) << "a pause returns the owner's rotation";
            ++paused;
        }
        rot = next;
        if (t.isWaiting && !wasWaiting) {
            Vector3 f = rot * Vector3{0, 0, 1};
            float yaw = glm::degrees(std::atan2(f.x, f.z));
            out.push_back((static_cast<int>(std::lround(yaw)) + 360) % 360);
        }
    }
    if (pauseFrames) *pauseFrames = paused;
    return out;
}

TEST_F(Movers, TurningRunsItsStepsInACycleOrRetracesThem) {
    struct Case {
        bool pingPong;
        std::vector<int> headings;
    };
    for (const Case& c : {Case{true, {90, 135, 90, 0, 90, 135}}, Case{false, {90, 135, 225, 270, 0, 45}}}) {
        Entity* e = Entity::Create("Guard");
        auto* t = e->AddComponent<TurningObject>();
        t->isPingPong = c.pingPong;
        t->infos = {{90, 0.5f, 0.25f}, {45, 0.5f, 0.25f}};
        int paused = 0;
        EXPECT_EQ(Headings(*t, 6, &paused), c.headings) << (c.pingPong ? "ping-pong" : "cycle");
        // Each pause is 0.5 s: four frames, the last of which sets up the next turn.
        EXPECT_EQ(paused, 5 * 4);
    }
}

TEST_F(Movers, ATurnEasesHalfwayAndStepsWithoutTimeStall) {
    Entity* e = Entity::Create("Guard");
    auto* t = e->AddComponent<TurningObject>();
    t->infos = {{90, 0.5f, 0.25f}};
    Quaternion rot{1, 0, 0, 0};
    t->SetupNextRotation(rot);
    Quaternion half = t->GetRotation(0.125f, rot);
    EXPECT_NEAR(glm::degrees(glm::angle(half)), 45, 1e-3f);

    // No steps: the owner's rotation, always.
    auto* none = Entity::Create("Idle")->AddComponent<TurningObject>();
    none->SetupNextRotation(rot);
    Quaternion turned = glm::angleAxis(1.0f, Vector3{0, 1, 0});
    for (int i = 0; i < 10; ++i) EXPECT_EQ(none->GetRotation(0.1f, turned), turned);

    // A step without a turn time stalls for good.
    auto* stalled = Entity::Create("Stalled")->AddComponent<TurningObject>();
    stalled->infos = {{90, 0.5f, 0}};
    stalled->SetupNextRotation(rot);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(stalled->GetRotation(0.1f, turned), turned);
}

}  // namespace
