/*
 * Tests the small helpers that link characters and effects to game code: relays that turn
 * animation events into subscriber lists, a model handle that gives a character its zombie look,
 * and a check that reports when a particle effect has finished. Time moves on through Frames, so
 * each wait is a number of frames, 60 to the second, that must outlast the clip or effect. In the
 * pool test the finished effect calls its callback, which hands the entity back to the pool for
 * the next round.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "engine/animation/Animator.h"
#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/Prefabs.h"
#include "engine/core/SceneManager.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "gameplay/AnimationCatchers.h"
#include "gameplay/CharacterModel.h"
#include "gameplay/ObjectPool.h"
#include "gameplay/ParticleSystemLifeCheck.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

class Characters : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        World::Get().scenes().CreateScene("Level");
    }
};

using Counts = std::map<std::string, int>;

// Subscribes to every list of whichever relay the character carries; an empty result means none.
int Subscribe(Entity& e, Counts& counts) {
    // Builds a callback that adds one under the given name. An entry appears only when its list is
    // first raised, so the map names just the lists that fired. The callbacks refer to counts,
    // which must live as long as the character can raise events.
    auto note = [&counts](const char* name) { return [&counts, name] { ++counts[name]; }; };
    int relays = 0;
    if (auto* h = e.GetComponent<HumanAnimationCatcher>()) {
        h->InfectedStandUpEvent.Add(note("InfectedStandUpEvent"));
        h->SpittingEvent.Add(note("SpittingEvent"));
        h->AttackHitEvent.Add(note("AttackHitEvent"));
        ++relays;
    }
    if (auto* s = e.GetComponent<SoliderAnimationCatcher>()) {
        s->DeadEndEvent.Add(note("DeadEndEvent"));
        ++relays;
    }
    if (auto* z = e.GetComponent<ZombieAnimationCatcher>()) {
        z->AttackHitEvent.Add(note("AttackHitEvent"));
        z->SpittingEvent.Add(note("SpittingEvent"));
        z->DeadEndEvent.Add(note("DeadEndEvent"));
        ++relays;
    }
    // Counts relay components, not lists, so the caller can insist on exactly one for each
    // character.
    return relays;
}

TEST_F(Characters, EveryCharacterPrefabRelaysItsClipsEventsOnce) {
    struct Move {
        const char* prefab;
        const char* trigger;
        float seconds;
        const char* list;  // the list raised, exactly once; null for none
    };
    const Move moves[] = {
        {"Zombie", "attack", 1.5f, "AttackHitEvent"},
        {"Zombie", "spit", 1.5f, "SpittingEvent"},
        {"Zombie", "die", 3, "DeadEndEvent"},
        {"HumanA", "infect", 3, "InfectedStandUpEvent"},
        {"HumanB", "spit", 2, "SpittingEvent"},
        {"HumanC", "infect", 3, "InfectedStandUpEvent"},
        {"HumanD", "die", 3, nullptr},  // a human's death end is taken and ignored
        {"Soldier", "die", 3, "DeadEndEvent"},
        {"Gunner", "die", 3, "DeadEndEvent"},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(std::string(m.prefab) + " " + m.trigger);
        LogCapture log;
        Entity* original = Prefabs::Load(std::string("Prefabs/Characters/") + m.prefab);
        ASSERT_NE(original, nullptr);
        Entity* e = Entity::Instantiate(*original);
        Counts counts;
        // The subscription has to come before the trigger, or an early event would be missed.
        ASSERT_EQ(Subscribe(*e, counts), 1);
        Frames(3);
        e->GetComponent<Animator>()->SetTrigger(m.trigger);
        // Seconds become frames at 60 to the second: 1.5 gives 90. The wait also leaves time for a
        // wrongly repeated event to show up.
        Frames(static_cast<int>(m.seconds * 60));
        // Comparing the whole map checks two things at once: the expected list fired once and no
        // other list fired.
        if (m.list)
            EXPECT_EQ(counts, (Counts{{m.list, 1}}));
        else
            EXPECT_TRUE(counts.empty());
        EXPECT_EQ(log.Count(LogLevel::Error) + log.Count(LogLevel::Warning), 0u);
        Entity::DestroyImmediate(e);
    }
    // Without subscribers an event is simply taken.
    auto* lone = Entity::Create("Lone")->AddComponent<ZombieAnimationCatcher>();
    // The result is the number of receivers, so 1 shows that the relay took the message although
    // nobody had subscribed.
    EXPECT_EQ(lone->entity().SendMessage("OnDeadEndEvent"), 1);
}

TEST_F(Characters, TheZombieLookIsSwitchedOnceAndTheShadowHidden) {
    Entity* e = Entity::Create("Human");
    Entity* shadow = Entity::Create("Shadow", e);
    auto* body = e->AddComponent<MeshRenderer>();
    auto skin = std::make_shared<Material>("Lit");
    auto rotten = std::make_shared<Material>("Lit");
    // One skin and one zombie material keep the lists equally short, so a look at entry 0 is
    // enough to tell which one is in use.
    body->SetSharedMaterials({skin});
    auto* model = e->AddComponent<CharacterModel>();
    model->meshRenderer = body;
    model->zombieMaterials = {rotten};
    model->shadowObj = shadow;

    model->SwitchToZombie();
    EXPECT_TRUE(model->isZombie);
    ASSERT_EQ(body->sharedMaterials.size(), 1u);
    EXPECT_EQ(body->sharedMaterials[0], rotten);
    // A second switch changes nothing (a game's later look stays).
    body->SetSharedMaterials({skin});
    // isZombie is already set, so this call must leave the materials alone. Putting the skin back
    // first makes a repeated switch visible.
    model->SwitchToZombie();
    EXPECT_EQ(body->sharedMaterials[0], skin);

    model->TurnOffShadow();
    EXPECT_FALSE(shadow->activeSelf());
}

TEST_F(Characters, EveryCharacterPrefabHasAModelHandleOnItsLook) {
    for (const char* name : {"HumanA", "HumanB", "HumanC", "HumanD", "Soldier", "Gunner", "Zombie"}) {
        SCOPED_TRACE(name);
        Entity* original = Prefabs::Load(std::string("Prefabs/Characters/") + name);
        ASSERT_NE(original, nullptr);
        Entity* e = Entity::Instantiate(*original);
        auto* model = e->GetComponent<CharacterModel>();
        ASSERT_NE(model, nullptr);
        // These handles are asserted, not just expected, because the calls below go through them;
        // a prefab without one stops the test here.
        ASSERT_TRUE(model->meshRenderer);
        ASSERT_EQ(model->zombieMaterials.size(), 8u);
        ASSERT_TRUE(model->shadowObj);
        model->SwitchToZombie();
        // The whole list is compared, so the renderer must end up with the eight zombie materials
        // in the same order.
        EXPECT_EQ(model->meshRenderer->sharedMaterials, model->zombieMaterials);
        model->TurnOffShadow();
        EXPECT_FALSE(model->shadowObj->activeSelf());
        Entity::DestroyImmediate(e);
    }
}

class Effects : public Characters {
protected:
    // A one-shot burst that lives about 0.3 s, with a child effect that lives longer.
    Entity* Effect(float childLifetime = 0) {
        Entity* e = Entity::Create("Splash");
        // The entity is inactive before it gets components, so the effect does nothing until a
        // test activates it.
        e->SetActive(false);
        auto* ps = e->AddComponent<ParticleSystem>();
        ps->looping = false;
        ps->playOnAwake = false;
        // Emission lasts 0.1 s and a particle 0.2 s, so the last one dies at about 0.3 s. At a
        // rate of 50 that is about five particles.
        ps->duration = 0.1f;
        ps->startLifetime = MinMaxFloat{0.2f};
        ps->rateOverTime = 50;
        if (childLifetime > 0) {
            Entity* c = Entity::Create("Drops", e);
            auto* cps = c->AddComponent<ParticleSystem>();
            cps->looping = false;
            cps->playOnAwake = false;
            cps->duration = 0.1f;
            // A child lifetime of 0.6 keeps the child alive until about 0.1 + 0.6 = 0.7 s, well
            // after its parent.
            cps->startLifetime = MinMaxFloat{childLifetime};
            cps->rateOverTime = 50;
        }
        e->AddComponent<ParticleSystemLifeCheck>();
        return e;
    }
};

TEST_F(Effects, AFinishedEffectGoesBackToItsPoolOnce) {
    Entity* prefab = Effect(0.6f);
    ObjectPool pool(prefab, 1);
    int calls = 0;
    for (int round = 0; round < 2; ++round) {
        auto* fx = pool.Get<ParticleSystemLifeCheck>();
        ASSERT_NE(fx, nullptr);
        // Set again in each round, because the callback is cleared once it has been called.
        fx->ItemStoppedCallback = [&pool, &calls](Entity* e) {
            ++calls;
            pool.Deactive(e);
        };
        fx->entity().SetActive(true);
        fx->Play();
        Frames(24);  // 0.4 s: the parent is done, the child still lives
        EXPECT_EQ(calls, round);
        EXPECT_TRUE(fx->entity().activeSelf());
        // Another 0.5 s brings the total to 0.9 s, past the child's end at about 0.7 s.
        Frames(30);
        EXPECT_EQ(calls, round + 1);
        EXPECT_FALSE(fx->entity().activeSelf());
        EXPECT_EQ(pool.deactiveGroup.size(), 1u);
        EXPECT_FALSE(fx->ItemStoppedCallback);
    }
    // Two rounds with one created object show that the second Get received the entity returned by
    // the first.
    EXPECT_EQ(pool.createdCount(), 1);
}

TEST_F(Effects, AHandlerMayDestroyTheEffectAndNoHandlerMeansNoCall) {
    Entity* e = Effect();
    e->SetActive(true);
    auto* fx = e->GetComponent<ParticleSystemLifeCheck>();
    int calls = 0;
    fx->Play();
    Frames(40);
    EXPECT_EQ(calls, 0);  // finished without a callback: nothing to call

    // The handle can be tested after the entity is gone, whereas e and fx dangle from then on and
    // are not touched again.
    Ref<Entity> handle(e);
    fx->ItemStoppedCallback = [&calls](Entity* done) {
        ++calls;
        Entity::Destroy(done);
    };
    fx->Play();
    Frames(40);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(handle);

    // A handler that reuses the effect at once (a new callback, played again) is called back again only
    // when the replay has finished.
    Entity* again = Effect();
    again->SetActive(true);
    auto* fx2 = again->GetComponent<ParticleSystemLifeCheck>();
    fx2->ItemStoppedCallback = [&](Entity*) {
        ++calls;
        // Replaces the callback from inside the callback. The component must have let go of the
        // running one before calling it, or this assignment would destroy it in mid-call.
        fx2->ItemStoppedCallback = [&calls](Entity*) { calls += 10; };
        fx2->Play();
    };
    fx2->Play();
    // Stops at the frame of the first callback, with calls going from 1 to 2, and gives up after
    // 60 frames if it does not come.
    for (int i = 0; i < 60 && calls < 2; ++i) Frames(1);
    EXPECT_EQ(calls, 2);
    Frames(3);
    EXPECT_EQ(calls, 2);
    // The new callback must survive the end of the first call; clearing the field after the call
    // would lose it. When the replay finishes it adds 10, which makes 12.
    EXPECT_TRUE(fx2->ItemStoppedCallback);
    Frames(40);
    EXPECT_EQ(calls, 12);
}

}  // namespace
