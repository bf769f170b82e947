// The contact faults that both worlds must survive, run on 3D (Bullet) and 2D (Box2D) alike: bodies that
// leave while touching, come back, are switched off by a callback, or lose their support while asleep.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>

#include "PhysicsFixture.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/physics/SphereCollider.h"

using namespace engine;

namespace {

// How a test builds things in one of the two worlds.
struct Dimension {
    const char* name;
    const char* suffix;  // what the recorder appends to its callback names: "" or "2D"
    // The size is the full width, not half of it, and 2D drops its z. Without the dynamic flag the
    // entity gets a collider but no body, which makes it the unmoving side.
    std::function<Entity*(const char*, Vector3 position, Vector3 size, bool dynamic)> box;
    std::function<Entity*(const char*, Vector3 position, float radius)> ball;
    // This adds the body itself, so call it once, on an entity that has only a collider, such as
    // one from ball.
    std::function<void(Entity*)> floatStill;  // a body without gravity, at rest
    std::function<void(Entity*, bool)> setColliderEnabled;
    std::function<void(Entity*, bool)> setTrigger;
    std::function<bool(Entity*)> sleeping;
    // Parameters are pointers, so without this overload a failing test would print an address
    // instead of the world's name.
    friend void PrintTo(const Dimension* d, std::ostream* os) { *os << d->name; }
};

// The suites below hold the addresses of this table and of k2D, so both must live as long as the
// tests run.
const Dimension k3D{
    "3D",
    "",
    [](const char* name, Vector3 p, Vector3 size, bool dynamic) {
        Entity* e = Entity::Create(name);
        e->transform().SetPosition(p);
        if (dynamic) e->AddComponent<Rigidbody>();
        e->AddComponent<BoxCollider>()->size = size;
        return e;
    },
    [](const char* name, Vector3 p, float r) {
        Entity* e = Entity::Create(name);
        e->transform().SetPosition(p);
        e->AddComponent<SphereCollider>()->radius = r;
        return e;
    },
    [](Entity* e) { e->AddComponent<Rigidbody>()->useGravity = false; },
    [](Entity* e, bool on) { e->GetComponent<Collider>()->SetEnabled(on); },
    [](Entity* e, bool on) { e->GetComponent<Collider>()->isTrigger = on; },
    [](Entity* e) { return e->GetComponent<Rigidbody>()->IsSleeping(); },
};

const Dimension k2D{
    "2D",
    "2D",
    [](const char* name, Vector3 p, Vector3 size, bool dynamic) {
        Entity* e = Entity::Create(name);
        e->transform().SetPosition(p);
        if (dynamic) e->AddComponent<Rigidbody2D>();
        e->AddComponent<BoxCollider2D>()->size = {size.x, size.y};
        return e;
    },
    [](const char* name, Vector3 p, float r) {
        Entity* e = Entity::Create(name);
        e->transform().SetPosition(p);
        e->AddComponent<CircleCollider2D>()->radius = r;
        return e;
    },
    [](Entity* e) { e->AddComponent<Rigidbody2D>()->gravityScale = 0; },
    [](Entity* e, bool on) { e->GetComponent<Collider2D>()->SetEnabled(on); },
    [](Entity* e, bool on) { e->GetComponent<Collider2D>()->isTrigger = on; },
    [](Entity* e) { return e->GetComponent<Rigidbody2D>()->IsSleeping(); },
};

// Holds the gate and ball that the trigger tests share. SupportRemoved uses only the naming helper
// and builds its own bodies.
class Contacts : public PhysicsTest {
protected:
    // A static trigger gate with a still ball inside it, after the contact has begun.
    void BallInGate(const Dimension& d) {
        gate = d.box("Gate", {0, 0, 0}, {2, 2, 2}, false);
        d.setTrigger(gate, true);
        gateRec = gate->AddComponent<Recorder>();
        ball = d.ball("Ball", {0, 0, 0}, 0.25f);
        // Only the ball gets a body, and without gravity it stays at the centre of the gate until
        // a test removes one of them.
        d.floatStill(ball);
        ballRec = ball->AddComponent<Recorder>();
        Steps(2);
    }
    // Builds the text the recorder is expected to write for a world: "trigger-enter" and "Ball"
    // give "trigger-enter Ball" in 3D and "trigger-enter2D Ball" in 2D. Anything in the first text
    // from a space on is dropped; with no space, find returns npos and the whole text is kept.
    static std::string Ev(const Dimension& d, const char* what, const char* other) {
        std::string s = what;
        size_t space = s.find(' ');
        return s.substr(0, space) + d.suffix + " " + other;
    }
    // These are plain pointers, so don't follow them once a test has destroyed the entity.
    Entity* gate = nullptr;
    Entity* ball = nullptr;
    // Recorders can die with their entity. These references can then be tested for null, which is
    // how the tests tell a destroyed side from one that is only switched off.
    Ref<Recorder> gateRec, ballRec;
};

// Leaving the simulation while inside a trigger: the side that stays gets one exit, the leaving side none.
struct Leaving {
    const char* name;
    std::function<void(const Dimension&, Entity* ball, Entity* gate)> leave;
    // Decides which recorder must hear the exit: the gate's when this is true, the ball's when it
    // is false.
    bool ballLeaves;
    friend void PrintTo(const Leaving& p, std::ostream* os) { *os << p.name; }
};

// The parameter pairs a world with a way of leaving, so two worlds and five ways make ten tests.
class LeaveInsideTrigger : public Contacts,
                           public ::testing::WithParamInterface<std::tuple<const Dimension*, Leaving>> {};

TEST_P(LeaveInsideTrigger, OtherSideGetsOneExit) {
    const Dimension& d = *std::get<0>(GetParam());
    const Leaving& how = std::get<1>(GetParam());
    BallInGate(d);
    // The enter must already be there, or an exit missing later would prove nothing.
    ASSERT_EQ(gateRec->events, Events{Ev(d, "trigger-enter", "Ball")});
    how.leave(d, ball, gate);
    // Several steps are run so that a deferred destroy takes effect and a repeated exit would have
    // time to appear.
    Steps(5);
    Recorder* stays = how.ballLeaves ? gateRec.Get() : ballRec.Get();
    Recorder* leaves = how.ballLeaves ? ballRec.Get() : gateRec.Get();
    ASSERT_NE(stays, nullptr);
    // Exactly two events, the enter and one exit; a doubled exit would make three.
    EXPECT_EQ(stays->events.size(), 2u);
    EXPECT_EQ(stays->events.back(), Ev(d, "trigger-exit", how.ballLeaves ? "Ball" : "Gate"));
    // Null when the leaving side was destroyed. After a deactivation or a disabled collider its
    // recorder is still there and must not have heard an exit.
    if (leaves) {
        EXPECT_EQ(leaves->events.size(), 1u);  // its enter only
    }
}

INSTANTIATE_TEST_SUITE_P(
    BothWorlds, LeaveInsideTrigger,
    ::testing::Combine(
        ::testing::Values(&k3D, &k2D),
        ::testing::Values(
            Leaving{"BallDestroyed", [](const Dimension&, Entity* b, Entity*) { Entity::Destroy(b); }, true},
            Leaving{"BallDestroyedAtOnce",
                    [](const Dimension&, Entity* b, Entity*) { Entity::DestroyImmediate(b); }, true},
            Leaving{"BallDeactivated", [](const Dimension&, Entity* b, Entity*) { b->SetActive(false); },
                    true},
            Leaving{"BallColliderDisabled",
                    [](const Dimension& d, Entity* b, Entity*) { d.setColliderEnabled(b, false); }, true},
            Leaving{"GateDestroyed", [](const Dimension&, Entity*, Entity* g) { Entity::Destroy(g); },
                    false})),
    [](const auto& info) {
        // Yields names such as "3D_BallDestroyed". GoogleTest accepts only letters, digits and
        // underscores here, and the names must be unique, so don't put spaces in the name fields.
        return std::string(std::get<0>(info.param)->name) + "_" + std::get<1>(info.param).name;
    });

class EachWorld : public Contacts, public ::testing::WithParamInterface<const Dimension*> {};

TEST_P(EachWorld, ReactivatedInsideTriggerBeginsANewContact) {
    const Dimension& d = *GetParam();
    BallInGate(d);
    ball->SetActive(false);
    Steps(2);
    ball->SetActive(true);
    Steps(2);
    // The full list is compared: going inactive ends the first contact, and coming back starts a
    // second one instead of silently resuming the first.
    EXPECT_EQ(gateRec->events, (Events{Ev(d, "trigger-enter", "Ball"), Ev(d, "trigger-exit", "Ball"),
                                       Ev(d, "trigger-enter", "Ball")}));
}

// The gate was registered first, so it hears of the contact first and switches the ball off in its callback:
// the ball hears nothing, and the gate's enter is paired with one exit, whatever the callback does.
TEST_P(EachWorld, CallbackSwitchingTheOtherSideOffKeepsEventsPaired) {
    const Dimension& d = *GetParam();
    struct Case {
        const char* name;
        std::function<void(Entity&)> act;
    };
    const Case cases[] = {
        {"deactivates", [](Entity& e) { e.SetActive(false); }},
        {"destroys at once", [](Entity& e) { Entity::DestroyImmediate(&e); }},
        {"destroys at the frame's end", [](Entity& e) { Entity::Destroy(&e); }},
        {"disables the collider", [&](Entity& e) { d.setColliderEnabled(&e, false); }},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty world, so bodies from the case before can't touch the new
        // ones. The entity pointers and recorders are assigned again below.
        World::Reset();
        World::Get().scenes().CreateScene("Test");
        gate = d.box("Gate", {0, 0, 0}, {2, 2, 2}, false);
        d.setTrigger(gate, true);
        gateRec = gate->AddComponent<Recorder>();
        // The ball starts outside, its right edge at -1.25 and the gate's left edge at -1, so the
        // callback can be set before they touch.
        ball = d.ball("Ball", {-1.5f, 0, 0}, 0.25f);
        d.floatStill(ball);
        // Dimension has no way to set a velocity, so the non-empty suffix is used to tell the 2D
        // world.
        if (d.suffix[0])
            ball->GetComponent<Rigidbody2D>()->SetVelocity({5, 0});
        else
            ball->GetComponent<Rigidbody>()->SetVelocity({5, 0, 0});
        ballRec = ball->AddComponent<Recorder>();
        gateRec->onTriggerEnter = c.act;
        // At 5 units per second and 0.02 s per step, 20 steps move a ball that isn't stopped from
        // -1.5 to 0.5, still inside the gate. The expected exit can therefore only come from the
        // callback, not from the ball flying out the far side.
        Steps(20);
        EXPECT_EQ(gateRec->events, (Events{Ev(d, "trigger-enter", "Ball"), Ev(d, "trigger-exit", "Ball")}))
            << c.name;
        // A destroyed ball has no recorder left to check. One that survives must have heard
        // neither the enter nor the exit, since it was switched off before its turn.
        if (ballRec) {
            EXPECT_TRUE(ballRec->events.empty()) << c.name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BothWorlds, EachWorld, ::testing::Values(&k3D, &k2D),
                         [](const auto& info) { return std::string(info.param->name); });

// A box asleep on its support falls once the support goes, however it goes, and hears one begin and one end.
struct Support {
    const char* name;
    // Takes away what the box rests on without touching the box, so the physics world has to wake
    // the box by itself.
    std::function<void(const Dimension&, Entity* ground)> remove;
    friend void PrintTo(const Support& p, std::ostream* os) { *os << p.name; }
};

class SupportRemoved : public Contacts,
                       public ::testing::WithParamInterface<std::tuple<const Dimension*, Support>> {};

TEST_P(SupportRemoved, SleepingBoxFalls) {
    const Dimension& d = *std::get<0>(GetParam());
    // The ground's top is at -0.5 + 0.5 = 0 and the box's bottom at 0.5 - 0.5 = 0, so the box
    // starts resting on it instead of dropping.
    Entity* ground = d.box("Ground", {0, -0.5f, 0}, {4, 1, 4}, false);
    Entity* box = d.box("Box", {0, 0.5f, 0}, {1, 1, 1}, true);
    auto* rec = box->AddComponent<Recorder>();
    Steps(200);
    // The box has to be asleep before the ground goes; an awake one would fall anyway and the test
    // would say nothing about waking.
    ASSERT_TRUE(d.sleeping(box));
    std::get<1>(GetParam()).remove(d, ground);
    Steps(30);
    // Thirty steps are 0.6 s, and a free fall under 9.81 covers about 1.8 units in that time, from
    // 0.5 to about -1.3, well past the limit.
    EXPECT_LT(box->transform().position().y, -0.5f);
    // (A support made a trigger is then entered as one while the box falls through it.)
    ASSERT_GE(rec->events.size(), 2u);
    // Only the first two events are compared, and the size check above keeps begin() + 2 inside
    // the list.
    EXPECT_EQ(Events(rec->events.begin(), rec->events.begin() + 2),
              (Events{Ev(d, "enter", "Ground"), Ev(d, "exit", "Ground")}));
}

INSTANTIATE_TEST_SUITE_P(BothWorlds, SupportRemoved,
                         ::testing::Combine(::testing::Values(&k3D, &k2D),
                                            ::testing::Values(Support{"Disabled",
                                                                      [](const Dimension& d, Entity* g) {
                                                                          d.setColliderEnabled(g, false);
                                                                      }},
                                                              Support{"Destroyed",
                                                                      [](const Dimension&, Entity* g) {
                                                                          Entity::Destroy(g);
                                                                      }},
                                                              Support{
                                                                  "MovedAway",
                                                                  [](const Dimension&, Entity* g) {
                                                                      // At -10 the ground's top is at -9.5, too far down
                                                                      // for the box to land on it again and add a second
                                                                      // enter.
                                                                      g->transform().SetPosition({0, -10, 0});
                                                                  }},
                                                              Support{"MadeATrigger",
                                                                      [](const Dimension& d, Entity* g) {
                                                                          // The collider stays where it is but turns from
                                                                          // solid to trigger, so the solid contact must end
                                                                          // even though the shapes still touch.
                                                                          d.setTrigger(g, true);
                                                                      }})),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param)->name) + "_" +
                                    std::get<1>(info.param).name;
                         });

}  // namespace
