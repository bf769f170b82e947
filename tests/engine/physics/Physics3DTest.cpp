/*
 * Drives the 3D physics module through ordinary entities and components: tests place boxes,
 * spheres and capsules, advance the world and compare positions, velocities, contact events and
 * ray hits with values worked out by hand. Time moves through Steps from the base fixture, whose
 * default step of 0.02 s underlies the numbers below. A Recorder added to an entity collects its
 * callbacks as strings in order, so a test can compare the whole sequence and notice a repeated or
 * missing event. Two parameterized suites run one scenario over several movers and several force
 * modes. Tests that simulate more than once from scratch reset the world and create the scene
 * again themselves, since SetUp runs once per test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "PhysicsFixture.h"
#include "engine/core/FileSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Query.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Camera.h"

using namespace engine;

namespace {

// The builders are protected because test bodies derive from this fixture. Floating is public and
// static so that the parameter lambdas, which belong to no fixture, can call it.
class Physics3D : public PhysicsTest {
protected:
    // position is the centre of the box, so its top face lies at y + size.y / 2. Without dynamic
    // the entity gets a collider and no Rigidbody, which makes it static; a caller may still add a
    // body afterwards, as the platform and force tests do.
    Entity* Box(const char* name, Vector3 position, Vector3 size, bool dynamic, int layer = 0) {
        Entity* e = Entity::Create(name);
        e->layer = layer;
        e->transform().SetPosition(position);
        if (dynamic) e->AddComponent<Rigidbody>();
        e->AddComponent<BoxCollider>()->size = size;
        return e;
    }
    // Centred at y = -0.5 and 1 thick, so the top face is at y = 0. A unit box resting on it has
    // its centre at 0.5, the height the landing tests expect.
    Entity* Ground() { return Box("Ground", {0, -0.5f, 0}, {20, 1, 20}, false); }
    // Leaves out the Rigidbody on purpose: the caller decides whether the sphere is static,
    // kinematic or dynamic.
    Entity* Ball(const char* name, Vector3 position, float radius, bool trigger = false) {
        Entity* e = Entity::Create(name);
        e->transform().SetPosition(position);
        auto* s = e->AddComponent<SphereCollider>();
        s->radius = radius;
        s->isTrigger = trigger;
        return e;
    }

public:
    // Adds the Rigidbody itself, so pass an entity that has none yet. With gravity off, the given
    // velocity is the only thing that moves the body until it touches something.
    static Rigidbody* Floating(Entity* e, Vector3 velocity) {
        auto* r = e->AddComponent<Rigidbody>();
        r->useGravity = false;
        r->SetVelocity(velocity);
        return r;
    }
};

TEST_F(Physics3D, BoxFallingOnGroundBeginsExactlyOneContactAndComesToRest) {
    auto* ground = Ground()->AddComponent<Recorder>();
    Entity* box = Box("Box", {0, 3, 0}, {1, 1, 1}, true);
    auto* rec = box->AddComponent<Recorder>();
    // 3 s of simulation. The box's lower face drops 2.5 units, which takes about 0.7 s under a
    // gravity near 9.8, so plenty of time is left for it to settle.
    Steps(150);
    // The full list is compared, so a bounce that ended and restarted the contact would fail here.
    EXPECT_EQ(rec->events, Events{"enter Ground"});
    EXPECT_EQ(ground->events, Events{"enter Box"});
    EXPECT_NEAR(box->transform().position().y, 0.5f, 0.03f);  // resting on the surface, written back
    EXPECT_NEAR(box->transform().position().x, 0.0f, 1e-3f);
    // An assertion and not an expectation, because the next line indexes the first contact.
    ASSERT_FALSE(rec->lastEnter.contacts.empty());
    EXPECT_GT(rec->lastEnter.contacts[0].normal.y, 0.9f);  // from the ground up into the box
    // The sign follows from taking the other side's velocity minus the receiver's: the ground at 0
    // minus a box falling at about -7 gives about +7.
    EXPECT_GT(rec->lastEnter.relativeVelocity.y,
              6.0f);                               // seen from the box, the ground came up at impact speed
    EXPECT_EQ(rec->lastEnter.rigidbody, nullptr);  // the ground is static
    EXPECT_EQ(ground->lastEnter.rigidbody, box->GetComponent<Rigidbody>());
}

TEST_F(Physics3D, CollisionEndsWhenTheBodiesPartAndBeginsAgainOnReturn) {
    Ground();
    // Starts with its lower face exactly on the ground, so the first contact needs no fall.
    Entity* box = Box("Box", {0, 0.5f, 0}, {1, 1, 1}, true);
    auto* rec = box->AddComponent<Recorder>();
    Steps(10);
    // At 6 units per second upward the flight lasts about 2 * 6 / 9.8 = 1.2 s, or some 61 steps;
    // the 100 steps that follow cover both leaving and landing.
    box->GetComponent<Rigidbody>()->SetVelocity({0, 6, 0});
    Steps(100);
    EXPECT_EQ(rec->events, (Events{"enter Ground", "exit Ground", "enter Ground"}));
}

// Each kind of mover crosses a static trigger gate once, left to right.
struct Crossing {
    const char* name;
    // Receives the ball before the first step, when it has a collider but no body.
    std::function<void(Entity*)> setUp;  // makes the ball move
    bool expectEvents;
    // GoogleTest finds this by argument-dependent lookup and prints the case's name in its
    // messages instead of the raw bytes of the struct.
    friend void PrintTo(const Crossing& p, std::ostream* os) { *os << p.name; }
};

class TriggerCrossing : public Physics3D, public ::testing::WithParamInterface<Crossing> {};

TEST_P(TriggerCrossing, EntersAndExitsOnce) {
    Entity* gate = Box("Gate", {0, 0, 0}, {1, 2, 2}, false);
    gate->GetComponent<BoxCollider>()->isTrigger = true;
    auto* gateRec = gate->AddComponent<Recorder>();
    // The gate spans x = -0.5 to 0.5, so a ball of radius 0.25 overlaps it while its centre is
    // between -0.75 and 0.75. Moving 0.1 per step for 60 steps takes it from -3 to 3, well clear
    // on both sides.
    Entity* ball = Ball("Ball", {-3, 0, 0}, 0.25f);
    auto* ballRec = ball->AddComponent<Recorder>();
    GetParam().setUp(ball);
    for (int i = 0; i < 60; ++i) {
        Steps(1);
        // A dynamic body is carried by the simulation; a kinematic or bodiless ball has to be
        // pushed here. The null check must come first, because the static case has no Rigidbody to
        // ask.
        if (!ball->GetComponent<Rigidbody>() || ball->GetComponent<Rigidbody>()->isKinematic)
            ball->transform().Translate({0.1f, 0, 0}, true);  // moved by code, 5 units per second
    }
    // Shows that the ball really crossed, so empty event lists in the static case can't come from
    // a ball that stayed behind.
    EXPECT_GT(ball->transform().position().x, 2.0f);
    if (GetParam().expectEvents) {
        EXPECT_EQ(gateRec->events, (Events{"trigger-enter Ball", "trigger-exit Ball"}));
        EXPECT_EQ(ballRec->events, (Events{"trigger-enter Gate", "trigger-exit Gate"}));
    } else {
        EXPECT_TRUE(gateRec->events.empty());
        EXPECT_TRUE(ballRec->events.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Physics3D, TriggerCrossing,
    ::testing::Values(
        Crossing{"DynamicBody",
                 [](Entity* b) {
                     // 5 units per second over 0.02 s is 0.1 per step, the same pace as the balls
                     // moved by code.
                     Physics3D::Floating(b, {5, 0, 0});
                 },
                 true},
        Crossing{"KinematicBodyMovedByCode",
                 [](Entity* b) { b->AddComponent<Rigidbody>()->isKinematic = true; }, true},
        Crossing{"TriggerOnDynamicBody",
                 [](Entity* b) {
                     // Here both colliders are triggers, and the pair is still expected to report
                     // to both sides.
                     b->GetComponent<SphereCollider>()->isTrigger = true;
                     Physics3D::Floating(b, {5, 0, 0});
                 },
                 true},
        // Two static colliders never meet, as in any engine: a moving trigger needs a body somewhere.
        Crossing{"StaticColliderMovedByCode", [](Entity*) {}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Physics3D, DynamicBodyIsNotSlowedByATrigger) {
    Box("Gate", {0, 0, 0}, {1, 2, 2}, false)->GetComponent<BoxCollider>()->isTrigger = true;
    Entity* ball = Ball("Ball", {-2, 0, 0}, 0.25f);
    auto* body = Floating(ball, {5, 0, 0});
    // 40 steps are 0.8 s: the ball goes from x = -2 to 2, right through the gate that ends at 0.5.
    Steps(40);
    EXPECT_NEAR(body->velocity().x, 5.0f, 1e-4f);
    EXPECT_NEAR(ball->transform().position().x, -2.0f + 5 * 0.8f, 1e-3f);
}

TEST_F(Physics3D, IgnoredLayerPairsPassThroughAndCollideAgainWhenRestored) {
    int bullet = Physics::NameToLayer("Bullet");
    // An unknown name gives -1, which would be useless as a layer in the calls below, so the test
    // stops here.
    ASSERT_GE(bullet, 0);
    Ground();
    Physics::IgnoreLayerCollision(bullet, 0);
    Entity* ghost = Box("Ghost", {-2, 2, 0}, {1, 1, 1}, true, bullet);
    Entity* solid = Box("Solid", {2, 2, 0}, {1, 1, 1}, true);
    auto* ghostRec = ghost->AddComponent<Recorder>();
    // 1.2 s is enough for either outcome: a free fall covers about 7 units, while the solid box
    // needs only 1.5 to land.
    Steps(60);
    // The slab's underside is at y = -1, so a centre below that has passed through the whole
    // ground.
    EXPECT_LT(ghost->transform().position().y, -1.0f);
    EXPECT_TRUE(ghostRec->events.empty());
    EXPECT_NEAR(solid->transform().position().y, 0.5f, 0.03f);

    // Restoring the pair lets a new body of that layer land; so does moving the ghost's entity to layer 0.
    Physics::IgnoreLayerCollision(bullet, 0, false);
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(bullet, 0));
    // Placed at z = 3, away from the solid box at x = 2, so it can only come to rest on the ground
    // itself.
    Entity* late = Box("Late", {0, 2, 3}, {1, 1, 1}, true, bullet);
    Steps(60);
    EXPECT_NEAR(late->transform().position().y, 0.5f, 0.03f);
}

TEST_F(Physics3D, ChangingAnEntityLayerRefiltersItsPairs) {
    int item = Physics::NameToLayer("Item");
    Physics::IgnoreLayerCollision(item, 0);
    Ground();
    Entity* box = Box("Box", {0, 2, 0}, {1, 1, 1}, true, item);
    Steps(15);  // falling through the ground's plane already
    // The body has already been simulated on the ignored layer. It reaches 0.5 only if the pair
    // filter follows the entity's present layer and not the one it had when the body was built.
    box->layer = 0;
    box->transform().SetPosition({0, 3, 0});
    Steps(80);
    EXPECT_NEAR(box->transform().position().y, 0.5f, 0.03f);
}

TEST_F(Physics3D, RaycastFindsNearestColliderOnTheMaskAndSkipsIgnoredOnes) {
    int item = Physics::NameToLayer("Item");
    Box("Near", {0, 0, 2}, {1, 1, 1}, false, item);
    Box("Far", {0, 0, 5}, {1, 1, 1}, false);
    Box("Hidden", {0, 0, 1}, {1, 1, 0.2f}, false, Physics::kIgnoreRaycastLayer);
    Entity* veil = Box("Veil", {0, 0, 0.3f}, {1, 1, 0.1f}, false);
    veil->GetComponent<BoxCollider>()->isTrigger = true;
    // From z = -1 along +z the near faces come in this order: Veil at distance 1.25, Hidden at
    // 1.9, Near at 2.5 and Far at 5.5. The queries below differ in which of these they leave out.
    Ray ray({0, 0, -1}, {0, 0, 1});

    RaycastHit hit;
    // Veil drops out as a trigger and Hidden through its layer, leaving Near: its face at z = 1.5
    // is 2.5 from the origin, and the normal points back towards the ray.
    ASSERT_TRUE(
        Physics::Raycast(ray, hit, 100, Physics::DefaultRaycastLayers, QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.entity->name(), "Near");
    EXPECT_NEAR(hit.distance, 2.5f, 1e-3f);
    EXPECT_NEAR(hit.point.z, 1.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
    ASSERT_TRUE(Physics::Raycast(ray, hit));  // triggers count by default
    EXPECT_EQ(hit.entity->name(), "Veil");
    // The mask holds layer 0 alone, so Near on the Item layer is skipped and Far is the first
    // solid match.
    ASSERT_TRUE(Physics::Raycast(ray, hit, 100, 1 << 0, QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.entity->name(), "Far");
    EXPECT_FALSE(Physics::Raycast(ray, 3.0f, 1 << 0, QueryTriggerInteraction::Ignore));  // too short
    EXPECT_FALSE(Physics::Raycast(Ray({0, 5, -1}, {0, 0, 1})));                          // passes above

    std::vector<std::string> all;
    // AllLayers brings Hidden back in. The expected list also fixes the order of the results,
    // nearest first.
    for (auto& h : Physics::RaycastAll(ray, 100, Physics::AllLayers)) all.push_back(h.entity->name());
    EXPECT_EQ(all, (std::vector<std::string>{"Veil", "Hidden", "Near", "Far"}));
}

TEST_F(Physics3D, RaycastSeesCollidersMovedOrAddedThisFrameAndTheChildItHit) {
    Entity* target = Box("Target", {0, 0, 5}, {1, 1, 1}, false);
    Steps(1);
    // No step runs between this move and the queries, so they must pick up the new transform
    // themselves: the old place has to be empty and the new one occupied.
    target->transform().SetPosition({3, 0, 5});
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast(Ray({0, 0, 0}, {0, 0, 1}), hit));
    ASSERT_TRUE(Physics::Raycast(Ray({3, 0, 0}, {0, 0, 1}), hit));
    EXPECT_EQ(hit.entity, target);

    // A body made of two child colliders: the hit names the child and the body.
    Entity* body = Entity::Create("Body");
    body->transform().SetPosition({-4, 0, 5});
    auto* rb = body->AddComponent<Rigidbody>();
    rb->isKinematic = true;
    // Only the parent has a Rigidbody. With the body at x = -4, the local offsets put the parts at
    // world x = -5 and -3, which is where the two rays are aimed.
    for (float x : {-1.0f, 1.0f}) {
        Entity* part = Entity::Create(x < 0 ? "Left" : "Right", body);
        part->transform().localPosition = {x, 0, 0};
        part->AddComponent<CapsuleCollider>()->radius = 0.3f;
    }
    ASSERT_TRUE(Physics::Raycast(Ray({-3, 0, 0}, {0, 0, 1}), hit));
    EXPECT_EQ(hit.entity->name(), "Right");
    EXPECT_EQ(hit.rigidbody, rb);
    // The capsule's axis is at z = 5 and its radius is 0.3, so the ray meets the surface at 5 -
    // 0.3 = 4.7.
    EXPECT_NEAR(hit.distance, 4.7f, 1e-3f);
    ASSERT_TRUE(Physics::Raycast(Ray({-5, 0, 0}, {0, 0, 1}), hit));
    EXPECT_EQ(hit.entity->name(), "Left");
    // The collider's own Raycast tests that collider alone: the second ray would strike the part
    // at x = -3 but must report nothing for the target.
    ASSERT_TRUE(target->GetComponent<BoxCollider>()->Raycast(Ray({3, 0, 0}, {0, 0, 1}), hit, 10));
    EXPECT_FALSE(target->GetComponent<BoxCollider>()->Raycast(Ray({-3, 0, 0}, {0, 0, 1}), hit, 10));
}

TEST_F(Physics3D, ScreenPointRayFromTheCameraPicksTheColliderUnderIt) {
    Entity* cam = Entity::Create("Camera");
    cam->tag = "MainCamera";
    cam->transform().SetPosition({0, 10, 0});
    // The view points straight down, so +z serves as the up vector; +y would be parallel to the
    // view and leave the roll undefined.
    cam->transform().LookAt({0, 0, 0}, {0, 0, 1});
    auto* camera = cam->AddComponent<Camera>();
    Entity* left = Box("Left", {-2, 0, 0}, {1, 1, 1}, false);
    Entity* right = Box("Right", {2, 0, 0}, {1, 1, 1}, false);
    for (Entity* target : {left, right}) {
        // A round trip: the box's centre is projected to the screen and turned back into a ray.
        // That ray heads for the centre and so enters through the top face, at y = 0.5.
        Vector3 screen = camera->WorldToScreenPoint(target->transform().position());
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(camera->ScreenPointToRay(screen), hit)) << target->name();
        EXPECT_EQ(hit.entity, target);
        EXPECT_NEAR(hit.point.y, 0.5f, 1e-3f);  // the top face
    }
    RaycastHit hit;
    EXPECT_FALSE(
        Physics::Raycast(camera->ScreenPointToRay({1, 1, 0}), hit));  // a corner of the screen: nothing
}

// One step of 0.02 s on a 2 kg body: each mode changes the velocity by its own rule.
struct Push {
    const char* name;
    ForceMode mode;
    float expectedVelocity;
    friend void PrintTo(const Push& p, std::ostream* os) { *os << p.name; }
};

class ForceModes : public Physics3D, public ::testing::WithParamInterface<Push> {};

TEST_P(ForceModes, ChangeVelocityByTheirRule) {
    // Runs once with the force added before the body's first step and once after it, as a force
    // given early must not be lost or counted twice.
    for (bool builtFirst : {false, true}) {
        // Both passes share one test, so the world is emptied and the scene made again by hand.
        World::Reset();
        World::Get().scenes().CreateScene("Test");
        Entity* e = Box("Body", {0, 0, 0}, {1, 1, 1}, false);
        auto* rb = e->AddComponent<Rigidbody>();
        rb->mass = 2;
        rb->useGravity = false;
        if (builtFirst) Steps(1);
        rb->AddForce({10, 0, 0}, GetParam().mode);
        Steps(1);
        EXPECT_NEAR(rb->velocity().x, GetParam().expectedVelocity, 1e-4f)
            << "body built first: " << builtFirst;
        Steps(5);  // a force lasts one step; nothing else acts afterwards
        EXPECT_NEAR(rb->velocity().x, GetParam().expectedVelocity, 1e-4f);
    }
}

// With a push of 10 on 2 kg: Force divides by mass and scales with the step (0.1), Acceleration
// only scales with the step (0.2), Impulse only divides by mass (5), and VelocityChange does
// neither (10).
INSTANTIATE_TEST_SUITE_P(Physics3D, ForceModes,
                         ::testing::Values(Push{"Force", ForceMode::Force, 10.0f / 2 * 0.02f},
                                           Push{"Acceleration", ForceMode::Acceleration, 10.0f * 0.02f},
                                           Push{"Impulse", ForceMode::Impulse, 10.0f / 2},
                                           Push{"VelocityChange", ForceMode::VelocityChange, 10.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Physics3D, ConstraintsAndDragShapeTheMotion) {
    Entity* pinned = Box("Pinned", {0, 5, 0}, {1, 1, 1}, true);
    pinned->GetComponent<Rigidbody>()->constraints = RigidbodyConstraints::FreezePositionY;
    Entity* slowed = Box("Slowed", {5, 5, 0}, {1, 1, 1}, true);
    auto* rb = slowed->GetComponent<Rigidbody>();
    rb->useGravity = false;
    rb->drag = 1;
    rb->SetVelocity({1, 0, 0});
    Steps(10);
    EXPECT_FLOAT_EQ(pinned->transform().position().y, 5.0f);
    // Drag divides the velocity by 1 + drag * dt in each step, here 1.02, leaving about 0.8203
    // after ten. Multiplying by 1 - 0.02 instead would give about 0.8171, which the tolerance
    // tells apart.
    EXPECT_NEAR(rb->velocity().x, std::pow(1 / 1.02f, 10.0f), 1e-4f);
}

TEST_F(Physics3D, KinematicPlatformCarriesTheBoxOnIt) {
    Entity* platform = Box("Platform", {0, 0, 0}, {4, 0.5f, 4}, false);
    auto* kin = platform->AddComponent<Rigidbody>();
    kin->isKinematic = true;
    // The platform's top is at 0.25, so a unit box centred at 0.75 starts out just touching it.
    Entity* box = Box("Box", {0, 0.75f, 0}, {1, 1, 1}, true);
    Steps(20);
    for (int i = 0; i < 50; ++i) {
        // Each target is built from the current transform, so the platform climbs the full 50 *
        // 0.02 = 1 unit only if every step writes its position back before the next call.
        kin->MovePosition(platform->transform().position() + Vector3(0, 0.02f, 0));
        Steps(1);
    }
    EXPECT_NEAR(platform->transform().position().y, 1.0f, 1e-4f);
    // Platform centre 1.0, plus half its thickness 0.25, plus half the box 0.5.
    EXPECT_NEAR(box->transform().position().y, 1.75f, 0.05f);
}

TEST_F(Physics3D, PausedSimulationFreezesBodiesAndResumesWithTheirVelocity) {
    Ground();
    Entity* box = Box("Box", {0, 5, 0}, {1, 1, 1}, true);
    auto* rec = box->AddComponent<Recorder>();
    Steps(10);
    float y = box->transform().position().y;
    float vy = box->GetComponent<Rigidbody>()->velocity().y;
    Physics::autoSimulation = false;
    // These 2 s would be enough for the box to land, so exact equality below means that no step
    // ran at all.
    Steps(100);
    EXPECT_EQ(box->transform().position().y, y);
    EXPECT_EQ(box->GetComponent<Rigidbody>()->velocity().y, vy);
    EXPECT_TRUE(rec->events.empty());
    Physics::Simulate(0.02f);  // a step by hand still works
    EXPECT_LT(box->transform().position().y, y);
    Physics::autoSimulation = true;
    Steps(100);
    EXPECT_EQ(rec->events, Events{"enter Ground"});
}

TEST_F(Physics3D, BrokenNumbersAreRefusedWithAWarningAndHarmNothingElse) {
    Ground();
    Entity* box = Box("Box", {0, 2, 0}, {1, 1, 1}, true);
    Entity* broken = Box("Broken", {3, 1, 0}, {1, 1, 1}, false);
    // One step with good values first, so both objects are in the simulation before the NaNs
    // arrive.
    Steps(1);
    LogCapture log;
    float nan = std::numeric_limits<float>::quiet_NaN();
    broken->transform().SetPosition({nan, 0, 0});
    box->GetComponent<Rigidbody>()->SetVelocity({nan, 0, 0});
    box->GetComponent<Rigidbody>()->AddForce({0, nan, 0});
    Steps(100);
    EXPECT_TRUE(log.Contains("Broken"));
    EXPECT_TRUE(log.Contains("velocity is not a number"));
    // Landing at the usual height shows that neither the velocity nor the force spoiled the body's
    // state.
    EXPECT_NEAR(box->transform().position().y, 0.5f, 0.03f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Ray({3, 5, 0}, {0, -1, 0}), hit));  // the broken one stays where it was
    EXPECT_EQ(hit.entity, broken);
}

TEST_F(Physics3D, LayerNamesAndMasks) {
    EXPECT_EQ(Physics::LayerToName(0), "Default");
    EXPECT_EQ(Physics::NameToLayer("Ground"), 8);
    EXPECT_EQ(Physics::NameToLayer("Nope"), -1);
    EXPECT_EQ(Physics::LayerToName(40), "");
    Physics::SetLayerName(20, "Portal");
    EXPECT_EQ(Physics::NameToLayer("Portal"), 20);
    LogCapture log;
    // The unknown name adds no bit to the mask and is named in the log; the other two are layers 8
    // and 9.
    EXPECT_EQ(Physics::GetMask({"Ground", "Nope", "Bullet"}), (1 << 8) | (1 << 9));
    EXPECT_TRUE(log.Contains("Nope"));
    Physics::IgnoreLayerCollision(3, 99);
    EXPECT_TRUE(log.Contains("99"));
}

TEST_F(Physics3D, SameInputsGiveTheSameResults) {
    // Returns every box's position and rotation as one flat list. The reset at the start keeps
    // anything from the first run out of the second.
    auto run = [&] {
        World::Reset();
        World::Get().scenes().CreateScene("Test");
        Ground();
        std::vector<Entity*> boxes;
        // The boxes start 1.1 apart vertically, leaving gaps of 0.1, and their shifting x and z
        // offsets make an uneven pile with many contacts.
        for (int i = 0; i < 20; ++i)
            boxes.push_back(Box("B", {0.3f * (i % 3), 1.0f + 1.1f * i, 0.2f * (i % 2)}, {1, 1, 1}, true));
        Steps(200);
        std::vector<float> out;
        for (Entity* b : boxes) {
            Vector3 p = b->transform().position();
            Quaternion q = b->transform().rotation();
            out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
        }
        return out;
    };
    auto first = run();
    // Compared without a tolerance, so a difference in a single float fails the test.
    EXPECT_EQ(first, run());
}

TEST_F(Physics3D, SceneDataBuildsBodiesAndColliders) {
    const char* json = R"({"entities": [
        {"name": "Floor", "layer": 8, "components": [{"type": "BoxCollider", "size": [10, 1, 10]}]},
        {"name": "Crate", "position": [0, 3, 0], "components": [
            {"type": "Rigidbody", "mass": 3, "constraints": 112},
            {"type": "BoxCollider", "size": [1, 1, 1], "center": [0, 0.5, 0]}]},
        {"name": "Zone", "position": [5, 0, 0], "components": [
            {"type": "CapsuleCollider", "radius": 0.5, "height": 3, "direction": 2, "isTrigger": true}]}
    ]})";
    LogCapture log;
    // Additive loading keeps the fixture's own scene next to the new one.
    ASSERT_NE(World::Get().scenes().LoadSceneFromText("Data", json, LoadSceneMode::Additive), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    Steps(100);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Ray({0, 10, 0}, {0, -1, 0}), hit));
    EXPECT_EQ(hit.entity->name(), "Crate");
    // The floor is centred on the origin and its top is at 0.5; the crate's unit box stands on it,
    // so the ray from above meets 0.5 + 1 = 1.5.
    EXPECT_NEAR(hit.point.y, 1.5f, 0.05f);  // its box is centred half a unit above its origin
    EXPECT_EQ(hit.rigidbody->mass, 3);
    // Zone is a trigger, found because rays count triggers by default. The height of 3 includes
    // the round ends, so the near tip is at z = -1.5, which is 3.5 from the start.
    ASSERT_TRUE(Physics::Raycast(Ray({5, 0, -5}, {0, 0, 1}), hit));
    EXPECT_EQ(hit.entity->name(), "Zone");
    EXPECT_NEAR(hit.distance, 3.5f, 1e-3f);  // capsule along z, 3 long
}

TEST_F(Physics3D, DemoSceneDropsEverythingOntoTheGround) {
    auto text = FileSystem::ReadText("assets/Scenes/DemoPhysics.json");
    ASSERT_TRUE(text);
    LogCapture log;
    ASSERT_NE(World::Get().scenes().LoadSceneFromText("DemoPhysics", *text, LoadSceneMode::Additive),
              nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    Steps(300);
    auto bodies = FindObjectsOfType<Rigidbody>();
    // Tied to the scene file: adding or removing a body there means changing this count.
    ASSERT_EQ(bodies.size(), 14u);
    for (Rigidbody* r : bodies) {
        float y = r->entity().transform().position().y;
        EXPECT_GT(y, 0.2f) << r->entity().name();  // on the ground or on the pile, not through it
        EXPECT_LT(y, 4.0f) << r->entity().name();
        EXPECT_LT(glm::length(r->velocity()), 0.5f) << r->entity().name();
    }
}

}  // namespace
