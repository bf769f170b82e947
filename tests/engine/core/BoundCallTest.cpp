// Calls bound in data to named operations: typed arguments, payloads, and lists that change under the call.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/BoundCall.h"
#include "engine/core/Entity.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

// Stands for a value that exists only at run time and cannot be written in data. The expected
// errors contain its full type name, so renaming it or moving it out of the unnamed namespace
// changes those texts.
struct Touch {
    int finger = 0;
};

// What the calls reach.
struct Lamp : Component {
    // Calls in the order they arrive; the tests compare the whole list.
    std::vector<std::string> got;
    Ref<Entity> victim;
    void Blink() { got.push_back("Blink"); }
    void SetOn(bool on) { got.push_back(on ? "on" : "off"); }
    void SetLevel(int level) { got.push_back("level " + std::to_string(level)); }
    // std::to_string prints a float with six decimals, so 2 is recorded as glow 2.000000.
    void SetGlow(float glow) { got.push_back("glow " + std::to_string(glow)); }
    // The quotes keep an empty caption visible, as caption ''.
    void SetCaption(const std::string& caption) { got.push_back("caption '" + caption + "'"); }
    void Touched(Touch& t) { got.push_back("touch " + std::to_string(t.finger)); }
    void DestroyVictim() {
        // The reference turns empty once the entity is destroyed, so a second call does nothing.
        if (victim) Entity::DestroyImmediate(victim.Get());
    }
};

// What holds the calls: one event of each payload kind.
struct Switch : Component {
    BoundEvent<> onPress;
    BoundEvent<float> onValue;
    BoundEvent<Touch&> onTouch;
    // Meant to be called by onPress itself, to change the list during the walk. It needs a list
    // that is not empty.
    void Rewire() { onPress.calls.erase(onPress.calls.begin()); }
};

// Data can name only the operations declared here; any other name, such as Explode, is an error at
// load.
ZP_COMPONENT(Lamp, "Test.Lamp") {
    type.Field("victim", &Lamp::victim);
    type.Method("Blink", &Lamp::Blink);
    type.Method("SetOn", &Lamp::SetOn);
    type.Method("SetLevel", &Lamp::SetLevel);
    type.Method("SetGlow", &Lamp::SetGlow);
    type.Method("SetCaption", &Lamp::SetCaption);
    type.Method("Touched", &Lamp::Touched);
    type.Method("DestroyVictim", &Lamp::DestroyVictim);
}

ZP_COMPONENT(Switch, "Test.Switch") {
    type.Field("onPress", &Switch::onPress);
    type.Field("onValue", &Switch::onValue);
    type.Field("onTouch", &Switch::onTouch);
    type.Method("Rewire", &Switch::Rewire);
}

class BoundCalls : public EngineTest {
protected:
    // A lamp (id 2 on entity 1), a second lamp (id 4 on entity 3), and a switch with the given events.
    Switch* Load(const std::string& events) {
        // The events text is a piece of JSON without a leading comma; the comma is added only when
        // there is text, so that an empty one still parses. The order of the three entities
        // matters, as they are fetched by index below.
        std::string json = R"({"entities": [
            {"name": "Lamp", "id": 1, "components": [{"type": "Test.Lamp", "id": 2}]},
            {"name": "Spare", "id": 3, "components": [{"type": "Test.Lamp", "id": 4}]},
            {"name": "Switch", "components": [{"type": "Test.Switch", "id": 5)" +
                           std::string(events.empty() ? "" : ", ") + events + "}]}]}";
        scene = World::Get().scenes().LoadSceneFromText("Calls", json);
        if (!scene) return nullptr;
        lamp = scene->GetRootEntities()[0]->GetComponent<Lamp>();
        spare = scene->GetRootEntities()[1]->GetComponent<Lamp>();
        return scene->GetRootEntities()[2]->GetComponent<Switch>();
    }
    // Plain pointers, valid only until the world is reset or their entity is destroyed; the next
    // Load sets them again.
    Scene* scene = nullptr;
    Lamp* lamp = nullptr;
    Lamp* spare = nullptr;
};

TEST_F(BoundCalls, AFixedArgumentIsTypedByTheOperationsParameter) {
    struct Case {
        const char* call;
        const char* got;    // what the lamp records, or null
        const char* error;  // the load error, or null
    };
    // A number fits an int when it is whole, so 4.0 becomes level 4 while 2.5 is refused. An int
    // is accepted for a float, but 1 is not accepted for a bool. An empty text is still an
    // argument, unlike a missing one.
    const Case cases[] = {
        {R"("method": "Blink")", "Blink", nullptr},
        {R"("method": "SetOn", "arg": true)", "on", nullptr},
        {R"("method": "SetLevel", "arg": 3)", "level 3", nullptr},
        {R"("method": "SetLevel", "arg": 4.0)", "level 4", nullptr},
        {R"("method": "SetGlow", "arg": 2)", "glow 2.000000", nullptr},
        {R"("method": "SetCaption", "arg": "")", "caption ''", nullptr},
        {R"("method": "SetCaption", "arg": "hi")", "caption 'hi'", nullptr},
        {R"("method": "SetOn", "arg": 1)", nullptr, "SetOn takes a bool; \"arg\" is an int"},
        {R"("method": "SetLevel", "arg": 2.5)", nullptr, "SetLevel takes an int; \"arg\" is a float"},
        {R"("method": "SetGlow", "arg": "bright")", nullptr, "SetGlow takes a float; \"arg\" is a text"},
        {R"("method": "SetCaption", "arg": 7)", nullptr, "SetCaption takes a text; \"arg\" is an int"},
        {R"("method": "Blink", "arg": 1)", nullptr, "Blink takes no argument"},
        {R"("method": "SetLevel")", nullptr,
         "SetLevel takes an int and this event passes nothing; give it as \"arg\""},
        {R"("method": "Touched")", nullptr,
         "Touched takes a (anonymous namespace)::Touch and this event passes nothing"},
        {R"("method": "Touched", "arg": 1)", nullptr, "which only its caller can give"},
        {R"("method": "Explode")", nullptr,
         "Switch/Test.Switch.onPress[0]: the target declares no operation 'Explode'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        LogCapture log;
        Switch* s = Load(std::string(R"("onPress": [{"target": {"ref": 2}, )") + c.call + "}]");
        // A call that does not fit is logged, but the scene and its switch still load.
        ASSERT_NE(s, nullptr);
        if (c.error) {
            EXPECT_TRUE(log.Contains(c.error)) << (log.Lines().empty() ? "" : log.Lines().front().text);
        } else {
            EXPECT_EQ(log.Count(LogLevel::Error), 0u);
        }
        // Raised for the refused calls too, which must not break the event.
        s->onPress.Invoke();
        if (c.got) {
            EXPECT_EQ(lamp->got, std::vector<std::string>{c.got});
        }
        // Takes the scene away, so that the next case loads the same ids into an empty world.
        World::Reset();
    }
}

TEST_F(BoundCalls, AFixedArgumentIsWrittenBackAsItsType) {
    Switch* s = Load(R"("onPress": [{"target": {"ref": 2}, "method": "SetOn", "arg": false},
                                    {"target": {"ref": 2}, "method": "SetLevel", "arg": 3},
                                    {"target": {"ref": 2}, "method": "SetCaption", "arg": ""},
                                    {"target": {"ref": 2}, "method": "Blink"}])");
    ASSERT_NE(s, nullptr);
    nlohmann::json j;
    // Writes the field through its type information, as JSON that mirrors the loaded list.
    s->GetTypeInfo()->FindField("onPress")->write(*s, j);
    ASSERT_EQ(j.size(), 4u);
    EXPECT_EQ(j[0]["arg"], false);
    EXPECT_EQ(j[1]["arg"], 3);
    // The comparison with 3 would also accept 3.0, so the stored number type is checked
    // separately.
    EXPECT_TRUE(j[1]["arg"].is_number_integer());
    EXPECT_EQ(j[2]["arg"], "");
    // An operation without a parameter gets no arg key at all, whereas the empty caption above
    // keeps its own.
    EXPECT_FALSE(j[3].contains("arg"));
}

TEST_F(BoundCalls, WithoutAnArgumentTheEventsPayloadIsPassedWhenItFits) {
    LogCapture log;
    // The payload 2.5 goes to SetGlow as it is and to SetLevel as 2, losing its fraction, though a
    // fixed 2.5 would be refused for an int. A fixed argument wins over the payload, and Blink
    // ignores it. The onTouch target is the entity, id 1, and the call reaches the lamp on it.
    Switch* s = Load(R"("onValue": [{"target": {"ref": 2}, "method": "SetGlow"},
                                    {"target": {"ref": 2}, "method": "SetLevel"},
                                    {"target": {"ref": 2}, "method": "SetGlow", "arg": 1},
                                    {"target": {"ref": 2}, "method": "Blink"}],
                        "onTouch": [{"target": {"ref": 1}, "method": "Touched"}])");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    s->onValue.Invoke(2.5f);
    EXPECT_EQ(lamp->got, (std::vector<std::string>{"glow 2.500000", "level 2", "glow 1.000000", "Blink"}));
    lamp->got.clear();
    // Needs to be a variable, because the event takes its payload by non-const reference.
    Touch touch{3};
    s->onTouch.Invoke(touch);  // a run-time value reaches an operation that takes exactly its type
    EXPECT_EQ(lamp->got, (std::vector<std::string>{"touch 3"}));

    World::Reset();
    // Both mismatches are reported while loading; neither event is raised here.
    Load(R"("onValue": [{"target": {"ref": 2}, "method": "SetCaption"}],
            "onTouch": [{"target": {"ref": 2}, "method": "SetGlow"}])");
    EXPECT_TRUE(
        log.Contains("Switch/Test.Switch.onValue[0]: SetCaption takes a text and this event passes a float"));
    EXPECT_TRUE(log.Contains("SetGlow takes a float and this event passes a (anonymous namespace)::Touch"));
}

TEST_F(BoundCalls, ACallMadeByCodeThatDoesNotFitIsSkippedAtTheCall) {
    Switch* s = Load("");
    ASSERT_NE(s, nullptr);
    LogCapture log;
    // Calls pushed by code do not pass the check made at load, so a mismatch shows only when the
    // event is raised. The empty braces leave the argument unset, and the payload is passed
    // instead.
    s->onValue.calls.push_back({lamp, "SetCaption", {}, {}});
    s->onValue.calls.push_back({lamp, "Touched", {}, {}});
    s->onValue.calls.push_back({lamp, "SetGlow", {}, {}});
    s->onValue.Invoke(0.5f);
    EXPECT_EQ(lamp->got, (std::vector<std::string>{"glow 0.500000"}));
    EXPECT_TRUE(log.Contains("Lamp.SetCaption takes a text, given a float; skipped"));
    // One error each for SetCaption and Touched; the call after them still runs.
    EXPECT_EQ(log.Count(LogLevel::Error), 2u);

    // An entity target hands a run-time value over only to an operation that takes its type.
    lamp->got.clear();
    // Returns 1 although the lamp records nothing, so the result does not tell whether the
    // operation ran.
    EXPECT_EQ(lamp->entity().SendMessage("Touched", MethodArg{}), 1);
    EXPECT_TRUE(lamp->got.empty());
    EXPECT_TRUE(log.Contains("it takes a (anonymous namespace)::Touch, which its caller did not give"));
}

TEST_F(BoundCalls, AGoneTargetIsSkippedQuietlyAndTheRestStillRun) {
    Switch* s = Load(R"("onPress": [{"target": {"ref": 4}, "method": "Blink"},
                                    {"target": {"ref": 2}, "method": "Blink"},
                                    {"target": {"ref": 3}, "method": "Blink"}])");
    ASSERT_NE(s, nullptr);
    int codeHandler = 0;
    s->onPress.AddListener([&] { ++codeHandler; });
    // Takes away two targets at once: the component with id 4 and its entity with id 3.
    Entity::DestroyImmediate(&spare->entity());
    // Starts after the destruction, so that it holds only what the raise itself logs.
    LogCapture log;
    s->onPress.Invoke();
    EXPECT_EQ(lamp->got, (std::vector<std::string>{"Blink"}));
    EXPECT_EQ(codeHandler, 1);
    EXPECT_EQ(log.Lines().size(), 0u);
}

TEST_F(BoundCalls, ACallThatDestroysALaterTargetOrRewritesTheListDoesNotDisturbTheWalk) {
    Switch* s = Load(R"("onPress": [{"target": {"ref": 2}, "method": "Blink"},
                                    {"target": {"ref": 5}, "method": "Rewire"},
                                    {"target": {"ref": 2}, "method": "DestroyVictim"},
                                    {"target": {"ref": 4}, "method": "Blink"},
                                    {"target": {"ref": 2}, "method": "SetOn", "arg": true}])");
    ASSERT_NE(s, nullptr);
    lamp->victim = &spare->entity();
    // A reference that notices the destruction; the plain spare pointer would be left dangling.
    Ref<Lamp> spareLamp = spare;
    s->onPress.Invoke();
    EXPECT_FALSE(spareLamp);
    // The second call drops the first from the list and the third destroys the spare lamp: this raise still
    // walks the list it started with, passing over the gone lamp.
    EXPECT_EQ(lamp->got, (std::vector<std::string>{"Blink", "on"}));
    // Five calls were loaded and Rewire removed the first.
    EXPECT_EQ(s->onPress.calls.size(), 4u);
    lamp->got.clear();
    s->onPress.Invoke();  // the rewritten list
    // Rewire now stands first and removes itself, the victim is already gone, the spare lamp is
    // passed over, and only SetOn is left to record something.
    EXPECT_EQ(lamp->got, (std::vector<std::string>{"on"}));
}

TEST_F(BoundCalls, ACopiedTreeCallsItsOwnParts) {
    Entity* root = Entity::Create("Root");
    root->SetActive(false);
    Lamp* original = Entity::Create("Lamp", root)->AddComponent<Lamp>();
    Switch* s = Entity::Create("Switch", root)->AddComponent<Switch>();
    s->onPress.calls.push_back({original, "SetLevel", {}, {}});
    // An argument built by code needs this flag; the number alone would not count as given.
    s->onPress.calls.back().arg.hasArg = true;
    s->onPress.calls.back().arg.number = 5;
    root->SetActive(true);
    Entity* copy = Entity::Instantiate(*root);
    // The copied call must point at the lamp inside the copy. If it kept the old target, the
    // original lamp would record level 5.
    copy->Find("Switch")->GetComponent<Switch>()->onPress.Invoke();
    EXPECT_EQ(copy->Find("Lamp")->GetComponent<Lamp>()->got, (std::vector<std::string>{"level 5"}));
    EXPECT_TRUE(original->got.empty());
}

}  // namespace
