/*
 * Runs small scenes through the 2D physics world and checks what bodies, triggers, rays and the
 * layer matrix report. A test builds its entities, mostly with the fixture's Box and Floor,
 * advances time with Steps, and then compares positions, query results or the events kept by a
 * Recorder. Colliders without a Rigidbody2D are the unmoving parts. The expected distances rest on
 * a step of 0.02 s, so 50 steps are one second. The last test builds the same scene twice and
 * demands identical numbers.
 */
#include <gtest/gtest.h>

#include <functional>

#include "PhysicsFixture.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"

using namespace engine;

namespace {

class Physics2DTest : public PhysicsTest {
protected:
    // Looked up while the fixture is being constructed, which GoogleTest does before it calls
    // SetUp.
    int ground = Physics::NameToLayer("Ground");

    Entity* Box(const char* name, Vector3 position, Vector2 size, bool dynamic, int layer = 0) {
        Entity* e = Entity::Create(name);
        e->layer = layer;
        e->transform().SetPosition(position);
        if (dynamic) e->AddComponent<Rigidbody2D>();
        e->AddComponent<BoxCollider2D>()->size = size;
        return e;
    }
    // The centre is half a unit down and the height is 1, so the surface lies at y = 0 and a
    // resting body's centre is at half its own height.
    Entity* Floor() { return Box("Floor", {0, -0.5f, 0}, {20, 1}, false, ground); }
};

// The level's way of freeing a body: the support goes, or the body is thrown off it. Either way the body
// hears one begin and one end, each naming the support and its layer.
struct Parting {
    const char* name;
    std::function<void(Entity* body, Entity* floor)> part;
    bool falls;  // the sleeping body notices that its support went
    friend void PrintTo(const Parting& p, std::ostream* os) { *os << p.name; }
};

class ContactBeginEnd : public Physics2DTest, public ::testing::WithParamInterface<Parting> {};

TEST_P(ContactBeginEnd, ReportTheOtherBodysLayerOnce) {
    Entity* floor = Floor();
    Entity* zombie = Box("Zombie", {0, 2, 0}, {0.5f, 1}, true);
    auto* rec = zombie->AddComponent<Recorder>();
    // The box falls 1.5 units, which takes a little over half a second, and the rest of the 1.6 s
    // lets it settle and fall asleep.
    Steps(80);
    ASSERT_TRUE(zombie->GetComponent<Rigidbody2D>()->IsSleeping());
    ASSERT_EQ(rec->events, Events{"enter2D Floor"});
    EXPECT_EQ(rec->lastEnter2D.layer(), ground);
    // The floor has no body, so the contact names none, and its layer has to come from the entity
    // instead.
    EXPECT_EQ(rec->lastEnter2D.rigidbody, nullptr);
    ASSERT_FALSE(rec->lastEnter2D.contacts.empty());
    // The normal points out of the floor towards the body that hears the event.
    EXPECT_GT(rec->lastEnter2D.contacts[0].normal.y, 0.9f);
    EXPECT_NEAR(zombie->transform().position().y, 0.5f, 0.02f);
    GetParam().part(zombie, floor);
    Steps(30);
    EXPECT_EQ(rec->events, (Events{"enter2D Floor", "exit2D Floor"}));
    // The layer must be known even when the floor was destroyed and can no longer be asked.
    EXPECT_EQ(rec->exitLayer2D, ground);
    if (GetParam().falls) {
        EXPECT_LT(zombie->transform().position().y, 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Physics2D, ContactBeginEnd,
    ::testing::Values(Parting{"FloorColliderDisabled",
                              [](Entity*, Entity* f) { f->GetComponent<BoxCollider2D>()->SetEnabled(false); },
                              true},
                      Parting{"FloorDestroyed", [](Entity*, Entity* f) { Entity::Destroy(f); }, true},
                      Parting{"FloorMovedAway",
                              [](Entity*, Entity* f) {
                                  f->transform().SetPosition({0, -5, 0});
                              },
                              true},
                      Parting{"BodyThrownUp",
                              [](Entity* b, Entity*) {
                                  // After 0.6 s the body is about 8 * 0.6 - 1.8 = 3 units higher
                                  // and still in the air, so it can't land and add a second enter.
                                  b->GetComponent<Rigidbody2D>()->SetVelocity({0, 8});
                              },
                              false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Physics2DTest, TriggerEntersAndExitsOnceWithoutStoppingTheBody) {
    Entity* zone = Box("Zone", {0, 0, 0}, {1, 3}, false);
    zone->GetComponent<BoxCollider2D>()->isTrigger = true;
    auto* zoneRec = zone->AddComponent<Recorder>();
    Entity* ball = Entity::Create("Ball");
    ball->transform().SetPosition({-3, 0, 0});
    ball->AddComponent<CircleCollider2D>()->radius = 0.25f;
    auto* rb = ball->AddComponent<Rigidbody2D>();
    rb->gravityScale = 0;
    rb->SetVelocity({5, 0});
    // In 1.2 s the ball goes from -3 to 3. The zone covers x from -0.5 to 0.5, so the ball is well
    // out on the far side.
    Steps(60);
    EXPECT_EQ(zoneRec->events, (Events{"trigger-enter2D Ball", "trigger-exit2D Ball"}));
    // The full distance at constant speed shows that the trigger didn't slow the ball.
    EXPECT_NEAR(ball->transform().position().x, -3 + 5 * 1.2f, 1e-3f);
}

TEST_F(Physics2DTest, LayerMatrixFiltersContacts) {
    int bullet = Physics::NameToLayer("Bullet");
    Floor();
    Physics2D::IgnoreLayerCollision(bullet, ground);
    Entity* through = Box("Through", {-2, 2, 0}, {0.5f, 0.5f}, true, bullet);
    // Falls beside the other box but on layer 0, which shows that the floor is still solid for
    // layers that weren't ignored.
    Entity* lands = Box("Lands", {2, 2, 0}, {0.5f, 0.5f}, true);
    auto* rec = through->AddComponent<Recorder>();
    Steps(60);
    EXPECT_LT(through->transform().position().y, -1.0f);
    EXPECT_TRUE(rec->events.empty());
    EXPECT_NEAR(lands->transform().position().y, 0.25f, 0.02f);
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(bullet, ground));  // the 3D matrix is separate
}

TEST_F(Physics2DTest, PausedSimulationFreezesBodiesUntilResumed) {
    Entity* box = Box("Box", {0, 5, 0}, {1, 1}, true);
    Steps(10);
    Vector3 p = box->transform().position();
    Vector2 v = box->GetComponent<Rigidbody2D>()->velocity();
    Physics2D::autoSimulation = false;
    Steps(50);
    // Compared exactly, since a paused world shouldn't move the body at all. Keeping the velocity
    // as well lets the fall carry on when the simulation resumes.
    EXPECT_EQ(box->transform().position(), p);
    EXPECT_EQ(box->GetComponent<Rigidbody2D>()->velocity(), v);
    Physics2D::autoSimulation = true;
    Steps(10);
    EXPECT_LT(box->transform().position().y, p.y);
}

TEST_F(Physics2DTest, RayFromTheScreenPicksTheNearestColliderAlongIt) {
    Entity* back = Box("Back", {0, 0, 5}, {2, 2}, false);
    Entity* pin = Box("Pin", {0.5f, 0, 1}, {1, 0.2f}, false);
    // The ray runs along z at x = 0.5, y = 0, where both boxes lie. Pin at z = 1 is 11 away and
    // Back at z = 5 is 15 away, so depth decides the order although the 2D world itself is flat.
    // No step has run yet, so queries must also see colliders that were just added.
    Ray ray({0.5f, 0, -10}, {0, 0, 1});
    RaycastHit2D hit = Physics2D::GetRayIntersection(ray);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.entity, pin);
    EXPECT_NEAR(hit.distance, 11, 1e-4f);
    auto all = Physics2D::GetRayIntersectionAll(ray);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].entity, back);
    // At y = 0.5 the ray misses Pin, whose top is at 0.1, and would hit Back, but Back is on layer
    // 0 and the mask leaves it out.
    EXPECT_FALSE(
        Physics2D::GetRayIntersection(Ray({0.5f, 0.5f, -10}, {0, 0, 1}), 100, 1 << 8));  // mask: Ground only
    EXPECT_EQ(Physics2D::OverlapPoint({-0.8f, 0.8f}), back->GetComponent<Collider2D>());

    // A ray within the plane ignores z: Back's left edge at -1 comes before Pin's at 0.
    RaycastHit2D side = Physics2D::Raycast({-5, 0}, {1, 0});
    ASSERT_TRUE(side);
    EXPECT_EQ(side.entity, back);  // first of the two in the plane along x
    EXPECT_NEAR(side.point.x, -1, 1e-4f);
    EXPECT_NEAR(side.normal.x, -1, 1e-4f);
}

TEST_F(Physics2DTest, ChildAndMirroredCollidersKeepTheirPlaceOnTheBody) {
    Entity* body = Entity::Create("Body");
    body->transform().SetPosition({0, 5, 0});
    body->transform().localRotation = math::Euler({0, 180, 0});  // a character facing the other way
    auto* rb = body->AddComponent<Rigidbody2D>();
    rb->constraints = RigidbodyConstraints2D::FreezeRotation;
    rb->gravityScale = 0;
    // The child has a collider but no body of its own, so its shape must be carried by the
    // parent's body.
    Entity* foot = Entity::Create("Foot", body);
    foot->transform().localPosition = {1, -1, 0};  // mirrored: lands at x = -1 in the world
    foot->AddComponent<BoxCollider2D>()->size = {0.5f, 0.5f};
    Steps(1);
    EXPECT_EQ(Physics2D::OverlapPoint({-1, 4}), foot->GetComponent<Collider2D>());
    // The place where the foot would be if the parent's turn were ignored.
    EXPECT_EQ(Physics2D::OverlapPoint({1, 4}), nullptr);
    rb->SetVelocity({2, 0});
    Steps(50);
    EXPECT_NEAR(body->transform().position().x, 2, 1e-3f);
    // The body moved 2 units in one second and took the foot from -1 to 1, so the point that was
    // empty before is now covered.
    EXPECT_EQ(Physics2D::OverlapPoint({1, 4}), foot->GetComponent<Collider2D>());
    EXPECT_NEAR(foot->transform().position().x, 1, 1e-3f);
}

TEST_F(Physics2DTest, SameInputsGiveTheSameResults) {
    auto run = [&] {
        // Both runs must start from an empty world, or boxes from the first would disturb the
        // second.
        World::Reset();
        World::Get().scenes().CreateScene("Test");
        Floor();
        std::vector<Entity*> boxes;
        for (int i = 0; i < 15; ++i) {
            // Boxes of 0.7 are spaced 0.8 apart in height and shifted sideways by 0 to 0.6, so
            // they fall into an uneven pile with many contacts. For i = 5 the position is (0.2,
            // 5).
            Entity* b = Box("B", {0.2f * (i % 4), 1.0f + 0.8f * i, 0}, {0.7f, 0.7f}, true);
            // Every third box also gets a circle, so some bodies carry two shapes.
            if (i % 3 == 0) b->AddComponent<CircleCollider2D>()->radius = 0.3f;
            boxes.push_back(b);
        }
        Steps(150);
        std::vector<float> out;
        for (Entity* b : boxes) {
            Vector3 p = b->transform().position();
            out.insert(out.end(), {p.x, p.y, b->transform().eulerAngles().z});
        }
        return out;
    };
    auto first = run();
    // Compared without a tolerance: even a difference in the order in which contacts are solved
    // could show up in the last digits.
    EXPECT_EQ(first, run());
}

}  // namespace
