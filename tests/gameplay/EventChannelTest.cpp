/*
 * Tests event channels, which carry a payload from whoever raises them to listeners that know only
 * the channel. A channel is looked up by path, listeners register with it while they are active,
 * and a raise runs each listener's Response. Responses are either lambdas added by code or
 * operations named in scene data, and the latter end in a receiver that logs its calls as text.
 * Most checks compare such a log with an expected list, so both the calls and their order count.
 * Channels outlive the world, so tests must not share a path by accident.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Entity.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Query.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "gameplay/AudioClipEvent.h"
#include "gameplay/BasicEvent.h"
#include "gameplay/BoolEvent.h"
#include "gameplay/EventListener.h"
#include "gameplay/FloatEvent.h"
#include "gameplay/IntEvent.h"
#include "gameplay/RectEvent.h"
#include "gameplay/StringArrayEvent.h"
#include "gameplay/StringEvent.h"
#include "gameplay/TextureEvent.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

// A component with operations that data can bind a response to.
struct Receiver : Component {
    // One entry per call, in call order. Numbers go through std::to_string, which prints six
    // decimals, so 0.5 becomes "0.500000" in the expected texts.
    std::vector<std::string> got;
    void Play() { got.push_back("Play"); }
    void SetVolume(float v) { got.push_back("SetVolume " + std::to_string(v)); }
    void Show(std::string text) { got.push_back("Show " + text); }
    void Frame(Rect r) { got.push_back("Frame " + std::to_string(r.width)); }
};

// Scene data finds operations by these strings, not by the C++ names. A method left out here
// cannot be bound from data.
ZP_COMPONENT(Receiver, "Test.Receiver") {
    type.Method("Play", &Receiver::Play);
    type.Method("SetVolume", &Receiver::SetVolume);
    type.Method("Show", &Receiver::Show);
    type.Method("Frame", &Receiver::Frame);
}

class EventChannelTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        World::Get().scenes().CreateScene("Test");
    }
    // A fresh channel per test: channels are assets and outlive the world.
    template <class C>
    C* Channel() {
        // The test name separates tests and the type name separates channels within one test. The
        // second part is needed because a path holds one payload type: without it, a test asking
        // for several kinds would get null after the first.
        return EventChannels::Get<C>(std::string("Test/") +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/" +
                                     typeid(C).name());
    }
    // Builds a listener on an entity of its own and returns it already registered. With order
    // given, each call appends the listener's name. The vector is held by pointer, so it must
    // outlive every raise that can reach the listener.
    template <class L, class C>
    L* Listen(C* channel, std::string name, std::vector<std::string>* order = nullptr) {
        Entity* e = Entity::Create(name);
        // The listener must not wake before Event is set, so the entity is activated only at the
        // end.
        e->SetActive(false);
        L* listener = e->AddComponent<L>();
        listener->Event = channel;
        // The name is captured by value because the lambda outlives this call. The open parameter
        // list lets the same lambda serve events with and without a payload.
        if (order) listener->Response.AddListener([order, name](auto&&...) { order->push_back(name); });
        e->SetActive(true);
        return listener;
    }
};

TEST_F(EventChannelTest, ListenersAreCalledLastRegisteredFirstAndOnlyOnceEach) {
    BasicEvent* channel = Channel<BasicEvent>();
    std::vector<std::string> order;
    auto* a = Listen<BasicEventListener>(channel, "A", &order);
    Listen<BasicEventListener>(channel, "B", &order);
    Listen<BasicEventListener>(channel, "C", &order);
    channel->RegisterListener(a);  // already there
    // The second registration of A neither adds an entry nor moves it: the count stays 3 and A is
    // still called last.
    EXPECT_EQ(channel->eventListeners.size(), 3u);
    channel->Raise();
    EXPECT_EQ(order, (std::vector<std::string>{"C", "B", "A"}));
}

TEST_F(EventChannelTest, ListenersLeavingOrJoiningDuringARaiseDoNotDisturbIt) {
    BoolEvent* channel = Channel<BoolEvent>();
    std::vector<std::string> order;
    auto* a = Listen<BoolEventListener>(channel, "A", &order);
    auto* b = Listen<BoolEventListener>(channel, "B", &order);
    auto* c = Listen<BoolEventListener>(channel, "C", &order);
    auto* d = Listen<BoolEventListener>(channel, "D", &order);
    BoolEventListener* late = nullptr;
    // D disables itself, C disables A (not yet called), B brings in a new listener.
    d->Response.AddListener([d](bool) { d->SetEnabled(false); });
    // Calls run from D down to A, so C switches A off before its turn comes, and A must be skipped
    // within the same raise.
    c->Response.AddListener([a](bool) { a->entity().SetActive(false); });
    b->Response.AddListener([&](bool) { late = Listen<BoolEventListener>(channel, "Late", &order); });
    channel->Raise(true);
    // D is listed because its name is recorded before the response that disables it. Late joined
    // while the raise was running and has to wait for the next one.
    EXPECT_EQ(order, (std::vector<std::string>{"D", "C", "B"}));
    EXPECT_FALSE(channel->IsRegistered(d));
    EXPECT_FALSE(channel->IsRegistered(a));
    ASSERT_NE(late, nullptr);
    order.clear();
    channel->Raise(false);
    // Late registered last, so it is now called first. B's response runs again and adds another
    // "Late", which is not called in this raise either, so the name appears once.
    EXPECT_EQ(order, (std::vector<std::string>{"Late", "C", "B"}));
}

TEST_F(EventChannelTest, DestroyedListenerIsNeverCalled) {
    IntEvent* channel = Channel<IntEvent>();
    std::vector<std::string> order;
    auto* gone = Listen<IntEventListener>(channel, "Gone", &order);
    Listen<IntEventListener>(channel, "Kept", &order);
    Entity::Destroy(&gone->entity());
    // The frame lets the destruction take effect before the channel is raised.
    Frames(1);
    channel->Raise(3);
    EXPECT_EQ(order, (std::vector<std::string>{"Kept"}));
    EXPECT_EQ(channel->ListenerCount(), 1u);
}

TEST_F(EventChannelTest, EveryPayloadReachesItsListeners) {
    std::vector<std::string> got;
    // Takes the listener type from the element type of the channel's own list. The expression sits
    // inside decltype and is never evaluated, so the list may still be empty.
    auto check = [&](auto* channel, auto value, const std::string& expected) {
        using Listener = std::remove_pointer_t<decltype(channel->eventListeners[0].Get())>;
        Entity* e = Entity::Create("L");
        e->SetActive(false);
        Listener* l = e->AddComponent<Listener>();
        l->Event = channel;
        // Records the label if an argument arrived and "none" if not. It checks that a payload is
        // passed, not what its value is.
        l->Response.AddListener(
            [&got, expected](auto&&... v) { got.push_back(sizeof...(v) ? expected : "none"); });
        e->SetActive(true);
        // nullptr stands for "no payload". The choice is made at compile time because a channel
        // need not offer both forms of Raise, and the unused branch is not instantiated.
        if constexpr (std::is_same_v<decltype(value), std::nullptr_t>)
            channel->Raise();
        else
            channel->Raise(value);
    };
    check(Channel<BasicEvent>(), nullptr, "none");
    check(Channel<BoolEvent>(), true, "bool");
    check(Channel<FloatEvent>(), 0.5f, "float");
    check(Channel<IntEvent>(), 7, "int");
    check(Channel<RectEvent>(), Rect{1, 2, 3, 4}, "rect");
    check(Channel<StringEvent>(), std::string("msg"), "text");
    check(Channel<StringArrayEvent>(), std::vector<std::string>{"a", "b"}, "texts");
    // An empty pointer still counts as a payload: the listener is called with one argument.
    check(Channel<TextureEvent>(), std::shared_ptr<Texture>(), "texture");
    check(Channel<AudioClipEvent>(), std::shared_ptr<AudioClip>(), "clip");
    EXPECT_EQ(got, (std::vector<std::string>{"none", "bool", "float", "int", "rect", "text", "texts",
                                             "texture", "clip"}));
}

TEST_F(EventChannelTest, DispatcherRaisesItsChannelAndDoesNothingWithoutOne) {
    FloatEvent* channel = Channel<FloatEvent>();
    float received = 0;
    Listen<FloatEventListener>(channel, "L")->Response.AddListener([&](float v) { received = v; });
    auto* dispatcher = Entity::Create("D")->AddComponent<FloatEventDispatcher>();
    dispatcher->OnTriggerEvent(2.5f);  // no channel yet
    EXPECT_EQ(received, 0);
    dispatcher->RaiseEvent = channel;
    dispatcher->OnTriggerEvent(2.5f);
    EXPECT_EQ(received, 2.5f);
}

TEST_F(EventChannelTest, APathNamesOneChannelOfOnePayload) {
    LogCapture log;
    BoolEvent* first = EventChannels::Get<BoolEvent>("Events/Shared");
    EXPECT_EQ(EventChannels::Get<BoolEvent>("Events/Shared"), first);
    // The path already belongs to a bool channel, so asking for another payload type gives null,
    // not a second channel. This and the empty path below log one error each, which makes the two
    // counted.
    EXPECT_EQ(EventChannels::Get<IntEvent>("Events/Shared"), nullptr);
    EXPECT_EQ(EventChannels::Get<IntEvent>(""), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 2u);
    EXPECT_EQ(first->path(), "Events/Shared");
}

// Ids 1 and 2 are the Speaker entity and its receiver component. A response may target either: the
// last entry of the first listener names the entity and still reaches the component's Play.
constexpr const char* kBoundScene = R"({
  "entities": [
    { "name": "Speaker", "id": 1, "components": [ { "type": "Test.Receiver", "id": 2 } ] },
    { "name": "Listener", "components": [ { "type": "Gameplay.StringEventListener", "Event": "Events/Bound",
        "Response": [ { "target": { "ref": 2 }, "method": "Show" },
                      { "target": { "ref": 2 }, "method": "SetVolume", "arg": 0.5 },
                      { "target": { "ref": 1 }, "method": "Play" } ] } ] },
    { "name": "Button", "components": [ { "type": "Gameplay.BasicEventDispatcher", "RaiseEvent": "Events/Click" } ] },
    { "name": "OnClick", "components": [ { "type": "Gameplay.BasicEventListener", "Event": "Events/Click",
        "Response": [ { "target": { "ref": 2 }, "method": "Play" } ] } ] }
  ]
})";

TEST_F(EventChannelTest, ResponsesBoundInDataCallNamedOperations) {
    Scene* scene = World::Get().scenes().LoadSceneFromText("Bound", kBoundScene);
    ASSERT_NE(scene, nullptr);
    // Root entities are taken by index in the order of the scene text: 0 is Speaker and 2 is
    // Button. Reordering the text would break these lookups.
    Receiver* receiver = scene->GetRootEntities()[0]->GetComponent<Receiver>();
    EventChannels::Get<StringEvent>("Events/Bound")->Raise("hello");
    // Entries run in list order. Show takes the raised text, SetVolume takes the 0.5 written in
    // the data, and Play takes nothing.
    EXPECT_EQ(receiver->got, (std::vector<std::string>{"Show hello", "SetVolume 0.500000", "Play"}));

    // A button's click arrives as a named operation of the dispatcher.
    receiver->got.clear();
    EXPECT_EQ(scene->GetRootEntities()[2]->SendMessage("OnTriggerEvent"), 1);
    // The call went from the dispatcher to the channel "Events/Click", then to the listener on
    // OnClick, and from there to Play.
    EXPECT_EQ(receiver->got, (std::vector<std::string>{"Play"}));
}

TEST_F(EventChannelTest, ACopiedTemplateBindsToItsOwnParts) {
    Entity* root = Entity::Create("Root");
    root->SetActive(false);
    Receiver* original = Entity::Create("Speaker", root)->AddComponent<Receiver>();
    auto* listener = Entity::Create("Listener", root)->AddComponent<StringEventListener>();
    listener->Event = Channel<StringEvent>();
    // The target is a direct pointer to a component under the same root, which is what the copy
    // has to redirect.
    listener->Response.calls.push_back({original, "Show", {}, {}});
    root->SetActive(true);
    Entity* copy = Entity::Instantiate(*root);
    listener->Event->Raise("x");
    Receiver* copied = copy->Find("Speaker")->GetComponent<Receiver>();
    // One raise reaches both listeners. If the copied binding still pointed at the original, the
    // original would hold "Show x" twice and the copy nothing.
    EXPECT_EQ(copied->got, (std::vector<std::string>{"Show x"}));
    EXPECT_EQ(original->got, (std::vector<std::string>{"Show x"}));
    EXPECT_EQ(listener->Event->ListenerCount(), 2u);
}

TEST_F(EventChannelTest, ABindingToAnUndeclaredOperationIsADataError) {
    LogCapture log;
    // The two entries are wrong in different ways: one names an operation the target lacks, the
    // other has no target. Both must be reported, so the first error may not end the reading of
    // the list.
    World::Get().scenes().LoadSceneFromText("Broken", R"({"entities": [
      { "name": "Speaker", "id": 1, "components": [ { "type": "Test.Receiver" } ] },
      { "name": "Listener", "components": [ { "type": "Gameplay.BasicEventListener", "Event": "Events/Broken",
          "Response": [ { "target": { "ref": 1 }, "method": "Explode" }, { "method": "Play" } ] } ] } ]})");
    EXPECT_TRUE(log.Contains("declares no operation 'Explode'"));
    EXPECT_TRUE(log.Contains("needs \"target\" and \"method\""));
    EventChannels::Get<BasicEvent>("Events/Broken")->Raise();  // logs, does not crash
}

TEST_F(EventChannelTest, AResponseGetsThePayloadOnlyWhenItsOperationTakesIt) {
    LogCapture log;
    World::Get().scenes().LoadSceneFromText("Payloads", R"({"entities": [
      { "name": "Speaker", "id": 1, "components": [ { "type": "Test.Receiver", "id": 2 } ] },
      { "name": "Framer", "components": [ { "type": "Gameplay.RectEventListener", "Event": "Events/Frame",
          "Response": [ { "target": { "ref": 2 }, "method": "Frame" }, { "target": { "ref": 2 }, "method": "Play" } ] } ] },
      { "name": "Counter", "components": [ { "type": "Gameplay.IntEventListener", "Event": "Events/Count",
          "Response": [ { "target": { "ref": 2 }, "method": "SetVolume" } ] } ] },
      { "name": "Texter", "components": [ { "type": "Gameplay.StringEventListener", "Event": "Events/Text",
          "Response": [ { "target": { "ref": 2 }, "method": "SetVolume" } ] } ] } ]})");
    // Only the text bound to a float operation is an error, and it is found while loading, before
    // any raise. A rect offered to Play is fine because Play takes no argument.
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(
        log.Contains("Texter/Gameplay.StringEventListener.Response[0]: SetVolume takes a float and this "
                     "event passes a text"));
    Receiver* receiver = FindObjectOfType<Receiver>();
    ASSERT_NE(receiver, nullptr);
    EventChannels::Get<RectEvent>("Events/Frame")->Raise(Rect{0, 0, 8, 2});
    EventChannels::Get<IntEvent>("Events/Count")->Raise(3);  // a whole number reaches a float operation
    // The rect {0, 0, 8, 2} shows up as its width, 8, and the whole number 3 arrives as the float
    // 3.000000.
    EXPECT_EQ(receiver->got, (std::vector<std::string>{"Frame 8.000000", "Play", "SetVolume 3.000000"}));
}

TEST_F(EventChannelTest, CodeNotificationsWithAndWithoutSubscribers) {
    auto* events = Entity::Create("Events")->AddComponent<EventListener>();
    EXPECT_EQ(EventListener::Instance(), events);
    events->DispatchLanguageChanged();  // nobody listens: nothing happens
    int resets = 0, languages = 0;
    // The token identifies this one subscription and is needed to remove it. The language
    // subscription below is never removed, so its token is not kept.
    auto token = events->add_ResetButtonEvents([&] { ++resets; });
    events->add_LanguageChangedEvents([&] { ++languages; });
    events->DispatchResetButton();
    events->remove_ResetButtonEvents(token);
    events->DispatchResetButton();
    events->DispatchLanguageChanged();
    // Reset was dispatched twice, but the second time came after the removal. The first language
    // dispatch came before anyone subscribed, so that count is 1 as well.
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(languages, 1);
}

}  // namespace
