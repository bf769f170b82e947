/*
 * Checks the order in which one step of the world runs its phases, and which components it lists
 * for which callbacks. Callbacks, hooks and a routine append phase names to one shared vector,
 * which is then compared with the phases in their declared order. The second half counts listeners
 * per callback as components are added and destroyed, then checks that updates go on correctly
 * when some components are destroyed or disabled between frames. The shared vector is cleared in
 * SetUp, since it outlives the single test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/EngineFixture.h"
#include "engine/core/Entity.h"
#include "engine/core/Fields.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"

using namespace engine;

namespace {

std::vector<std::string> frame;

void Mark(FramePhase phase) {
    frame.push_back(PhaseName(phase));
}

struct Everything : Component {
    void Start() override { Mark(FramePhase::Start); }
    void FixedUpdate() override { Mark(FramePhase::FixedUpdate); }
    void Update() override { Mark(FramePhase::Update); }
    void LateUpdate() override { Mark(FramePhase::LateUpdate); }
};

// The phase is a field because OnDestroy can run in two places: at the Destruction phase by
// default, or during SceneLoads when the owning scene is unloaded.
struct MarksDestruction : Component {
    FramePhase phase = FramePhase::Destruction;
    void OnDestroy() override { Mark(phase); }
};

struct RoutineHost : Component {};

// Each wait moves the routine to a later point: the first mark comes when it resumes on the next
// frame, the second at the end of that same frame. One step therefore records both.
Routine NextFrameThenEnd() {
    co_await NextFrame();
    Mark(FramePhase::Routines);
    co_await WaitForEndOfFrame();
    Mark(FramePhase::EndOfFrame);
}

class FrameOrder : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        frame.clear();
        World::Get().scenes().CreateScene("Test");
    }
    void TearDown() override {
        // The hooks are taken off before the base tear-down, while World::Get() still gives the
        // world they were added to.
        for (auto [hook, token] : tokens) hook->Remove(token);
        World::Get().onPhysicsStep.Remove(physicsToken);
        EngineTest::TearDown();
    }
    // A token is needed to remove a listener from the event that issued it, so each is kept
    // together with its event.
    std::vector<std::pair<Event<>*, Event<>::Token>> tokens;
    Event<float>::Token physicsToken = 0;
};

TEST_F(FrameOrder, AFrameRunsItsPhasesInTheWrittenOrderWhateverOrderModulesJoin) {
    // Modules join in reverse order of the frame.
    for (int p = static_cast<int>(FramePhase::Count) - 1; p >= 0; --p) {
        auto phase = static_cast<FramePhase>(p);
        // Hook returns null for a phase that outside code cannot join. Those phases are covered by
        // the components, the routine and the scene unload set up below.
        if (Event<>* hook = World::Get().Hook(phase))
            tokens.emplace_back(hook, hook->Add([phase] { Mark(phase); }));
    }
    // This event passes a float, so it does not fit the list of Event<> tokens and keeps its token
    // separately.
    physicsToken = World::Get().onPhysicsStep.Add([](float) { Mark(FramePhase::PhysicsStep); });

    // Something for each core phase: a scene to unload, a new component, a routine, an entity to destroy.
    auto& scenes = World::Get().scenes();
    Scene* test = scenes.GetActiveScene();
    Scene* old = scenes.LoadSceneFromText("Old", R"({"entities": []})", LoadSceneMode::Additive);
    // Entity::Create puts new entities in the active scene. "Old" is made active just long enough
    // to receive "Unloaded", then "Test" takes over again so the rest is not unloaded with it.
    ASSERT_TRUE(scenes.SetActiveScene(old));
    Entity::Create("Unloaded")->AddComponent<MarksDestruction>()->phase = FramePhase::SceneLoads;
    ASSERT_TRUE(scenes.SetActiveScene(test));
    scenes.UnloadSceneAsync(old);
    Entity::Create("Host")->AddComponent<Everything>();
    Entity::Create("Routines")->AddComponent<RoutineHost>()->StartRoutine(NextFrameThenEnd());
    Entity* doomed = Entity::Create("Doomed");
    doomed->AddComponent<MarksDestruction>();
    Entity::Destroy(doomed);

    // Stepping by exactly fixedDeltaTime makes FixedUpdate and PhysicsStep run once. With none or
    // two, the comparison of whole lists would fail.
    World::Get().Step(Time::fixedDeltaTime);  // exactly one fixed step
    std::vector<std::string> expected;
    for (int p = 0; p < static_cast<int>(FramePhase::Count); ++p)
        expected.push_back(PhaseName(static_cast<FramePhase>(p)));
    // Comparing the full lists catches a phase that is missing, repeated or out of place. Count
    // ends the loop and is not itself a phase.
    EXPECT_EQ(frame, expected);
}

}  // namespace

namespace {

struct Drawn : Component {};  // a renderer or collider: no per-frame callbacks
struct Moves : Component {
    int updates = 0;
    void Update() override { ++updates; }
};
// Update is inherited from Moves and the pause callback is added here, so this type must be listed
// for both.
struct MovesAndListens : Moves {
    void OnApplicationPause(bool) override {}
};
// Its callbacks come from a base between it and Component, as a mini-game's from its framework.
struct Ticking : Component {
    void Update() override {}
    void FixedUpdate() override {}
    void LateUpdate() override {}
};
// Overrides nothing itself, so its callbacks are found only if the bases between it and Component
// are looked at too.
struct Game : Ticking {};

// No fields are declared; the registration is there so that AddComponentByName can find the type
// by its text name.
ZP_COMPONENT(Moves, "Test.Moves") {}

TEST_F(FrameOrder, ComponentsAreListedOnlyForTheCallbacksTheyOverride) {
    static_assert(Component::CallbacksOf<Drawn>() == 0);
    static_assert(Component::CallbacksOf<Game>() ==
                  (CallbackBit(Callback::Update) | CallbackBit(Callback::FixedUpdate) |
                   CallbackBit(Callback::LateUpdate)));
    struct Case {
        const char* name;
        std::function<void(Entity&)> add;
        // The number of listeners expected for each callback while the case's component is the
        // only one in the world.
        size_t update, fixed, late, pause;
    };
    const Case cases[] = {
        {"drawn", [](Entity& e) { e.AddComponent<Drawn>(); }, 0, 0, 0, 0},
        {"moves", [](Entity& e) { e.AddComponent<Moves>(); }, 1, 0, 0, 0},
        {"moves and listens", [](Entity& e) { e.AddComponent<MovesAndListens>(); }, 1, 0, 0, 1},
        {"a game", [](Entity& e) { e.AddComponent<Game>(); }, 1, 1, 1, 0},
        {"by name", [](Entity& e) { e.AddComponentByName("Test.Moves"); }, 1, 0, 0, 0},
    };
    World& world = World::Get();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Entity* e = Entity::Create(c.name);
        c.add(*e);
        EXPECT_EQ(world.listenerCount(Callback::Update), c.update);
        EXPECT_EQ(world.listenerCount(Callback::FixedUpdate), c.fixed);
        EXPECT_EQ(world.listenerCount(Callback::LateUpdate), c.late);
        EXPECT_EQ(world.listenerCount(Callback::ApplicationPause), c.pause);
        EXPECT_EQ(world.componentCount(), 1u);
        // DestroyImmediate takes effect at once, so the counts can be checked without running a
        // frame and the next case starts from zero.
        Entity::DestroyImmediate(e);
        EXPECT_EQ(world.listenerCount(Callback::Update), 0u);
        EXPECT_EQ(world.componentCount(), 0u);
    }
}

TEST_F(FrameOrder, ListedComponentsKeepTheirOrderAndSafetyAcrossDestruction) {
    std::vector<Moves*> moves;
    for (int i = 0; i < 6; ++i) {
        Entity* e = Entity::Create("M");
        // A component without callbacks sits on each entity beside the counted one, so the list of
        // all components and the list for Update differ.
        e->AddComponent<Drawn>();
        moves.push_back(e->AddComponent<Moves>());
    }
    Frames(1);
    Entity::DestroyImmediate(&moves[1]->entity());
    // Destroy waits for the end of the frame, unlike DestroyImmediate above, so this entity is
    // still present when the next frame begins.
    Entity::Destroy(&moves[4]->entity());
    moves[2]->SetEnabled(false);
    Frames(2);
    // All six count 1 in the first frame. Entity 1 is gone before the next two, entity 4 goes
    // during them, and entity 2 is disabled and stays at 1; the others reach 3.
    const int expected[] = {3, -1, 1, 3, -1, 3};  // -1: destroyed
    for (size_t i = 0; i < moves.size(); ++i) {
        // The pointers at -1 refer to destroyed components and must not be read, so they are
        // skipped.
        if (expected[i] >= 0) {
            EXPECT_EQ(moves[i]->updates, expected[i]) << i;
        }
    }
    // Six less the two destroyed is four: the disabled component stays listed even though it is
    // not updated.
    EXPECT_EQ(World::Get().listenerCount(Callback::Update), 4u);
}

}  // namespace
