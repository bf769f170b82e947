#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/Entity.h"
#include "engine/core/Fields.h"
#include "engine/core/SceneManager.h"
#include "gameplay/ObjectPool.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

struct Blob : Component {
    int charge = 0;
};

}  // namespace

ZP_COMPONENT(Blob, "Test.PoolBlob") {
    type.Field("charge", &Blob::charge);
}

namespace {

class Pool : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        World::Get().scenes().CreateScene("Level");
        game = Entity::Create("Game");
        game->transform().localPosition = {5, 0, 0};
        prefab = Entity::Create("Spit");
        prefab->AddComponent<Blob>();
        prefab->transform().localPosition = {1, 2, 3};
        prefab->transform().localScale = {0.5f, 0.5f, 0.5f};
    }
    Entity* game = nullptr;
    Entity* prefab = nullptr;
};

TEST_F(Pool, HandsOutThePremadeCopiesLastFirstThenGrowsFromTheFirstInUse) {
    ObjectPool pool(prefab, 3, game);
    ASSERT_EQ(pool.deactiveGroup.size(), 3u);
    std::vector<Entity*> made;
    for (auto& e : pool.deactiveGroup) made.push_back(e.Get());
    for (Entity* e : made) {
        EXPECT_FALSE(e->activeSelf());
        EXPECT_EQ(e->parent(), game);
        // At the parent's origin with the template's own scale.
        EXPECT_EQ(e->transform().position(), (Vector3{5, 0, 0}));
        EXPECT_EQ(e->transform().localScale, (Vector3{0.5f, 0.5f, 0.5f}));
    }

    EXPECT_EQ(pool.Get(), made[2]);
    EXPECT_EQ(pool.Get(), made[1]);
    Entity* first = pool.Get();
    EXPECT_EQ(first, made[0]);
    // The copy takes over the state of the first entity handed out (made[2]), wherever it sits now.
    made[2]->GetComponent<Blob>()->charge = 7;
    Entity* other = Entity::Create("Elsewhere");
    made[2]->SetParent(other, false);
    Entity* grown = pool.Get();
    ASSERT_NE(grown, nullptr);
    EXPECT_TRUE(std::find(made.begin(), made.end(), grown) == made.end());
    EXPECT_FALSE(grown->activeSelf());
    EXPECT_EQ(grown->parent(), other);
    EXPECT_EQ(grown->GetComponent<Blob>()->charge, 7);
    EXPECT_EQ(pool.activeGroup.size(), 4u);
    EXPECT_EQ(pool.createdCount(), 4);

    // Get<T> hands out the component.
    pool.Deactive(first);
    EXPECT_EQ(pool.Get<Blob>(), first->GetComponent<Blob>());
}

TEST_F(Pool, HandedBackLastIsHandedOutFirstAndForeignEntitiesAreAdopted) {
    ObjectPool pool(prefab, 2, game);
    Entity* a = pool.Get();
    Entity* b = pool.Get();
    a->SetActive(true);
    b->SetActive(true);
    pool.Deactive(a);
    EXPECT_FALSE(a->activeSelf());
    EXPECT_EQ(pool.activeGroup.size(), 1u);
    EXPECT_EQ(pool.Get(), a);

    Entity* stranger = Entity::Create("Stranger");
    pool.Deactive(stranger);
    EXPECT_FALSE(stranger->activeSelf());
    EXPECT_EQ(pool.Get(), stranger);

    // Handing one back twice leaves it on the stack once: it is not handed out to two users.
    pool.Deactive(b);
    pool.Deactive(b);
    EXPECT_EQ(pool.deactiveGroup.size(), 1u);
    EXPECT_EQ(pool.Get(), b);
    EXPECT_NE(pool.Get(), b);
}

TEST_F(Pool, CleanUpKeepsTheLastHandedOutUpToMaxSizeAndDestroysTheRest) {
    ObjectPool pool(prefab, 3, game);
    std::vector<Ref<Entity>> out;
    for (int i = 0; i < 5; ++i) out.emplace_back(pool.Get());
    EXPECT_TRUE(pool.deactiveGroup.empty());
    pool.CleanUpObjects();
    Frames(1);
    EXPECT_TRUE(pool.activeGroup.empty());
    ASSERT_EQ(pool.deactiveGroup.size(), 3u);
    EXPECT_FALSE(out[0]);
    EXPECT_FALSE(out[1]);
    for (int i = 2; i < 5; ++i) {
        ASSERT_TRUE(out[i]);
        EXPECT_FALSE(out[i]->activeSelf());
    }
    // Taken from the end of the list: the last one handed out lies deepest in the stack.
    EXPECT_EQ(pool.deactiveGroup.front(), out[4]);

    // Too many on the stack: the most recently handed back go first.
    Entity* stranger = Entity::Create("Stranger");
    pool.Deactive(stranger);
    pool.CleanUpObjects();
    Frames(1);
    EXPECT_EQ(pool.deactiveGroup.size(), 3u);
    EXPECT_EQ(Object::Resolve(Ref<Entity>(stranger).Id()), nullptr);
}

TEST_F(Pool, AnEmptiedOrEmptyPoolThrowsOnGet) {
    {
        ObjectPool pool(prefab, 1, game);
        Ref<Entity> e = pool.Get();
        pool.ClearAll();
        Frames(1);
        EXPECT_FALSE(e);
        EXPECT_TRUE(pool.activeGroup.empty());
        EXPECT_TRUE(pool.deactiveGroup.empty());
        EXPECT_THROW(pool.Get(), std::logic_error);
    }
    ObjectPool none(prefab, 0, game);
    EXPECT_TRUE(none.deactiveGroup.empty());
    try {
        none.Get();
        FAIL() << "no exception";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "You should new ObjectPool and pass the default prefab first");
    }
    ObjectPool noTemplate(nullptr, 3, game);
    EXPECT_TRUE(noTemplate.deactiveGroup.empty());
}

TEST_F(Pool, EntitiesDestroyedFromOutsideAreSkipped) {
    ObjectPool pool(prefab, 3, game);
    Entity* bottom = pool.deactiveGroup[0].Get();
    Entity::Destroy(pool.deactiveGroup[2].Get());
    Entity::Destroy(pool.deactiveGroup[1].Get());
    Frames(1);
    // The live one under the destroyed ones is used, not a new copy.
    EXPECT_EQ(pool.Get(), bottom);
    EXPECT_EQ(pool.createdCount(), 3);

    // The template in use is gone: the next live entity in use is copied.
    Entity* second = pool.Get();
    EXPECT_EQ(pool.createdCount(), 4);
    Entity::Destroy(bottom);
    Frames(1);
    Entity* third = pool.Get();
    ASSERT_NE(third, nullptr);
    EXPECT_NE(third, second);
    EXPECT_EQ(pool.activeGroup.front().Get(), second);

    // Handing back a destroyed entity or clearing a pool whose entities are gone does nothing harmful.
    Entity::Destroy(second);
    Entity::Destroy(third);
    Frames(1);
    pool.Deactive(nullptr);
    pool.CleanUpObjects();
    EXPECT_TRUE(pool.deactiveGroup.empty());
    EXPECT_THROW(pool.Get(), std::logic_error);
    pool.ClearAll();
}

TEST_F(Pool, AWarmPoolCreatesNothingWhileItsEntitiesCycle) {
    ObjectPool pool(prefab, 4, game);
    Frames(1);
    size_t live = Object::LiveCount();
    for (int frame = 0; frame < 100; ++frame) {
        std::vector<Entity*> taken;
        for (int i = 0; i < 4; ++i) {
            taken.push_back(pool.Get());
            taken.back()->SetActive(true);
        }
        Frames(1);
        for (Entity* e : taken) pool.Deactive(e);
    }
    EXPECT_EQ(pool.createdCount(), 4);
    EXPECT_EQ(Object::LiveCount(), live);
}

}  // namespace
