/*
 * Runs animators on small JSON controllers, one simulated frame at a time, and checks the state
 * they are in, the pose they write and the events they deliver. A controller is parsed from text
 * and given to an Animator on the model entity; its tracks move the child entity "Arm", and its
 * clip events call methods by name on a probe component beside the animator. The probe notes the
 * frame number of each call, so timing is compared as lists of frames. Parameters are set between
 * frames and take effect when the next frame runs.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>

#include "tests/support/EngineFixture.h"
#include "engine/animation/Animator.h"
#include "engine/core/Entity.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"

using namespace engine;

namespace {

// Records the animation events it receives with the frame they arrived in.
struct EventProbe : Component {
    // One delivered event; text stays empty for the operations that take no argument.
    struct Hit {
        std::string name;
        int64_t frame;
        std::string text;
    };
    std::vector<Hit> hits;
    // Runs inside the animator's event delivery, which lets a test replay, disable or destroy the
    // animator at that very moment.
    std::function<void(const std::string&)> onHit;
    void Record(const std::string& n, const std::string& text = {}) {
        // Stored before the handler runs, so an event counts even when its handler destroys the
        // animator that sent it.
        hits.push_back({n, Time::frameCount, text});
        if (onHit) onHit(n);
    }
    void Ping() { Record("Ping"); }
    void Pong() { Record("Pong"); }
    void Say(std::string text) { Record("Say", text); }
    std::vector<int64_t> Frames(const std::string& n) const {
        std::vector<int64_t> out;
        for (auto& h : hits)
            if (h.name == n) out.push_back(h.frame);
        return out;
    }
};

// The registered strings are what a clip event's "function" refers to. An event naming none of
// them finds no receiver here, and the "arg" of an event reaches Say as its text.
ZP_COMPONENT(EventProbe, "Test.EventProbe") {
    type.Method("Ping", &EventProbe::Ping);
    type.Method("Pong", &EventProbe::Pong);
    type.Method("Say", &EventProbe::Say);
}

// A three-state machine on a model with one arm: Idle (loop) <-> Walk (loop) on "walk"/"moving", Die from any
// state, Attack back to Idle after its exit time.
const char* kMachine = R"({
  "parameters": [{"name": "walk", "type": "trigger"}, {"name": "die", "type": "trigger"},
                 {"name": "attack", "type": "trigger"}, {"name": "moving", "type": "bool", "default": true},
                 {"name": "speedy", "type": "float"}],
  "layers": [{"name": "Base", "defaultState": "Idle",
    "states": [
      {"name": "Idle", "clip": {"length": 1, "loop": true,
         "tracks": [{"path": "Arm", "property": "rotation", "keys": [[0, [0, 0, 0]], [1, [90, 0, 0]]]}]},
       "transitions": [{"to": "Walk", "conditions": [{"param": "walk"}]},
                       {"to": "Attack", "conditions": [{"param": "attack"}]}]},
      {"name": "Walk", "clip": {"length": 0.5, "loop": true,
         "tracks": [{"path": "Arm", "property": "position", "keys": [[0, [0, 0, 0]], [0.5, [0, 2, 0]]]}]},
       "transitions": [{"to": "Idle", "conditions": [{"param": "moving", "mode": "ifNot"}]},
                       {"to": "Idle", "conditions": [{"param": "speedy", "mode": "greater", "threshold": 3}]}]},
      {"name": "Attack", "clip": {"length": 0.5,
         "tracks": [{"path": "Arm", "property": "scale", "keys": [[0, [1, 1, 1]], [0.5, [2, 2, 2]]]}]},
       "transitions": [{"to": "Idle", "hasExitTime": true, "exitTime": 1}]},
      {"name": "Die", "clip": {"length": 1}}],
    "anyStateTransitions": [{"to": "Die", "conditions": [{"param": "die"}], "canTransitionToSelf": false}]}]
})";

// The names matter: tracks find their target by the path "Arm" below the model, and the probe sits
// on the model itself, where the animator is added, to receive its events.
class AnimatorTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        World::Get().scenes().CreateScene("Test");
        model = Entity::Create("Model");
        arm = Entity::Create("Arm", model);
        probe = model->AddComponent<EventProbe>();
    }
    Animator* MakeAnimator(const char* json) {
        auto controller = AnimatorController::FromText(json, "test");
        // EXPECT and not ASSERT, since a fatal assertion can only be used in a function returning
        // void.
        EXPECT_TRUE(controller);
        auto* a = model->AddComponent<Animator>();
        a->SetController(controller);
        return a;
    }
    // During a cross-fade this is still the state being left; the one being entered is reported by
    // GetNextAnimatorStateInfo.
    std::string State(Animator* a) { return a->GetCurrentAnimatorStateInfo(0).name; }

    Entity* model = nullptr;
    Entity* arm = nullptr;
    EventProbe* probe = nullptr;
};

TEST_F(AnimatorTest, TriggersBoolsAndExitTimesDriveTheStateMachine) {
    Animator* a = MakeAnimator(kMachine);
    EXPECT_EQ(State(a), "Idle");
    struct Step {
        std::function<void()> act;
        int frames;
        const char* expected;
        const char* why;
    };
    // The steps share one animator, and each starts from the state and parameters the previous one
    // left, so their order matters. Attack lasts 0.5 s, which is 30 frames at 60 fps: 29 frames
    // after entry it is still running, and two more are enough to leave it.
    const Step steps[] = {
        {[] {}, 3, "Idle", "no parameter set: stays"},
        {[&] { a->SetTrigger("walk"); }, 1, "Walk", "trigger takes its transition on the next frame"},
        {[] {}, 5, "Walk", "the trigger was spent: nothing more happens"},
        {[&] { a->SetFloat("speedy", 3); }, 1, "Walk", "greater is strict"},
        {[&] { a->SetFloat("speedy", 3.5f); }, 1, "Idle", "float condition"},
        {[&] {
             // Has to go back below the threshold first: floats keep their value, unlike triggers,
             // and 3.5 would send Walk back to Idle again.
             a->SetFloat("speedy", 0);
             a->SetTrigger("walk");
         },
         1, "Walk", "back to walking"},
        {[&] { a->SetBool("moving", false); }, 1, "Idle", "bool condition"},
        {[&] {
             a->SetTrigger("walk");
             a->ResetTrigger("walk");
         },
         2, "Idle", "a reset trigger does nothing"},
        {[&] { a->SetTrigger("attack"); }, 1, "Attack", "into a one-shot state"},
        {[] {}, 29, "Attack", "0.5 s at 60 fps: still inside its pass"},
        {[] {}, 2, "Idle", "exit time reached: back to idle"},
        {[&] { a->SetTrigger("die"); }, 1, "Die", "any-state transition"},
        {[&] { a->SetTrigger("die"); }, 3, "Die", "no self transition: stays, trigger kept"},
        {[&] { a->SetTrigger("walk"); }, 2, "Die", "the dead state has no way out"},
    };
    for (const Step& s : steps) {
        s.act();
        Frames(s.frames);
        EXPECT_EQ(State(a), s.expected) << s.why;
    }
    // Taking a transition spends a trigger but leaves a bool as it was set.
    EXPECT_FALSE(a->GetBool("moving"));
}

TEST_F(AnimatorTest, TriggerSetWhereNoTransitionUsesItWaitsUntilOneDoes) {
    Animator* a = MakeAnimator(kMachine);
    a->SetTrigger("attack");
    // Both triggers are set, but the order of Idle's transitions in the data decides, not the
    // order of these calls. Only the trigger of the transition taken is spent.
    a->SetTrigger("walk");  // Idle tries "walk" first; "attack" stays set
    Frames(1);
    EXPECT_EQ(State(a), "Walk");
    a->SetBool("moving", false);
    Frames(1);
    EXPECT_EQ(State(a), "Idle");
    // The waiting "attack" is not used in the frame that enters Idle but in the following one, so
    // the machine makes one step per frame here.
    Frames(1);
    EXPECT_EQ(State(a), "Attack");
}

// Times are in seconds of the clip, dt is the length of a frame. expectedFrames has one entry per
// firing, counted from 1, so a number repeated means several firings in that frame.
struct EventCase {
    const char* name;
    bool loop;
    float length;
    float eventTime;
    float stateSpeed;
    float dt;
    int frames;
    std::vector<int64_t> expectedFrames;
};

// GoogleTest finds this by its name and argument type; without it a failing case would be printed
// as raw bytes.
void PrintTo(const EventCase& c, std::ostream* os) {
    *os << c.name;
}

class AnimationEvents : public AnimatorTest, public ::testing::WithParamInterface<EventCase> {};

TEST_P(AnimationEvents, FireOncePerPassAtTheFrameThatReachesThem) {
    const EventCase& c = GetParam();
    // The layer has no default state and no name; its single state is the one that starts.
    std::string json = R"({"layers": [{"states": [{"name": "S", "speed": )" + std::to_string(c.stateSpeed) +
                       R"(, "clip": {"length": )" + std::to_string(c.length) + R"(, "loop": )" +
                       (c.loop ? "true" : "false") + R"(, "events": [{"time": )" +
                       std::to_string(c.eventTime) + R"(, "function": "Ping"}]}}]}]})";
    MakeAnimator(json.c_str());
    Frames(c.frames, c.dt);
    EXPECT_EQ(probe->Frames("Ping"), c.expectedFrames) << c.name;
}

// An event fires in the frame whose time span reaches it, the end of the span included: 0.25 s at
// 0.1 s a frame falls in the third, 0.2 to 0.3. With a 0.25 s loop and 0.625 s frames, the event
// at 0.125 comes due at 0.125, 0.375 and 0.625 in frame 1, then at 0.875 and 1.125 in frame 2.
// Frames of 0.125 s are exact in binary, so the boundary cases really land on the event.
INSTANTIATE_TEST_SUITE_P(
    Table, AnimationEvents,
    ::testing::Values(
        EventCase{"mid clip", false, 1, 0.25f, 1, 0.1f, 10, {3}},
        EventCase{"at time zero fires on entry", false, 1, 0, 1, 0.1f, 5, {1}},
        EventCase{"at the very end, once", false, 1, 1, 1, 0.3f, 8, {4}},
        EventCase{"skipped over by a long frame", false, 1, 0.2f, 1, 0.5f, 3, {1}},
        EventCase{"a frame ending exactly on it", false, 1, 0.5f, 1, 0.125f, 8, {4}},
        EventCase{"looping: every cycle", true, 0.5f, 0.25f, 1, 0.1f, 12, {3, 8}},
        EventCase{"looping: time zero at every wrap", true, 0.5f, 0, 1, 0.125f, 9, {1, 4, 8}},
        EventCase{"looping: several cycles in one frame", true, 0.25f, 0.125f, 1, 0.625f, 2, {1, 1, 1, 2, 2}},
        EventCase{"state speed doubles the clock", false, 1, 0.5f, 2, 0.125f, 6, {2}}),
    [](const ::testing::TestParamInfo<EventCase>& info) {
        // Test names may hold only letters, digits and underscores: "mid clip" becomes "mid_clip".
        // The results must also stay distinct within the table.
        std::string n;
        for (const char* p = info.param.name; *p; ++p)
            n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return n;
    });

TEST_F(AnimatorTest, PlayJumpsToANormalisedTimeAndSpeedZeroFreezes) {
    Animator* a = MakeAnimator(kMachine);
    // Frozen before Play, so the three frames apply the pose at the requested time without moving
    // past it.
    a->speed = 0;
    a->Play("Walk", 0, 0.5f);
    Frames(3);
    AnimatorStateInfo info = a->GetCurrentAnimatorStateInfo();
    EXPECT_EQ(info.name, "Walk");
    EXPECT_FLOAT_EQ(info.normalizedTime, 0.5f);
    EXPECT_NEAR(arm->transform().localPosition.y, 1.0f, 1e-5f);  // half of the 0..2 walk track
    // Idle's rotation track is not part of Walk: it falls back to the rest pose.
    EXPECT_NEAR(glm::angle(arm->transform().localRotation), 0.0f, 1e-5f);

    a->Play("Walk");  // already playing: keeps its time
    a->speed = 1;
    // 15 frames are 0.25 s, half of Walk's 0.5 s, which takes the kept 0.5 to 1.0. Had Play
    // restarted the state, this would end at 0.5.
    Frames(15, 1.0f / 60);
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo().normalizedTime, 1.0f, 1e-4f);
    // An explicit time restarts even the state already playing, and the new time can be read
    // before another frame runs.
    a->Play("Walk", 0, 0);
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo().normalizedTime, 0.0f);

    LogCapture log;
    a->Play("Nowhere", 0, 0);
    EXPECT_EQ(State(a), "Walk");
    EXPECT_TRUE(log.Contains("Nowhere"));
}

TEST_F(AnimatorTest, SpeedZeroStopsEventsAndTimeUntilResumed) {
    MakeAnimator(R"({"layers": [{"states": [{"name": "S", "clip": {"length": 1, "events": [
        {"time": 0.5, "function": "Ping"}]}}]}]})");
    auto* a = model->GetComponent<Animator>();
    Frames(2, 0.125f);
    a->speed = 0;
    Frames(20, 0.125f);
    EXPECT_TRUE(probe->hits.empty());
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo().normalizedTime, 0.25f);
    a->speed = 1;
    Frames(2, 0.125f);
    // Two frames reach 0.25 s, twenty pass frozen while the frame counter goes on, and two more
    // reach the event at 0.5 s: 2 + 20 + 2 = 24.
    EXPECT_EQ(probe->Frames("Ping"), (std::vector<int64_t>{24}));
}

TEST_F(AnimatorTest, EventsCallNamedOperationsWithTheirArgumentAndWarnOnceWithoutReceiver) {
    LogCapture log;
    MakeAnimator(R"({"layers": [{"states": [{"name": "S", "clip": {"length": 0.5, "loop": true, "events": [
        {"time": 0.1, "function": "Say", "arg": "braaains"}, {"time": 0.2, "function": "Nobody"}]}}]}]})");
    // Both events come due twice, "Say" at 0.1 and 0.6 s and "Nobody" at 0.2 and 0.7 s, yet the
    // missing receiver is reported a single time.
    Frames(61, 1.0f / 60);  // two cycles
    ASSERT_EQ(probe->Frames("Say").size(), 2u);
    EXPECT_EQ(probe->hits[0].text, "braaains");
    size_t warnings = 0;
    for (auto& line : log.Lines())
        if (line.text.find("Nobody") != std::string::npos) ++warnings;
    EXPECT_EQ(warnings, 1u);
}

TEST_F(AnimatorTest, HandlerThatDestroysOrReplaysStopsTheRestOfTheFrameSafely) {
    // Two events in one frame: the first one's handler acts, the second must not arrive stale.
    const char* json = R"({"layers": [{"states": [
        {"name": "A", "clip": {"length": 1, "events": [{"time": 0.1, "function": "Ping"}, {"time": 0.2, "function": "Pong"}]}},
        {"name": "B", "clip": {"length": 1}}]}]})";
    Animator* a = MakeAnimator(json);
    probe->onHit = [&](const std::string& n) {
        // Play is called while A's events are still being delivered. "Pong" belongs to the pass of
        // A that this ends, so it must be dropped although the frame's 0.5 s covers it.
        if (n == "Ping") a->Play("B", 0, 0);
    };
    Frames(1, 0.5f);
    EXPECT_EQ(probe->Frames("Pong").size(), 0u);
    EXPECT_EQ(State(a), "B");

    // Disabled by its first event: the animator delivers nothing more, though the receiver still listens.
    Entity* second = Entity::Create("Second");
    auto* secondProbe = second->AddComponent<EventProbe>();
    auto* c = second->AddComponent<Animator>();
    c->SetController(AnimatorController::FromText(json, "test"));
    // Acts on any event, so a "Pong" that still got through would show up as a second hit.
    secondProbe->onHit = [&](const std::string&) { c->SetEnabled(false); };
    // Destroyed by its first event: nothing may touch the freed animator.
    Entity* third = Entity::Create("Third");
    auto* thirdProbe = third->AddComponent<EventProbe>();
    auto* b = third->AddComponent<Animator>();
    b->SetController(AnimatorController::FromText(json, "test"));
    // Frees the animator while its own update is on the stack; after the handler returns, delivery
    // may not read any of its members.
    thirdProbe->onHit = [&](const std::string&) { Entity::DestroyImmediate(b); };
    Frames(1, 0.5f);
    EXPECT_EQ(secondProbe->hits.size(), 1u);
    EXPECT_EQ(thirdProbe->hits.size(), 1u);
    EXPECT_EQ(third->GetComponent<Animator>(), nullptr);
    Frames(2, 0.5f);  // the frame loop survives the removal
    EXPECT_EQ(secondProbe->hits.size(), 1u);
}

TEST_F(AnimatorTest, CrossFadeBlendsAndReportsBothStates) {
    std::string json = kMachine;
    // Gives the Idle to Walk transition a fade of 0.5 s. The search text must match kMachine
    // character for character: if it is not found, replace throws std::out_of_range.
    json.replace(json.find(R"({"to": "Walk", "conditions": [{"param": "walk"}]})"),
                 std::string(R"({"to": "Walk", "conditions": [{"param": "walk"}]})").size(),
                 R"({"to": "Walk", "conditions": [{"param": "walk"}], "duration": 0.5})");
    Animator* a = MakeAnimator(json.c_str());
    a->SetTrigger("walk");
    Frames(1, 0.25f);
    EXPECT_TRUE(a->IsInTransition());
    EXPECT_EQ(a->GetCurrentAnimatorStateInfo().name, "Idle");
    EXPECT_EQ(a->GetNextAnimatorStateInfo().name, "Walk");
    // Half-way: walk's position (1 at 0.25 s) is weighed at one half against the rest position 0.
    EXPECT_NEAR(arm->transform().localPosition.y, 0.5f, 1e-4f);
    // The second 0.25 s completes the 0.5 s fade, and only now does Walk become the current state.
    Frames(1, 0.25f);
    EXPECT_FALSE(a->IsInTransition());
    EXPECT_EQ(State(a), "Walk");
}

TEST_F(AnimatorTest, SwappingTheControllerRestartsOnItAndRestoresTheRestPose) {
    // Set before the animator exists, so 3 is the rest scale. Attack's track runs from 1 to 2 and
    // can never produce it, which makes the two values easy to tell apart.
    arm->transform().localScale = {3, 3, 3};
    Animator* a = MakeAnimator(kMachine);
    a->SetTrigger("attack");
    Frames(10);
    EXPECT_NE(arm->transform().localScale.x, 3.0f);
    // Assigned to the field directly, without SetController; the next frame picks up the change.
    // "Other" has no clip, so a scale of 3 can come only from the restored rest pose.
    a->runtimeAnimatorController = AnimatorController::FromText(
        R"({"parameters": [{"name": "go", "type": "trigger"}], "layers": [{"states": [{"name": "Other"}]}]})",
        "b");
    Frames(1);
    EXPECT_EQ(State(a), "Other");
    EXPECT_FLOAT_EQ(arm->transform().localScale.x, 3.0f);
    EXPECT_TRUE(a->HasParameter("go"));
    EXPECT_FALSE(a->HasParameter("walk"));
}

TEST_F(AnimatorTest, ReEnablingStartsFromTheDefaultStateUnlessAskedToKeepIt) {
    Animator* a = MakeAnimator(kMachine);
    a->SetTrigger("die");
    Frames(1);
    // No frame runs between the two calls: switching off and on is enough by itself to reset the
    // state machine.
    model->SetActive(false);
    model->SetActive(true);
    EXPECT_EQ(State(a), "Idle");
    EXPECT_TRUE(a->GetBool("moving"));  // parameters back to their defaults too
    a->keepAnimatorStateOnDisable = true;
    // Needed again because the reset above put the machine back in Idle.
    a->SetTrigger("die");
    Frames(1);
    model->SetActive(false);
    Frames(3);
    model->SetActive(true);
    EXPECT_EQ(State(a), "Die");
}

TEST_F(AnimatorTest, BadControllerDataIsReportedAndTheValidRestKept) {
    LogCapture log;
    auto c = AnimatorController::FromText(R"({
      "parameters": [{"name": "go", "type": "trigger"}, {"name": "go", "type": "bool"}, {"name": "x", "type": "vector"}],
      "layers": [{"states": [{"name": "A", "transitions": [
          {"to": "Missing", "conditions": [{"param": "go"}]},
          {"to": "B", "conditions": [{"param": "undeclared"}]},
          {"to": "B"},
          {"to": "B", "conditions": [{"param": "go", "mode": "greater"}]},
          {"to": "B", "conditions": [{"param": "go"}]}]},
        {"name": "B", "clip": {"length": -1, "tracks": [{"path": "Arm", "property": "colour", "keys": [[0, [1, 1, 1]]]}]}}]},
        {"name": "Empty", "states": []}]})",
                                          "bad");
    ASSERT_TRUE(c);
    // A parameter with a name already taken or an unknown type is dropped, so the first "go" is
    // left, still a trigger.
    EXPECT_EQ(c->parameters.size(), 1u);
    ASSERT_EQ(c->layers.size(), 1u);
    // Four transitions are refused: an unknown target, an undeclared parameter, neither condition
    // nor exit time, and "greater" on a trigger. The last one survives, and its destination is B's
    // index in the layer's states. The sizes are asserted first because the lines after them index
    // into these lists.
    ASSERT_EQ(c->layers[0].states[0].transitions.size(), 1u);
    EXPECT_EQ(c->layers[0].states[0].transitions[0].destination, 1);
    // The length of -1 is replaced by a positive one, and state B is kept.
    EXPECT_GT(c->layers[0].states[1].length, 0.0f);
    EXPECT_GE(log.Count(LogLevel::Error), 8u);

    // Text that cannot be parsed, a controller left without layers and a missing resource give no
    // controller at all, so callers must check for null.
    EXPECT_EQ(AnimatorController::FromText("{not json", "broken"), nullptr);
    EXPECT_EQ(AnimatorController::FromText(R"({"layers": []})", "none"), nullptr);
    EXPECT_EQ(AnimatorController::Load("Animations/DoesNotExist"), nullptr);
}

}  // namespace
