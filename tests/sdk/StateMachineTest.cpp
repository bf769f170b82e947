/*
 * Checks the stack of UI states by the order of the callbacks it makes. States made by the fixture
 * write "label.event" into a shared list, and the tests compare that list, the state on top and
 * whether each state's GUI object is active. The list is cleared before a test and again just
 * before the step under test, so that the preparation does not count. The last test covers a typed
 * state, which can be reached through a static Instance().
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Entity.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "sdk/StateMachine.h"
#include "tests/support/EngineFixture.h"

using namespace engine;
using Nubrisk::IState;
using Nubrisk::StateMachine;

namespace {

std::vector<std::string> calls;

// Each override records its call and then hands on to the base, so the tests see the order without
// losing the normal behaviour that the visibility checks rely on.
struct UiState : IState<> {
    std::string label;
    void onSuspend() override {
        Record("suspend");
        IState::onSuspend();
    }
    void onResume() override {
        Record("resume");
        IState::onResume();
    }
    void onEnter() override {
        Record("enter");
        IState::onEnter();
    }
    void onExit() override {
        Record("exit");
        IState::onExit();
    }
    void Record(const char* what) { calls.push_back(label + "." + what); }
};

struct MenuState : IState<MenuState> {};

class StateMachineTest : public EngineTest {
protected:
    StateMachine* machine = nullptr;
    void SetUp() override {
        EngineTest::SetUp();
        calls.clear();
        World::Get().scenes().CreateScene("Menus");
        machine = Entity::Create("States")->AddComponent<StateMachine>();
    }
    // The GUI object starts inactive, so finding it active later means that the state machine's
    // calls brought it up.
    UiState* Make(const std::string& label) {
        Entity* e = Entity::Create(label);
        Entity* gui = Entity::Create(label + "Gui", e);
        gui->SetActive(false);
        UiState* s = e->AddComponent<UiState>();
        s->label = label;
        s->guiMain = gui;
        return s;
    }
    // Reads the object's own flag, whatever its parents are set to.
    static bool Shown(UiState* s) { return s->guiMain->activeSelf(); }
};

TEST_F(StateMachineTest, PushSuspendsTheTopAndPopResumesIt) {
    UiState* a = Make("A");
    UiState* b = Make("B");
    machine->PushState(a);
    machine->PushState(b);
    EXPECT_EQ(machine->Count(), 2);
    EXPECT_EQ(machine->CurrentState(), b);
    EXPECT_FALSE(Shown(a));
    EXPECT_TRUE(Shown(b));
    machine->PopState();
    // The old top is suspended before the new one enters, and on a pop the top exits before the
    // one below resumes. The popped state gets no suspend first, unlike in a switch.
    EXPECT_EQ(calls, (std::vector<std::string>{"A.enter", "A.suspend", "B.enter", "B.exit", "A.resume"}));
    EXPECT_TRUE(Shown(a));
    EXPECT_FALSE(Shown(b));
    machine->PopState();
    machine->PopState();  // empty: nothing
    EXPECT_EQ(machine->CurrentState(), nullptr);
}

TEST_F(StateMachineTest, SwitchReplaceAndRefreshLeaveOnlyTheNewStateShown) {
    struct Case {
        const char* name;
        void (*change)(StateMachine&, IState<>*);
        std::vector<std::string> expected;
    };
    // The three differ in reach and in callbacks. Switching suspends and exits the whole stack
    // from the top down, replacing does so for the top alone, and refreshing exits the whole stack
    // without suspending. No state below is resumed on the way.
    const Case cases[] = {
        {"switch",
         [](StateMachine& m, IState<>* s) { m.SwitchState(s); },
         {"B.suspend", "B.exit", "A.suspend", "A.exit", "C.enter"}},
        {"replace",
         [](StateMachine& m, IState<>* s) { m.ReplaceState(s); },
         {"B.suspend", "B.exit", "C.enter"}},
        {"refresh",
         [](StateMachine& m, IState<>* s) { m.RefreshWithState(s); },
         {"B.exit", "A.exit", "C.enter"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the stack directly, without exit calls. The states of the previous row stay in
        // the scene but take no further part.
        machine->stateStack.clear();
        UiState* a = Make("A");
        UiState* b = Make("B");
        UiState* next = Make("C");
        machine->PushState(a);
        // With false, A is not suspended by the push, so an "A.suspend" seen later comes from the
        // change itself.
        machine->PushState(b, false);  // A stays shown under B
        calls.clear();
        c.change(*machine, next);
        EXPECT_EQ(calls, c.expected);
        EXPECT_EQ(machine->CurrentState(), next);
        EXPECT_TRUE(Shown(next));
        EXPECT_FALSE(Shown(b));
        // Replacing leaves A under C, which makes 2; the other two leave C alone.
        EXPECT_EQ(machine->Count(), std::string(c.name) == "replace" ? 2 : 1);
    }
}

TEST_F(StateMachineTest, TypedStateRegistersItselfAndReadsAsNoneOnceDestroyed) {
    Entity* e = Entity::Create("Menu");
    MenuState* menu = e->AddComponent<MenuState>();
    EXPECT_EQ(MenuState::Instance(), menu);
    Entity::Destroy(e);
    // The destruction is carried out within this frame. After it Instance() answers null, not a
    // pointer to the destroyed state.
    Frames(1);
    EXPECT_EQ(MenuState::Instance(), nullptr);
}

}  // namespace
