#include <gtest/gtest.h>

#include "tests/support/UIFixture.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Query.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/PointerEventRelay.h"
#include "engine/ui/UIEvent.h"

using namespace engine;

namespace {

// What a game component looks like: operations that take the pointer data, declared for data bindings.
struct RelaySink : Component {
    std::vector<std::string> log;
    std::vector<PointerEventData> data;
    void Note(const char* what, const PointerEventData& d) {
        log.push_back(what);
        data.push_back(d);
    }
    void OnPointerDown(const PointerEventData& d) { Note("down", d); }
    void OnPointerUp(const PointerEventData& d) { Note("up", d); }
    void OnClick(const PointerEventData& d) { Note("click", d); }
    void OnBeginDrag(const PointerEventData& d) { Note("beginDrag", d); }
    void OnDrag(const PointerEventData& d) { Note("drag", d); }
    void OnEndDrag(const PointerEventData& d) { Note("endDrag", d); }
    void OnEnter(const PointerEventData& d) { Note("enter", d); }
    void OnExit(const PointerEventData& d) { Note("exit", d); }
    // Takes the data when an event carries it, and is called without it too.
    void Poke(const PointerEventData* d) { log.push_back(d ? "poke with data" : "poke without data"); }
};

}  // namespace

ZP_COMPONENT(RelaySink, "Test.RelaySink") {
    type.Method("OnPointerDown", &RelaySink::OnPointerDown);
    type.Method("OnPointerUp", &RelaySink::OnPointerUp);
    type.Method("OnClick", &RelaySink::OnClick);
    type.Method("OnBeginDrag", &RelaySink::OnBeginDrag);
    type.Method("OnDrag", &RelaySink::OnDrag);
    type.Method("OnEndDrag", &RelaySink::OnEndDrag);
    type.Method("OnEnter", &RelaySink::OnEnter);
    type.Method("OnExit", &RelaySink::OnExit);
    type.Method("Poke", &RelaySink::Poke);
}

namespace {

using Strings = std::vector<std::string>;

// A full-screen touch zone whose relay hands every event to a sink on another entity.
class Relay : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        Canvas* canvas = MakeCanvas();
        zone = MakeWidget("Zone", &canvas->entity(), {0, 0, 540, 1170});
        relay = zone->AddComponent<PointerEventRelay>();
        sink = Entity::Create("Game")->AddComponent<RelaySink>();
        const std::pair<PointerEventKind, const char*> all[] = {
            {PointerEventKind::Down, "OnPointerDown"}, {PointerEventKind::Up, "OnPointerUp"},
            {PointerEventKind::Click, "OnClick"},      {PointerEventKind::BeginDrag, "OnBeginDrag"},
            {PointerEventKind::Drag, "OnDrag"},        {PointerEventKind::EndDrag, "OnEndDrag"},
            {PointerEventKind::Enter, "OnEnter"},      {PointerEventKind::Exit, "OnExit"},
        };
        for (auto& [kind, method] : all) relay->Bind(kind, sink, method);
    }
    // Press at the first point, one frame per further point, release at the last.
    void Stroke(std::vector<Vector2> path) {
        Down(0, path.front());
        Frames(1);
        for (size_t i = 1; i < path.size(); ++i) {
            Move(0, path[i]);
            Frames(1);
        }
        Up(0, path.back());
        Frames(1);
    }
    Entity* zone = nullptr;
    PointerEventRelay* relay = nullptr;
    RelaySink* sink = nullptr;
};

TEST_F(Relay, EventsReachTheBoundOperationsInOrderOnceTheDragThresholdIsPassed) {
    struct Case {
        const char* name;
        bool useDragThreshold;
        std::vector<Vector2> path;
        Strings expected;
    };
    const Case cases[] = {
        {"tap", true, {{100, 100}}, {"enter", "down", "up", "click", "exit"}},
        {"small move stays a tap", true, {{100, 100}, {105, 100}}, {"enter", "down", "up", "click", "exit"}},
        {"drag past the threshold",
         true,
         {{100, 100}, {105, 100}, {120, 100}, {140, 100}},
         {"enter", "down", "beginDrag", "drag", "drag", "up", "click", "endDrag", "exit"}},
        {"drawing surface: the first pixel drags",
         false,
         {{100, 100}, {101, 100}, {102, 100}},
         {"enter", "down", "beginDrag", "drag", "drag", "up", "click", "endDrag", "exit"}},
    };
    for (const Case& c : cases) {
        sink->log.clear();
        sink->data.clear();
        relay->useDragThreshold = c.useDragThreshold;
        Stroke(c.path);
        EXPECT_EQ(sink->log, c.expected) << c.name;
    }
    // The last drag of the drawing stroke carries where it was pressed and where it is.
    const PointerEventData& drag = sink->data[4];
    EXPECT_EQ(drag.pressPosition, (Vector2{100, 100}));
    EXPECT_EQ(drag.position, (Vector2{102, 100}));
    EXPECT_EQ(drag.pointerPress.Get(), zone);
}

TEST_F(Relay, TheEngineWideThresholdIsInScreenPixels) {
    EventSystem::Get().pixelDragThreshold = 50;
    Stroke({{100, 100}, {140, 100}});
    EXPECT_EQ(sink->log, (Strings{"enter", "down", "up", "click", "exit"}));
    sink->log.clear();
    EventSystem::Get().pixelDragThreshold = 0;
    Stroke({{100, 100}, {101, 100}});
    EXPECT_EQ(sink->log, (Strings{"enter", "down", "beginDrag", "drag", "up", "click", "endDrag", "exit"}));
}

TEST_F(Relay, ARelayTakesOnlyTheEventsItHasBindingsFor) {
    // A relay that binds drags only does not take the press: the button behind it still clicks.
    relay->events.clear();
    relay->Bind(PointerEventKind::Drag, sink, "OnDrag");
    int clicks = 0;
    struct Clicker : Component, IPointerClickHandler {
        int* count = nullptr;
        void OnPointerClick(PointerEventData&) override { ++*count; }
    };
    auto* clicker = zone->parent()->AddComponent<Clicker>();
    clicker->count = &clicks;
    Stroke({{100, 100}});
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(sink->log.empty());
    Stroke({{100, 100}, {200, 100}});
    EXPECT_EQ(sink->log, (Strings{"drag"}));
    EXPECT_EQ(clicks, 1);  // the drag went to the relay, which takes the press back
}

TEST_F(Relay, SceneDataWiresTheRelayAndReportsBadBindings) {
    const char* json = R"({"entities": [
        {"name": "Game", "id": 1, "components": [{"type": "Test.RelaySink", "id": 2}]},
        {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
            {"name": "Zone", "components": [
                {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1]}, {"type": "Image"},
                {"type": "PointerEventRelay", "useDragThreshold": false, "events": [
                    {"event": "down", "target": {"ref": 2}, "method": "OnPointerDown"},
                    {"event": "drag", "target": {"ref": 1}, "method": "OnDrag"},
                    {"event": "up", "target": {"ref": 2}, "method": "Poke"},
                    {"event": "sideways", "target": {"ref": 2}, "method": "OnDrag"}]}]}]}]})";
    LogCapture log;
    ASSERT_NE(World::Get().scenes().LoadSceneFromText("Relay", json, LoadSceneMode::Additive), nullptr);
    EXPECT_TRUE(log.Contains("no pointer event named \"sideways\""));
    RelaySink* loaded = nullptr;
    for (RelaySink* s : FindObjectsOfType<RelaySink>())
        if (s != sink) loaded = s;
    ASSERT_NE(loaded, nullptr);
    Stroke({{300, 300}, {301, 300}});
    // The entity target gets the drag as a message to its components; Poke takes the data by pointer.
    EXPECT_EQ(loaded->log, (Strings{"down", "drag", "poke with data"}));
    EXPECT_NEAR(loaded->data[1].pointerCurrentRaycast.worldPosition.x, 301, 1);

    // A copy of the zone relays to the same game (the target lies outside the copied tree).
    PointerEventRelay* original = nullptr;
    for (PointerEventRelay* r : FindObjectsOfType<PointerEventRelay>())
        if (r != relay) original = r;
    ASSERT_NE(original, nullptr);
    Entity* copy = Entity::Instantiate(original->entity());
    auto* copied = copy->GetComponent<PointerEventRelay>();
    ASSERT_GE(copied->events.size(), 3u);
    EXPECT_FALSE(copied->useDragThreshold);
    EXPECT_EQ(copied->events[1].event, PointerEventKind::Drag);
    EXPECT_EQ(copied->events[1].call.calls[0].target.Get(), &loaded->entity());
    copy->SetActive(false);

    // A button binds the same operations without pointer data: the pointer form is called with none, the
    // reference form is skipped with an error.
    UIEvent plain;
    plain.calls.push_back({loaded, "Poke"});
    plain.calls.push_back({loaded, "OnDrag"});
    plain.Invoke();
    EXPECT_EQ(loaded->log.back(), "poke without data");
    EXPECT_EQ(loaded->log.size(), 4u);
    EXPECT_TRUE(log.Contains("given nothing; skipped"));
}

}  // namespace
