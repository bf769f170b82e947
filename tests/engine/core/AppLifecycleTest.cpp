/*
 * Sends pause, focus and quit changes through AppLifecycle and compares the callbacks that
 * listeners receive, in exact order. Each Listener appends its label and the event to one shared
 * list, which is cleared before every test. The cases cover repeated states, quitting while
 * running or minimised, and listeners that are added, destroyed or disabled around a change.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/EngineFixture.h"
#include "engine/core/AppLifecycle.h"
#include "engine/core/Entity.h"
#include "engine/core/Query.h"
#include "engine/core/SceneManager.h"

using namespace engine;

namespace {

// Shared by all listeners, so it records the order between them as well as within each one.
std::vector<std::string> heard;

struct Listener : Component {
    std::string label = "l";
    void OnApplicationPause(bool p) override { heard.push_back(label + (p ? ".pause" : ".resume")); }
    void OnApplicationFocus(bool f) override { heard.push_back(label + (f ? ".focus" : ".blur")); }
    void OnApplicationQuit() override { heard.push_back(label + ".quit"); }
};

class AppLifecycleTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        heard.clear();
        World::Get().scenes().CreateScene("Test");
    }
    // The label is set after AddComponent, so a callback during the adding itself would still
    // carry the default label.
    Listener* Add(const std::string& label) {
        auto* l = Entity::Create(label)->AddComponent<Listener>();
        l->label = label;
        return l;
    }
    // What a minimised and restored window reports.
    static void Minimise() {
        AppLifecycle::SetFocused(false);
        AppLifecycle::SetPaused(true);
    }
    // Undoes Minimise in reverse order: resumed first, then focused.
    static void Restore() {
        AppLifecycle::SetPaused(false);
        AppLifecycle::SetFocused(true);
    }
};

TEST_F(AppLifecycleTest, MinimiseAndRestoreReachEveryListenerInOrder) {
    Add("a");
    Add("b");
    Frames(1);
    Minimise();
    EXPECT_TRUE(AppLifecycle::paused());
    EXPECT_FALSE(AppLifecycle::focused());
    Restore();
    // Each change reaches all listeners before the next change begins, so events are grouped by
    // kind and, within a kind, follow the order of adding.
    EXPECT_EQ(heard, (std::vector<std::string>{"a.blur", "b.blur", "a.pause", "b.pause", "a.resume",
                                               "b.resume", "a.focus", "b.focus"}));
}

TEST_F(AppLifecycleTest, TheSameStateTwiceIsNoChange) {
    Add("a");
    AppLifecycle::SetPaused(false);  // a fresh run is running and focused
    AppLifecycle::SetFocused(true);
    EXPECT_TRUE(heard.empty());
    AppLifecycle::SetPaused(true);
    AppLifecycle::SetPaused(true);
    AppLifecycle::Quit();
    AppLifecycle::Quit();
    // Only the pause was sent beforehand, so Quit adds the missing blur and then the quit. The
    // second SetPaused and the second Quit add nothing.
    EXPECT_EQ(heard, (std::vector<std::string>{"a.pause", "a.blur", "a.quit"}));
}

TEST_F(AppLifecycleTest, QuittingPausesFirstUnlessAlreadyPaused) {
    struct Case {
        const char* name;
        bool pausedBefore;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"running", false, {"a.blur", "a.pause", "a.quit"}},
        {"minimised", true, {"a.quit"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Quitting is remembered by the run, so each case needs a new world; otherwise the second
        // Quit would be ignored.
        World::Reset();
        World::Get().scenes().CreateScene("Test");
        Add("a");
        if (c.pausedBefore) Minimise();
        // Drops the blur and pause from Minimise, leaving only what Quit itself sends.
        heard.clear();
        AppLifecycle::Quit();
        EXPECT_EQ(heard, c.expected);
        EXPECT_TRUE(World::Get().quitRequested());
        EXPECT_TRUE(AppLifecycle::quitting());
    }
    // A new run starts running and focused again, without callbacks.
    World::Reset();
    EXPECT_FALSE(AppLifecycle::paused());
    EXPECT_TRUE(AppLifecycle::focused());
    EXPECT_FALSE(AppLifecycle::quitting());
}

TEST_F(AppLifecycleTest, AComponentAddedWhilePausedHearsOnlyTheResume) {
    Add("early");
    AppLifecycle::SetPaused(true);
    Add("late");
    Frames(2);  // frames go on while paused; nothing is told again
    AppLifecycle::SetPaused(false);
    EXPECT_EQ(heard, (std::vector<std::string>{"early.pause", "early.resume", "late.resume"}));
}

// Changes the set of listeners in the middle of a broadcast.
struct Spawner : Listener {
    // Its pause destroys b at once and adds d.
    void OnApplicationPause(bool p) override {
        Listener::OnApplicationPause(p);
        // Without this the resume would look for b, which is already destroyed, and add another d.
        if (!p) return;
        Entity::DestroyImmediate(FindEntity("b"));
        auto* d = Entity::Create("d")->AddComponent<Listener>();
        d->label = "d";
    }
};

TEST_F(AppLifecycleTest, ListenersAddedOrDestroyedDuringTheCallAreSafe) {
    // Added first so that its turn comes before b's; only then can it remove b before b is told.
    Entity::Create("s")->AddComponent<Spawner>()->label = "s";
    Add("b");
    Add("c");
    AppLifecycle::SetPaused(true);  // b is gone before its turn; d waits for the next change
    AppLifecycle::SetPaused(false);
    EXPECT_EQ(heard, (std::vector<std::string>{"s.pause", "c.pause", "s.resume", "c.resume", "d.resume"}));
}

// Covers both ways to be switched off: the component itself, or the entity that holds it.
TEST_F(AppLifecycleTest, DisabledAndInactiveComponentsAreNotTold) {
    Add("off")->SetEnabled(false);
    Add("hidden")->entity().SetActive(false);
    Add("on");
    AppLifecycle::SetFocused(false);
    EXPECT_EQ(heard, (std::vector<std::string>{"on.blur"}));
}

}  // namespace
