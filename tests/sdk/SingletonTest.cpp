/*
 * Checks how the singleton bases register, reject duplicates and end. Small types derived from
 * them are added to entities in a scene called Level, or made on demand by Instance(), and then
 * Level is unloaded or the world reset. Persistent ones move to the persistent scene and outlive
 * the unload, while scene-bound ones go with their scene and make room for a successor.
 * Destruction and unloading take effect in a later frame, so the tests run one before looking.
 */
#include <gtest/gtest.h>

#include "engine/core/Entity.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Query.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "sdk/Singleton.h"
#include "sdk/SingletonAutoCreate.h"
#include "sdk/SingletonBehavior.h"
#include "sdk/SingletonPersistent.h"
#include "sdk/SingletonPersistentAutoCreate.h"
#include "tests/support/EngineFixture.h"

using namespace engine;
using namespace Nubrisk::Utilities;

namespace {

// Counts its wake-ups, which shows whether a sibling was skipped or woken twice.
struct Wakes : Component {
    int awoken = 0;
    void Awake() override { ++awoken; }
};

// The base Awake has to run first, since it settles whether this instance is a duplicate. Set-up
// work belongs behind that check, or the instance about to be destroyed would do it too.
struct PersistentManager : SingletonPersistent<PersistentManager> {
    int setUps = 0;
    void Awake() override {
        SingletonPersistent::Awake();
        if (!IsDuplicate()) ++setUps;
    }
};
struct SceneManagerBehavior : SingletonBehavior<SceneManagerBehavior> {};
struct TrackingLike : SingletonPersistentAutoCreate<TrackingLike> {};
struct AutoMade : SingletonAutoCreate<AutoMade> {};
struct DeviceLike : Singleton<DeviceLike> {
    int value = 0;
};

// Level is the active scene, so new entities land there and go when it is unloaded. Boot stays
// loaded meanwhile.
class SingletonTest : public EngineTest {
protected:
    Scene* level = nullptr;
    void SetUp() override {
        EngineTest::SetUp();
        World::Get().scenes().CreateScene("Boot");
        level = World::Get().scenes().CreateScene("Level");
        World::Get().scenes().SetActiveScene(level);
    }
    // The unload is asynchronous and needs a frame to finish. The scene pointer must not be used
    // afterwards.
    void Unload(Scene* scene) {
        World::Get().scenes().UnloadSceneAsync(scene);
        Frames(1);
    }
    static size_t EntitiesNamed(std::string_view name) {
        size_t n = 0;
        for (Scene* s : World::Get().scenes().loadedScenes())
            for (auto& e : s->entities()) n += e->name() == name;
        return n;
    }
};

TEST_F(SingletonTest, SecondPersistentInstanceIsDestroyedAndTheFirstSurvivesSceneUnloads) {
    Entity* first = Entity::Create("First");
    first->AddComponent<PersistentManager>();
    // A Ref turns false once its entity is destroyed, where a plain pointer would be left
    // dangling.
    Ref<Entity> second = Entity::Create("Second");
    second->AddComponent<PersistentManager>();
    Frames(1);
    EXPECT_FALSE(second);
    ASSERT_NE(PersistentManager::Instance(), nullptr);
    EXPECT_EQ(&PersistentManager::Instance()->entity(), first);
    // One set-up for two instances: the duplicate skipped its own.
    EXPECT_EQ(PersistentManager::Instance()->setUps, 1);
    EXPECT_EQ(first->scene(), World::Get().scenes().persistentScene());
    Unload(level);
    EXPECT_EQ(&PersistentManager::Instance()->entity(), first);
}

TEST_F(SingletonTest, PersistentInstanceUnderAParentBecomesARootWithoutDisturbingItsSiblings) {
    Entity* parent = Entity::Create("Managers");
    // Under an inactive parent the added components do not wake yet, so that both children wake in
    // a single pass later.
    parent->SetActive(false);
    Entity* manager = Entity::Create("Manager", parent);
    manager->AddComponent<PersistentManager>();
    Entity* sibling = Entity::Create("Sibling", parent);
    Wakes* wakes = sibling->AddComponent<Wakes>();
    // During this pass the manager's Awake takes it out of the parent's list of children while
    // that list is being worked through. The sibling after it must still be woken, and exactly
    // once.
    parent->SetActive(true);
    EXPECT_EQ(manager->parent(), nullptr);
    EXPECT_EQ(PersistentManager::Instance()->setUps, 1);
    EXPECT_EQ(wakes->awoken, 1);
}

TEST_F(SingletonTest, SceneBoundInstanceGoesWithItsSceneAndTheNextOneRegisters) {
    Entity* first = Entity::Create("First");
    first->AddComponent<SceneManagerBehavior>();
    Ref<Entity> duplicate = Entity::Create("Duplicate");
    duplicate->AddComponent<SceneManagerBehavior>();
    Frames(1);
    EXPECT_FALSE(duplicate);
    EXPECT_EQ(&SceneManagerBehavior::Instance()->entity(), first);

    Unload(level);
    // A scene-bound instance is not replaced on demand: Instance() answers null until another one
    // registers.
    EXPECT_EQ(SceneManagerBehavior::Instance(), nullptr);
    Scene* next = World::Get().scenes().CreateScene("Next");
    World::Get().scenes().SetActiveScene(next);
    Entity* replacement = Entity::Create("Replacement");
    replacement->AddComponent<SceneManagerBehavior>();
    EXPECT_EQ(&SceneManagerBehavior::Instance()->entity(), replacement);
}

TEST_F(SingletonTest, AutoCreatedPersistentInstanceIsMadeOnceNamedAfterItsClassAndSurvivesUnloads) {
    // Nothing was placed in a scene, so this first call makes the entity as well as the component.
    TrackingLike* made = TrackingLike::Instance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->entity().name(), "TrackingLike");
    EXPECT_EQ(TrackingLike::Instance(), made);
    EXPECT_EQ(EntitiesNamed("TrackingLike"), 1u);
    Unload(level);
    EXPECT_EQ(TrackingLike::Instance(), made);

    // A second one created later is destroyed; the first stays registered.
    Ref<Entity> extra = Entity::Create("Extra");
    extra->AddComponent<TrackingLike>();
    Frames(1);
    EXPECT_FALSE(extra);
    EXPECT_EQ(TrackingLike::Instance(), made);
}

TEST_F(SingletonTest, AutoCreatedInstanceIsFoundInTheSceneFirstAndSeveralAreReported) {
    Entity* placed = Entity::Create("Placed");
    TrackingLike* first = placed->AddComponent<TrackingLike>();
    Entity* other = Entity::Create("Other");
    other->AddComponent<TrackingLike>();
    // Starts before the first Instance() call, because the search and its report about several
    // instances happen there.
    LogCapture log;
    EXPECT_EQ(TrackingLike::Instance(), first);
    // No entity was made under the class name, since the one already placed was taken. It moves to
    // the persistent scene all the same, as checked below.
    EXPECT_EQ(EntitiesNamed("TrackingLike"), 0u);
    EXPECT_TRUE(log.Contains("There is more than one TrackingLike in the scene."));
    EXPECT_EQ(placed->scene(), World::Get().scenes().persistentScene());
}

TEST_F(SingletonTest, AutoCreatedSceneInstanceIsRemadeAfterItsSceneGoes) {
    AutoMade* made = AutoMade::Instance();
    // Unlike the persistent kind, this one is made in the active scene and stays there, so
    // unloading Level ends it.
    EXPECT_EQ(made->entity().scene(), level);
    Unload(level);
    Scene* next = World::Get().scenes().CreateScene("Next");
    World::Get().scenes().SetActiveScene(next);
    AutoMade* remade = AutoMade::Instance();
    ASSERT_NE(remade, nullptr);
    EXPECT_EQ(remade->entity().scene(), next);
    EXPECT_EQ(EntitiesNamed("AutoMade"), 1u);
}

TEST_F(SingletonTest, PlainSingletonIsOneObjectUntilTheWorldStartsOver) {
    DeviceLike::Instance()->value = 7;
    EXPECT_EQ(DeviceLike::Instance()->value, 7);
    World::Reset();
    // Back at the initial 0, so this is a new object; a pointer taken before World::Reset must not
    // be kept.
    EXPECT_EQ(DeviceLike::Instance()->value, 0);
}

}  // namespace
