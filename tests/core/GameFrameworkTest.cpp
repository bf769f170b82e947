/*
 * Runs the game and item base classes through small probe types and checks who is called, in which
 * order, and who stays listed. A begun game collects the active items of the scene, then forwards
 * each fixed, normal and late update to its list. The items write these calls into one shared log,
 * which the tests compare with an expected sequence. Many tests change the list or destroy objects
 * from inside an item's update, because the walk over the items has to survive that. Items are
 * created first, one frame is run, and then the game is begun.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Game.h"
#include "core/GameItem.h"
#include "engine/core/Entity.h"
#include "engine/core/Query.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace ProbeGame {

// Shared by the items of a test as label.Method entries in call order. It lives outside the items
// so that the calls of a destroyed one can still be read; SetUp empties it.
std::vector<std::string> calls;

class GameItem;

// Counts what reaches the game. Each override passes the call on to the base class, which does the
// forwarding to the items; without that the items would get nothing.
class Game : public ::BaseGame::Game<Game, GameItem> {
public:
    int updates = 0, fixedUpdates = 0, lateUpdates = 0, cleanups = 0;
    float lastFixedDt = 0;
    void UpdateGame(float dt) override {
        ++updates;
        ::BaseGame::Game<Game, GameItem>::UpdateGame(dt);
    }
    void FixedUpdateGame(float dt) override {
        ++fixedUpdates;
        lastFixedDt = dt;
        ::BaseGame::Game<Game, GameItem>::FixedUpdateGame(dt);
    }
    void LateUpdateGame(float dt) override {
        ++lateUpdates;
        ::BaseGame::Game<Game, GameItem>::LateUpdateGame(dt);
    }
    void Cleanup() override {
        ++cleanups;
        ::BaseGame::Game<Game, GameItem>::Cleanup();
    }
};

// Logs each callback under its label. BeginGame calls the base version before logging.
class GameItem : public ::BaseGame::GameItem<Game, GameItem> {
public:
    std::string label = "item";
    // Lets a test act in the middle of the walk, for example by deleting, spawning or adopting
    // items.
    std::function<void(GameItem&)> onUpdate;
    void BeginGame() override {
        ::BaseGame::GameItem<Game, GameItem>::BeginGame();
        calls.push_back(label + ".Begin");
    }
    void EndGame() override { calls.push_back(label + ".End"); }
    void UpdateGame(float) override {
        // Logged before the hook runs, so an item that destroys itself in the hook still shows its
        // Update.
        calls.push_back(label + ".Update");
        if (onUpdate) onUpdate(*this);
    }
    void FixedUpdateGame(float) override { calls.push_back(label + ".Fixed"); }
    void LateUpdateGame(float) override { calls.push_back(label + ".Late"); }
};

}  // namespace ProbeGame

namespace {

using ProbeGame::calls;
using RunState = BaseGame::BaseGame::RunState;

class GameFrameworkTest : public EngineTest {
protected:
    ProbeGame::Game* game = nullptr;
    // Leaves the game idle. Each test begins it itself, after its items are in the scene.
    void SetUp() override {
        EngineTest::SetUp();
        calls.clear();
        World::Get().scenes().CreateScene("Level");
        game = Entity::Create("Game")->AddComponent<ProbeGame::Game>();
    }
    // Creates the item in the scene without telling the game about it; BeginGame finds it there.
    // The active state is set before the component is added, so a hidden item is inactive from the
    // start.
    ProbeGame::GameItem* Item(const std::string& label, bool active = true) {
        Entity* e = Entity::Create(label);
        e->SetActive(active);
        auto* item = e->AddComponent<ProbeGame::GameItem>();
        item->label = label;
        return item;
    }
    std::vector<std::string> Labels() const {
        std::vector<std::string> out;
        // A dead entry is shown as <gone>, so an expected list of labels also proves that no empty
        // reference was left behind.
        for (auto& ref : game->gameItems) out.push_back(ref ? ref->label : "<gone>");
        return out;
    }
    // Only the item calls of one frame, in order.
    std::vector<std::string> Frame() {
        calls.clear();
        // With 0.02 seconds a frame holds one fixed step here, so the expected sequences have one
        // Fixed call for each item.
        Frames(1, 0.02f);
        return calls;
    }
};

// Being idle is not having ended: HasEnd is false, yet no update is forwarded and a result is
// refused without a cleanup.
TEST_F(GameFrameworkTest, AGameNeverBegunStaysIdleAndRunsNothing) {
    Item("a");
    Frames(5, 0.02f);
    EXPECT_EQ(game->runState, RunState::IDLE);
    EXPECT_FALSE(game->HasEnd());
    EXPECT_EQ(game->updates + game->fixedUpdates + game->lateUpdates, 0);
    game->SetWin();  // not running: ignored
    EXPECT_EQ(game->runState, RunState::IDLE);
    EXPECT_EQ(game->cleanups, 0);
    EXPECT_FLOAT_EQ(game->GetDeltaTime(), 0.02f);  // the frame time is kept whatever the state
}

// Each phase goes through the whole list before the next one starts, in the order in which the
// items were created. The inactive item is not collected by BeginGame and so never appears in the
// log.
TEST_F(GameFrameworkTest, BegunGameForwardsEveryCallbackToItsItemsInOrder) {
    Item("a");
    Item("b");
    Item("hidden", false);
    Frames(1);
    game->BeginGame();
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Begin", "b.Begin"}));
    EXPECT_EQ(Frame(),
              (std::vector<std::string>{"a.Fixed", "b.Fixed", "a.Update", "b.Update", "a.Late", "b.Late"}));
    EXPECT_FLOAT_EQ(game->lastFixedDt, Time::fixedDeltaTime);
    EXPECT_EQ(game->gameItems[0]->game.Get(), game);
}

// The result is settled by the first call. SetLose after SetWin changes neither the state nor the
// cleanup count.
TEST_F(GameFrameworkTest, TheFirstResultStaysAndCleanupRunsOnce) {
    Frames(1);
    game->BeginGame();
    game->SetWin();
    game->SetLose();
    EXPECT_EQ(game->runState, RunState::WIN);
    EXPECT_TRUE(game->HasWon());
    EXPECT_FALSE(game->HasLost());
    EXPECT_EQ(game->cleanups, 1);
    int before = game->updates;
    Frames(3);
    EXPECT_EQ(game->updates, before);  // nothing forwarded once ended
}

// An item that was added by hand and is also in the scene at the begin gets two Begin calls, so an
// item's BeginGame must bear being repeated. The list itself refuses duplicates.
TEST_F(GameFrameworkTest, AnItemAddedByHandBeforeTheBeginIsBegunTwiceButListedOnce) {
    auto* a = Item("a");
    Item("b");
    Frames(1);
    game->AddObject(a);
    game->BeginGame();
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Begin", "a.Begin", "b.Begin"}));
    EXPECT_EQ(Labels(), (std::vector<std::string>{"a", "b"}));
    a->Delete();
    game->AddObject(a);  // adding again clears the mark
    EXPECT_FALSE(a->IsDeleted());
    EXPECT_EQ(Labels(), (std::vector<std::string>{"a", "b"}));
}

// Delete only sets a mark. In the same frame b misses its Late call; in the next it gets no Fixed
// call, and the update walk gives it End in its old place between a and c, then destroys it.
// Removing it there must not make the walk jump over c.
TEST_F(GameFrameworkTest, AnItemThatMarksItselfIsEndedAndDestroyedOnTheNextWalk) {
    Item("a");
    auto* b = Item("b");
    Item("c");
    // A reference that turns false when the entity dies; the plain pointer b could not tell.
    Ref<Entity> bEntity = &b->entity();
    b->onUpdate = [](ProbeGame::GameItem& self) { self.Delete(); };
    Frames(1);
    game->BeginGame();
    EXPECT_EQ(Frame(), (std::vector<std::string>{"a.Fixed", "b.Fixed", "c.Fixed", "a.Update", "b.Update",
                                                 "c.Update", "a.Late", "c.Late"}));
    EXPECT_EQ(Frame(), (std::vector<std::string>{"a.Fixed", "c.Fixed", "a.Update", "b.End", "c.Update",
                                                 "a.Late", "c.Late"}));
    EXPECT_FALSE(bEntity);
    EXPECT_EQ(Labels(), (std::vector<std::string>{"a", "c"}));
}

// AddObject begins and lists the new item at once, but the walk in progress does not reach as far
// as entries appended during it. Otherwise an item that spawns others could lengthen its own
// frame.
TEST_F(GameFrameworkTest, AnItemSpawnedDuringTheWalkFirstUpdatesOnTheNextFrame) {
    auto* spawner = Item("spawner");
    Item("after");
    Frames(1);
    game->BeginGame();
    spawner->onUpdate = [this](ProbeGame::GameItem& self) {
        game->AddObject(Item("spawned"));
        // Without this the spawner would add another item on each later frame.
        self.onUpdate = nullptr;
    };
    auto first = Frame();
    EXPECT_EQ(std::count(first.begin(), first.end(), "spawned.Update"), 0);
    EXPECT_EQ(std::count(first.begin(), first.end(), "spawned.Begin"), 1);
    EXPECT_EQ(Labels(), (std::vector<std::string>{"spawner", "after", "spawned"}));
    auto second = Frame();
    EXPECT_EQ(std::count(second.begin(), second.end(), "spawned.Update"), 1);
}

// An ended game no longer walks its items, so nobody tidies the list: the marked entity is
// destroyed, but its entry still counts and the size stays 2.
TEST_F(GameFrameworkTest, AfterTheEndMarkedItemsAreDestroyedAtOnceButStayListed) {
    auto* a = Item("a");
    Item("b");
    Frames(1);
    game->BeginGame();
    Ref<Entity> aEntity = &a->entity();
    a->Delete();
    game->SetLose();
    Frames(1);
    EXPECT_FALSE(aEntity);
    EXPECT_EQ(game->gameItems.size(), 2u);
    EXPECT_TRUE(game->HasLost());
}

// An item asks its game for the state, and the answer without a game is that it has ended. SetWin
// and SetLose must then do nothing instead of following an empty reference.
TEST_F(GameFrameworkTest, AnOrphanedItemBehavesAsIfItsGameHadEnded) {
    auto* a = Item("a");
    Frames(1);
    game->BeginGame();
    EXPECT_FALSE(a->HasEnd());
    Entity::Destroy(&game->entity());
    Frames(1);
    EXPECT_TRUE(a->HasEnd());
    a->SetWin();
    a->SetLose();
    EXPECT_EQ(a->game.Get(), nullptr);
}

// Releasing is not deleting. The item loses its game and its place in the list, gets no End call,
// and its entity is still there a frame later. Adopted again, it goes to the back of the list.
TEST_F(GameFrameworkTest, ReleasedItemKeepsItsEntityAndGetsNoEnd) {
    auto* a = Item("a");
    Item("b");
    Frames(1);
    game->BeginGame();
    calls.clear();
    game->RemoveObject(a);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(a->game.Get(), nullptr);
    EXPECT_EQ(Labels(), (std::vector<std::string>{"b"}));
    Frames(1);
    EXPECT_TRUE(Ref<Entity>(&a->entity()));
    game->AddObject(a);  // and can be adopted again
    EXPECT_EQ(Labels(), (std::vector<std::string>{"b", "a"}));
}

// Nobody tells the game that b is gone. The walk meets the empty reference, calls nothing on it
// and removes the entry.
TEST_F(GameFrameworkTest, AnItemDestroyedFromOutsideIsDroppedFromTheWalk) {
    Item("a");
    auto* b = Item("b");
    Frames(1);
    game->BeginGame();
    Entity::DestroyImmediate(&b->entity());
    EXPECT_EQ(Frame(), (std::vector<std::string>{"a.Fixed", "a.Update", "a.Late"}));
    EXPECT_EQ(Labels(), (std::vector<std::string>{"a"}));
}

// Entries die both ahead of the walk and at the walk's own position. The item c is gone before its
// turn and gets no Update, b gets its Update but no Late, and only a remains listed.
TEST_F(GameFrameworkTest, ItemsDestroyedAtOnceDuringTheWalkLeaveNoEntryBehind) {
    auto* a = Item("a");
    auto* b = Item("b");
    Item("c");
    // a takes c with it; b goes on its own.
    a->onUpdate = [](ProbeGame::GameItem&) { Entity::DestroyImmediate(FindEntity("c")); };
    b->onUpdate = [](ProbeGame::GameItem& self) { Entity::DestroyImmediate(&self.entity()); };
    Frames(1);
    game->BeginGame();
    EXPECT_EQ(Frame(),
              (std::vector<std::string>{"a.Fixed", "b.Fixed", "c.Fixed", "a.Update", "b.Update", "a.Late"}));
    EXPECT_EQ(Labels(), (std::vector<std::string>{"a"}));
}

// Adding an item to a second game takes it out of the first one's list, so no two games update it.
TEST_F(GameFrameworkTest, AnItemHasOneGame) {
    auto* a = Item("a");
    Frames(1);
    game->BeginGame();
    auto* second = Entity::Create("Second")->AddComponent<ProbeGame::Game>();
    second->AddObject(a);
    EXPECT_EQ(a->game.Get(), second);
    EXPECT_TRUE(game->gameItems.empty());
    ASSERT_EQ(second->gameItems.size(), 1u);
    Entity::DestroyImmediate(&a->entity());
    // The second game was never begun and so does not walk its list; the entry stays, as an empty
    // reference.
    EXPECT_EQ(second->gameItems[0], nullptr);
}

// Another game adopts an item while the first game walks its list: the item before, the one walking, or one
// after. Every other item stays listed once, in order, and is updated once.
TEST_F(GameFrameworkTest, AnItemAdoptedByAnotherGameDuringTheWalkLeavesBothListsWhole) {
    // The item b does the adopting, so these are the places before it, at it and after it. The
    // item d is never adopted and shows whether the walk skips or repeats an entry once the list
    // has shrunk.
    const char* const adoptedCases[] = {"a", "b", "c"};
    for (const char* adopted : adoptedCases) {
        SCOPED_TRACE(adopted);
        // Each case needs its own world; items left from the case before would be collected by the
        // new game.
        World::Reset();
        World::Get().scenes().CreateScene("Level");
        calls.clear();
        game = Entity::Create("Game")->AddComponent<ProbeGame::Game>();
        auto* second = Entity::Create("Second")->AddComponent<ProbeGame::Game>();
        // Otherwise the second game would collect the four items itself when it begins, and there
        // would be nothing left to adopt.
        second->autoAddItems = false;
        ProbeGame::GameItem* items[] = {Item("a"), Item("b"), Item("c"), Item("d")};
        Frames(1);
        game->BeginGame();
        second->BeginGame();
        ProbeGame::GameItem* target = FindEntity(adopted)->GetComponent<ProbeGame::GameItem>();
        items[1]->onUpdate = [second, target](ProbeGame::GameItem& self) {
            second->AddObject(target);
            self.onUpdate = nullptr;
        };
        auto frame = Frame();
        std::vector<std::string> rest;
        for (const char* label : {"a", "b", "c", "d"})
            if (std::string(label) != adopted) rest.push_back(label);
        // (The adopted item may run twice in this frame: the second game walks after the first.)
        for (const std::string& label : rest)
            EXPECT_EQ(std::count(frame.begin(), frame.end(), label + ".Update"), 1) << label;
        EXPECT_EQ(Labels(), rest);
        ASSERT_EQ(second->gameItems.size(), 1u);
        EXPECT_EQ(second->gameItems[0], target);
        EXPECT_EQ(target->game.Get(), second);
        // The next frame updates every item once, through its one game.
        frame = Frame();
        for (const char* label : {"a", "b", "c", "d"})
            EXPECT_EQ(std::count(frame.begin(), frame.end(), std::string(label) + ".Update"), 1) << label;
    }
}

// The walk has to notice that its own game is gone. With DestroyImmediate it stops after b and c
// gets no Update; with Destroy the game lives until the frame is over, so c is still updated.
TEST_F(GameFrameworkTest, AnItemThatDestroysItsGameDuringTheWalkStopsTheWalkSafely) {
    struct Case {
        const char* name;
        bool immediate;
    };
    for (const Case& c : {Case{"at once", true}, Case{"at the end of the frame", false}}) {
        SCOPED_TRACE(c.name);
        World::Reset();
        World::Get().scenes().CreateScene("Level");
        calls.clear();
        game = Entity::Create("Game")->AddComponent<ProbeGame::Game>();
        auto* a = Item("a");
        auto* b = Item("b");
        Item("c");
        Frames(1);
        game->BeginGame();
        // Tells afterwards whether the game is dead, without touching the game pointer.
        Ref<ProbeGame::Game> gameRef = game;
        const bool immediate = c.immediate;
        b->onUpdate = [immediate](ProbeGame::GameItem& self) {
            Entity* gameEntity = &self.game->entity();
            self.onUpdate = nullptr;
            if (immediate)
                Entity::DestroyImmediate(gameEntity);
            else
                Entity::Destroy(gameEntity);
        };
        auto frame = Frame();
        EXPECT_FALSE(gameRef);
        EXPECT_EQ(std::count(frame.begin(), frame.end(), "a.Update"), 1);
        EXPECT_EQ(std::count(frame.begin(), frame.end(), "b.Update"), 1);
        // At once, the walk ends with its game; otherwise the frame finishes first.
        EXPECT_EQ(std::count(frame.begin(), frame.end(), "c.Update"), immediate ? 0 : 1);
        EXPECT_TRUE(a->HasEnd());
        EXPECT_EQ(b->game.Get(), nullptr);
        Frames(2);  // the orphans run on without a game
    }
}

// The engine's start of the entity must not put a game that is already running back to idle, nor
// cost it the update of that first frame.
TEST_F(GameFrameworkTest, AGameBegunBeforeItsFirstFrameKeepsRunning) {
    // Activated and begun in the same frame: the engine starts the entity afterwards.
    auto* late = Entity::Create("LateGame")->AddComponent<ProbeGame::Game>();
    late->autoAddItems = false;
    late->BeginGame();
    Frames(1);
    EXPECT_EQ(late->runState, RunState::RUNNING);
    EXPECT_EQ(late->updates, 1);
}

}  // namespace
