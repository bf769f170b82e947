/*
 * Loads character and effect prefabs and checks what callers depend on: parameter and state names,
 * material slots, clip events, baked geometry, particle lifetimes and a showcase scene that
 * repeats exactly. The fixture opens a scene for each test, and Spawn puts an instance with an
 * event counter into it, so events fired while Frames advances the engine end up in a map the test
 * can read. Tables drive the broad checks, with SCOPED_TRACE naming the row that failed. The last
 * test resets the world and loads a whole scene instead.
 */
#include <gtest/gtest.h>

#include "tests/support/EngineFixture.h"
#include "engine/animation/Animator.h"
#include "engine/animation/CharacterLook.h"
#include "engine/animation/SkinnedMeshRenderer.h"
#include "engine/core/Entity.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Prefabs.h"
#include "engine/core/Query.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

using namespace engine;

namespace {

// Stands in for the games' animation-event relays: counts the events the character clips send.
struct CharacterEvents : Component {
    // A key appears only once its event has arrived, so an empty map means no event came, and the
    // size is the number of different events.
    std::map<std::string, int> counts;
    void AttackHit() { ++counts["OnAttackHitEvent"]; }
    void Spitting() { ++counts["OnSpittingEvent"]; }
    void DeadEnd() { ++counts["OnDeadEndEvent"]; }
    void StandUp() { ++counts["OnInfectedStandUpEvent"]; }
};

// The names registered here equal the keys the methods count under, so a test can look up a count
// by the event's own name.
ZP_COMPONENT(CharacterEvents, "Test.CharacterEvents") {
    type.Method("OnAttackHitEvent", &CharacterEvents::AttackHit);
    type.Method("OnSpittingEvent", &CharacterEvents::Spitting);
    type.Method("OnDeadEndEvent", &CharacterEvents::DeadEnd);
    type.Method("OnInfectedStandUpEvent", &CharacterEvents::StandUp);
}

class CharacterAssets : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        World::Get().scenes().CreateScene("Test");
    }
    // Gives null when the prefab cannot be loaded, so callers assert on the result before using
    // it. The counter goes on the instance, not on the loaded original, and is there before the
    // caller runs a frame.
    Entity* Spawn(const std::string& prefab) {
        Entity* original = Prefabs::Load("Prefabs/Characters/" + prefab);
        if (!original) return nullptr;
        Entity* e = Entity::Instantiate(*original);
        e->AddComponent<CharacterEvents>();
        return e;
    }
};

// One prefab and the names it must offer. HitGround is missing from the rows because the test asks
// for it on each prefab itself.
struct Contract {
    const char* prefab;
    std::vector<const char*> triggers;  // the names the games fire
    // Looked up on layer 0; an empty list checks no state names.
    std::vector<const char*> states;
};

TEST_F(CharacterAssets, EveryCharacterLoadsWholeWithTheNamesTheGamesUse) {
    const Contract contracts[] = {
        {"Zombie", {"idle", "walk", "run", "attack", "die", "win", "spit", "holdSpit"}, {"HoldSpit"}},
        {"HumanA", {"idle", "walk", "win", "spit", "infect", "attack", "zombieWalk", "zombieIdle"}, {}},
        {"HumanB", {"idle", "walk", "spit", "infect"}, {}},
        {"HumanC", {"idle", "walk", "spit", "infect"}, {}},
        {"HumanD", {"idle", "walk", "spit", "infect"}, {}},
        {"Soldier", {"idle", "walk", "shoot", "die", "win", "prepare"}, {}},
        {"Gunner", {"idle", "walk", "shoot", "die"}, {}},
    };
    for (const Contract& c : contracts) {
        SCOPED_TRACE(c.prefab);
        // Made anew for each row and before Spawn, so the counts cover this prefab's loading and
        // nothing from earlier rows.
        LogCapture log;
        Entity* e = Spawn(c.prefab);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(log.Count(LogLevel::Error), 0u);
        auto* animator = e->GetComponent<Animator>();
        ASSERT_TRUE(animator && animator->runtimeAnimatorController);
        for (const char* t : c.triggers) EXPECT_TRUE(animator->HasParameter(t)) << t;
        EXPECT_TRUE(animator->HasParameter("HitGround"));
        for (const char* s : c.states) EXPECT_TRUE(animator->HasState(0, s)) << s;
        auto* body = e->GetComponent<SkinnedMeshRenderer>();
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->sharedMaterials.size(), 8u);
        EXPECT_GE(body->partCount(), 15u);
        auto* look = e->GetComponent<CharacterLook>();
        ASSERT_NE(look, nullptr);
        // Must match the body's slot count, since the swap replaces the renderer's whole material
        // list with this one.
        EXPECT_EQ(look->zombieMaterials.size(), 8u);
        EXPECT_TRUE(look->shadowObj);
        // Compares with this instance's own renderer; a reference still pointing into the loaded
        // original would fail here.
        EXPECT_EQ(look->meshRenderer.Get(), body);
        Frames(2);
        EXPECT_EQ(log.Count(LogLevel::Warning), 0u);  // every clip finds its parts
    }
}

struct Move {
    const char* prefab;
    std::function<void(Animator&)> act;
    // Turned into frames at 60 a second, so 1.5 runs 90 frames. It has to outlast the move and any
    // transition that follows, because the state is read only once, at the end.
    float seconds;
    const char* state;  // where the machine rests afterwards
    const char* event;  // the event the move sends, exactly once; null for none
};

TEST_F(CharacterAssets, MovesReachTheirStateAndSendTheirEventOnce) {
    const Move moves[] = {
        {"Zombie", [](Animator& a) { a.SetTrigger("attack"); }, 1.5f, "Idle", "OnAttackHitEvent"},
        {"Zombie", [](Animator& a) { a.SetTrigger("spit"); }, 1.5f, "Idle", "OnSpittingEvent"},
        {"Zombie", [](Animator& a) { a.SetTrigger("die"); }, 3, "Die", "OnDeadEndEvent"},
        {"Zombie", [](Animator& a) { a.SetTrigger("win"); }, 1, "Win", nullptr},
        {"Zombie", [](Animator& a) { a.SetBool("HitGround", false); }, 1, "Floating", nullptr},
        {"HumanA", [](Animator& a) { a.SetTrigger("infect"); }, 3, "ZombieIdle", "OnInfectedStandUpEvent"},
        {"HumanB", [](Animator& a) { a.SetTrigger("spit"); }, 2, "ZombieIdle", "OnSpittingEvent"},
        {"HumanC",
         [](Animator& a) {
             // Both triggers are set before a frame runs, so the second must stay pending through
             // the infection. Were it dropped, this row would rest in ZombieIdle as the HumanA row
             // does.
             a.SetTrigger("infect");
             a.SetTrigger("zombieWalk");  // waits for the stand-up, then walks as a zombie
         },
         3, "ZombieWalk", "OnInfectedStandUpEvent"},
        {"HumanD", [](Animator& a) { a.SetTrigger("die"); }, 3, "Die", "OnDeadEndEvent"},
        {"Soldier", [](Animator& a) { a.SetTrigger("shoot"); }, 1, "Aim", nullptr},
        {"Soldier", [](Animator& a) { a.SetTrigger("prepare"); }, 1, "Aim", nullptr},
        {"Gunner", [](Animator& a) { a.SetTrigger("die"); }, 3, "Die", "OnDeadEndEvent"},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(std::string(m.prefab) + " -> " + m.state);
        Entity* e = Spawn(m.prefab);
        ASSERT_NE(e, nullptr);
        auto* animator = e->GetComponent<Animator>();
        // Runs the machine for a few frames first, so the move starts from the state the character
        // stands in and not from an animator that has never been updated.
        Frames(3);
        m.act(*animator);
        Frames(static_cast<int>(m.seconds * 60));
        EXPECT_EQ(animator->GetCurrentAnimatorStateInfo().name, m.state);
        auto& counts = e->GetComponent<CharacterEvents>()->counts;
        if (m.event) {
            EXPECT_EQ(counts[m.event], 1);
            // The lookup above inserts a missing key with 0, so a move that sent nothing fails on
            // the count, while a size above 1 means another event came as well.
            EXPECT_EQ(counts.size(), 1u);
        } else {
            EXPECT_TRUE(counts.empty());
        }
        // Removed at once, so the next row's frames run without this character.
        Entity::DestroyImmediate(e);
    }
}

TEST_F(CharacterAssets, ZombieLookSwapsEveryPartAndTurnsBack) {
    Entity* e = Spawn("HumanB");
    auto* look = e->GetComponent<CharacterLook>();
    auto* body = e->GetComponent<SkinnedMeshRenderer>();
    // A copy taken before the swap, to compare with once the look is turned back.
    auto normal = body->sharedMaterials;
    look->SwitchToZombie();
    // If the second call stored the current materials as the normal ones, SetZombie(false) below
    // would bring back the zombie set.
    look->SwitchToZombie();  // twice changes once
    EXPECT_EQ(body->sharedMaterials, look->zombieMaterials);
    EXPECT_NE(body->sharedMaterials[0], normal[0]);  // skin
    look->SetZombie(false);
    EXPECT_EQ(body->sharedMaterials, normal);
    look->TurnOffShadow();
    EXPECT_FALSE(look->shadowObj->activeSelf());
}

TEST_F(CharacterAssets, BodyBakesAllVisiblePartsAtTheirPosePerMaterialSlot) {
    Entity* e = Spawn("Zombie");
    auto* body = e->GetComponent<SkinnedMeshRenderer>();
    const Mesh& rest = body->BakeMesh();
    // Kept as a number because rest is a reference, and the later BakeMesh may rebuild the mesh it
    // refers to.
    const size_t vertices = rest.vertexCount();
    EXPECT_EQ(rest.subMeshCount(), 8);
    EXPECT_GT(rest.GetTriangles(0).size(), 0u);        // skin
    EXPECT_GT(rest.GetTriangles(5).size(), 0u);        // eyes
    EXPECT_NEAR(rest.bounds().max().y, 1.05f, 0.06f);  // about one unit tall, feet on the ground
    EXPECT_NEAR(rest.bounds().min().y, 0.0f, 0.02f);

    // The starting point for the arm check: at rest nothing reaches x = -0.3, so passing -0.45
    // later must come from the raised arm.
    EXPECT_GT(rest.bounds().min().x, -0.3f);

    // Holding the left arm out sideways widens the model; a hidden part is left out.
    e->GetComponent<Animator>()->SetEnabled(false);  // keep the pose set by hand
    Entity* arm = e->Find("Hips/Torso/ArmL");
    ASSERT_NE(arm, nullptr);
    // Turning by -90 degrees about z carries (0, -1, 0) to (-1, 0, 0), so an arm that hung down
    // now points along -x. That is why the minimum x is the bound to look at.
    arm->transform().localRotation = math::Euler({0, 0, -90});
    e->Find("Hips/Torso/Head/EyeL")->SetActive(false);
    Frames(1);
    const Mesh& raised = body->BakeMesh();
    // The hidden eye accounts for the whole difference of 24 vertices; turning the arm moves
    // vertices but neither adds nor removes them.
    EXPECT_EQ(raised.vertexCount(), vertices - 24);
    EXPECT_LT(raised.bounds().min().x, -0.45f);
}

TEST_F(CharacterAssets, EffectsPlayWhenShownAndOneShotsFinish) {
    struct Case {
        const char* prefab;
        bool oneShot;
    };
    // One-shots burst on their first frame; the looping smoke builds up at 8 a second.
    const Case cases[] = {{"ZombieHit", true},   {"Infect", true},   {"SpitSplash", true},
                          {"MuzzleFlash", true}, {"Confetti", true}, {"Smoke", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefab);
        LogCapture log;
        Entity* original = Prefabs::Load(std::string("Prefabs/Effects/") + c.prefab);
        ASSERT_NE(original, nullptr);
        Entity* fx = Entity::Instantiate(*original);
        EXPECT_EQ(log.Count(LogLevel::Error), 0u);
        auto* ps = fx->GetComponent<ParticleSystem>();
        ASSERT_NE(ps, nullptr);
        // At 8 a second the smoke's first particle is due after 0.125 s, or 7.5 frames, so two
        // frames would be too early to find one; 12 frames give it 0.2 s.
        const int warmup = c.oneShot ? 2 : 12;
        Frames(warmup);
        EXPECT_TRUE(ps->IsAlive());
        EXPECT_GT(ps->particleCount(), 0);
        Frames(240 - warmup);  // 4 s in all
        EXPECT_EQ(ps->IsAlive(), !c.oneShot);
        Entity::DestroyImmediate(fx);
    }
    Entity* trail = Entity::Instantiate(*Prefabs::Load("Prefabs/Effects/FingerTrail"));
    auto* ps = trail->GetComponent<ParticleSystem>();
    EXPECT_FALSE(ps->IsAlive());  // waits for the finger
    ps->Play();
    for (int i = 0; i < 10; ++i) {
        // One frame per step, so the emitter sees ten small moves. The first leaves it at x = 0,
        // so the path is 0.9 units long, worth about 27 particles.
        trail->transform().localPosition = {0.1f * i, 0, 0};
        Frames(1);
    }
    EXPECT_GT(ps->particleCount(), 20);  // about 30 a unit over 0.9 units
}

TEST_F(CharacterAssets, ShowcaseRunsTheSameEveryTime) {
    // Every pose and every particle after four seconds of the showcase, twice over.
    auto run = [&] {
        // Both runs start from a reset world, so nothing the first leaves behind can reach the
        // second.
        World::Reset();
        Scene* scene = World::Get().scenes().LoadSceneNow("DemoCharacters");
        EXPECT_NE(scene, nullptr);
        // A fatal ASSERT returns without a value, which does not compile in a lambda that returns
        // a vector; hence the EXPECT above and this early return.
        if (!scene) return std::vector<float>{};
        Frames(240);
        std::vector<float> digest;
        for (auto& e : scene->entities()) {
            Vector3 p = e->transform().position();
            digest.insert(digest.end(), {p.x, p.y, p.z});
        }
        for (ParticleSystem* ps : FindObjectsOfType<ParticleSystem>())
            for (const Particle& q : ps->particles())
                digest.insert(digest.end(), {q.position.x, q.position.y});
        return digest;
    };
    LogCapture log;
    std::vector<float> first = run(), second = run();
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    // Two empty digests would compare equal, so the size check makes sure there was something to
    // compare.
    EXPECT_GT(first.size(), 500u);
    // Compares floats exactly and in sequence, so the order of entities and particles has to
    // repeat too, not only their positions.
    EXPECT_EQ(first, second);
}

}  // namespace
