/*
 * Feeds presses, moves and releases to the event system and checks which widgets hear of them, in
 * what order and with what data. Input is queued with Down, Move and Up and takes effect when
 * Frames runs, so the way steps are split over frames is part of each test. Recorder components
 * append their callbacks to one shared list, which Trace turns into short strings for comparison.
 * Other tests count button clicks or ask the event system directly what lies under a point.
 */
#include <gtest/gtest.h>

#include "tests/support/UIFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/EventSystemHandler.h"

using namespace engine;

namespace {

// One noted callback. The event data is held by value, so a later change to the event does not
// alter what was noted.
struct Call {
    std::string who, what;
    int pointerId;
    PointerEventData data;
};
// Shared by all recorders, so the order across different widgets is kept. SetUp empties it, and a
// test that checks in stages clears it between them.
std::vector<Call> calls;

// Handles every pointer event and notes it.
struct Recorder : Component,
                  IPointerDownHandler,
                  IPointerUpHandler,
                  IPointerClickHandler,
                  IBeginDragHandler,
                  IDragHandler,
                  IEndDragHandler,
                  IPointerEnterHandler,
                  IPointerExitHandler {
    // The entity's name identifies the widget, so recorders in one test need distinct names to be
    // told apart.
    void Note(const char* what, PointerEventData& d) {
        calls.push_back({entity().name(), what, d.pointerId, d});
    }
    void OnPointerDown(PointerEventData& d) override { Note("down", d); }
    void OnPointerUp(PointerEventData& d) override { Note("up", d); }
    void OnPointerClick(PointerEventData& d) override { Note("click", d); }
    void OnBeginDrag(PointerEventData& d) override { Note("begin", d); }
    void OnDrag(PointerEventData& d) override { Note("drag", d); }
    void OnEndDrag(PointerEventData& d) override { Note("end", d); }
    void OnPointerEnter(PointerEventData& d) override { Note("enter", d); }
    void OnPointerExit(PointerEventData& d) override { Note("exit", d); }
};

// "who:what#id" for the calls of the given kinds, in order.
std::vector<std::string> Trace(std::initializer_list<std::string_view> kinds, int pointerId = -2) {
    std::vector<std::string> out;
    for (const Call& c : calls) {
        // The default of -2 means any pointer. It cannot be -1, which these tests use for the
        // mouse, with fingers from 0 upwards.
        if (pointerId != -2 && c.pointerId != pointerId) continue;
        // The calls are walked in the outer loop, so the result follows the order in which they
        // happened, whatever the order of the kinds.
        for (auto k : kinds)
            if (c.what == k) out.push_back(c.who + ":" + c.what + "#" + std::to_string(c.pointerId));
    }
    return out;
}

using Strings = std::vector<std::string>;

class EventDispatch : public UITest {
protected:
    // The base fixture must be set up before the canvas is made. Each test starts with an empty
    // call list and its own canvas.
    void SetUp() override {
        UITest::SetUp();
        calls.clear();
        canvas = MakeCanvas();
    }
    // The recorder sits on the widget's own entity, so it hears events that hit the widget itself
    // and those that come up from children without a handler.
    Entity* MakeRecorder(const std::string& name, Entity* parent, Rect r) {
        Entity* e = MakeWidget(name, parent, r);
        e->AddComponent<Recorder>();
        return e;
    }
    Canvas* canvas = nullptr;
};

}  // namespace

TEST_F(EventDispatch, TwoFingersPressDragAndReleaseTheirOwnWidgets) {
    MakeRecorder("Left", &canvas->entity(), {0, 0, 270, 1170});
    MakeRecorder("Right", &canvas->entity(), {270, 0, 270, 1170});
    Down(0, {100, 500});
    Down(1, {400, 500});
    Frames(1);
    // Each finger moves 30 pixels from its press, beyond the 10 pixel threshold, so this one frame
    // gives both the begin and the first drag.
    Move(0, {100, 530});
    Move(1, {430, 500});
    Frames(1);
    Move(0, {100, 560});
    Frames(1);
    Up(1, {430, 500});
    Up(0, {100, 560});
    Frames(1);

    // Finger 0 drags twice, at y 530 and 560, and finger 1 once. On release the order is up,
    // click, end. The click comes in spite of the drag, because the finger is still over the
    // widget it pressed.
    EXPECT_EQ(Trace({"down", "up", "click", "begin", "drag", "end"}, 0),
              (Strings{"Left:down#0", "Left:begin#0", "Left:drag#0", "Left:drag#0", "Left:up#0",
                       "Left:click#0", "Left:end#0"}));
    EXPECT_EQ(Trace({"down", "up", "click", "begin", "drag", "end"}, 1),
              (Strings{"Right:down#1", "Right:begin#1", "Right:drag#1", "Right:up#1", "Right:click#1",
                       "Right:end#1"}));
    // The second drag step of finger 0 knows where it was pressed and how far it moved since the first.
    const Call* lastDrag = nullptr;
    // Keeps the last match, the drag at y 560. Its delta is taken from the previous step, 560 -
    // 530 = 30, while the press position stays at y 500.
    for (const Call& c : calls)
        if (c.what == "drag" && c.pointerId == 0) lastDrag = &c;
    ASSERT_NE(lastDrag, nullptr);
    EXPECT_EQ(lastDrag->data.pressPosition, (Vector2{100, 500}));
    EXPECT_EQ(lastDrag->data.position, (Vector2{100, 560}));
    EXPECT_EQ(lastDrag->data.delta, (Vector2{0, 30}));
    EXPECT_EQ(lastDrag->data.pointerPress->name(), "Left");
    EXPECT_EQ(EventSystem::Get().GetPointer(0), nullptr);  // lifted fingers are forgotten
}

TEST_F(EventDispatch, PressAndReleaseInOneFrameStillClicks) {
    MakeRecorder("Tap", &canvas->entity(), {0, 0, 100, 100});
    // Both events are queued before a frame runs, so neither may be lost by looking only at the
    // pointer's state at the end of the frame.
    Down(0, {50, 50});
    Up(0, {50, 50});
    Frames(1);
    EXPECT_EQ(Trace({"down", "up", "click"}), (Strings{"Tap:down#0", "Tap:up#0", "Tap:click#0"}));
}

TEST_F(EventDispatch, DragsWaitForTheThresholdAndGoToTheNearestHandlerUp) {
    Entity* panel = MakeRecorder("Panel", &canvas->entity(), {0, 0, 540, 1170});
    MakeWidget("Label", panel, {100, 100, 200, 50});  // a plain widget: its parent handles its events
    Down(-1, {150, 120});
    Move(-1, {155, 120});  // under the 10 pixel threshold
    Frames(1);
    EXPECT_EQ(Trace({"down", "begin", "drag"}), (Strings{"Panel:down#-1"}));
    // Now 20 pixels from the press at x 150, while the earlier move was only 5 away. The distance
    // counts from the press and not from the last position.
    Move(-1, {170, 120});
    Frames(1);
    EXPECT_EQ(Trace({"down", "begin", "drag"}),
              (Strings{"Panel:down#-1", "Panel:begin#-1", "Panel:drag#-1"}));
    // The raw press names the widget that was hit, here the Label, even though the Panel's handler
    // received the event.
    EXPECT_EQ(calls.back().data.rawPointerPress->name(), "Label");
}

TEST_F(EventDispatch, ClickOnlyWhenReleasedOverThePressedButton) {
    struct Case {
        const char* name;
        std::vector<Vector2> path;  // press at the first point, move through the others, release at the last
        int clicksA, clicksB;
    };
    const Case cases[] = {
        {"released where pressed", {{50, 50}, {60, 60}}, 1, 0},
        {"released over another button", {{50, 50}, {250, 50}}, 0, 0},
        {"released over nothing", {{50, 50}, {50, 500}}, 0, 0},
        {"left and came back", {{50, 50}, {50, 500}, {50, 60}}, 1, 0},
    };
    // The buttons' callbacks hold references to these counters, which are reset for each case
    // while the buttons stay the same.
    int clicksA = 0, clicksB = 0;
    auto* a = MakeWidget("A", &canvas->entity(), {0, 0, 100, 100})->AddComponent<Button>();
    auto* b = MakeWidget("B", &canvas->entity(), {200, 0, 100, 100})->AddComponent<Button>();
    a->onClick.Add([&] { ++clicksA; });
    b->onClick.Add([&] { ++clicksB; });
    for (const Case& c : cases) {
        clicksA = clicksB = 0;
        Down(0, c.path.front());
        Frames(1);
        // Every point after the first gets its own frame, so the pointer is really seen leaving
        // and coming back instead of jumping to its last position.
        for (size_t i = 1; i < c.path.size(); ++i) {
            Move(0, c.path[i]);
            Frames(1);
        }
        Up(0, c.path.back());
        Frames(1);
        EXPECT_EQ(clicksA, c.clicksA) << c.name;
        EXPECT_EQ(clicksB, c.clicksB) << c.name;
    }
}

TEST_F(EventDispatch, CanvasGroupsAndFlagsGateClicks) {
    struct Case {
        const char* name;
        bool groupInteractable, groupBlocks, buttonInteractable, buttonEnabled;
        int frontClicks, backClicks;
        bool overWidget;
    };
    // A button that cannot be clicked still catches the pointer, so Back gets nothing in the three
    // blocked cases. Only a group that lets rays through passes the click on to Back.
    const Case cases[] = {
        {"plain", true, true, true, true, 1, 0, true},
        {"group not interactable", false, true, true, true, 0, 0, true},
        {"button not interactable", true, true, false, true, 0, 0, true},
        {"button component disabled", true, true, true, false, 0, 0, true},
        {"group lets rays through", true, false, true, true, 0, 1, true},
    };
    auto* back = MakeWidget("Back", &canvas->entity(), {0, 0, 540, 1170})->AddComponent<Button>();
    Entity* panel = MakeWidget("Panel", &canvas->entity(), {0, 0, 540, 1170}, false);
    auto* group = panel->AddComponent<CanvasGroup>();
    auto* front = MakeWidget("Front", panel, {100, 100, 200, 100})->AddComponent<Button>();
    int frontClicks = 0, backClicks = 0;
    front->onClick.Add([&] { ++frontClicks; });
    back->onClick.Add([&] { ++backClicks; });
    for (const Case& c : cases) {
        group->interactable = c.groupInteractable;
        group->blocksRaycasts = c.groupBlocks;
        front->interactable = c.buttonInteractable;
        front->SetEnabled(c.buttonEnabled);
        // Also discards the click made by the scripted Press at the end of the previous case.
        frontClicks = backClicks = 0;
        Down(-1, {150, 150});
        Up(-1, {150, 150});
        Frames(1);
        EXPECT_EQ(frontClicks, c.frontClicks) << c.name;
        EXPECT_EQ(backClicks, c.backClicks) << c.name;
        EXPECT_EQ(EventSystem::Get().IsPointerOverWidget(-1), c.overWidget) << c.name;
        // A switched-off component is not the same as the Disabled state: with buttonEnabled false
        // the state must not be Disabled, yet Press must fail. When the group lets rays through,
        // Press still succeeds, because it does not depend on the pointer reaching the button.
        bool disabledLook = !c.groupInteractable || !c.buttonInteractable;
        EXPECT_EQ(front->currentState() == Button::SelectionState::Disabled, disabledLook && c.buttonEnabled)
            << c.name;
        // A scripted press obeys the same gates.
        EXPECT_EQ(front->Press(), !disabledLook && c.buttonEnabled) << c.name;
    }
    EXPECT_FALSE(EventSystem::Get().IsPointerOverWidget(3));  // an unknown finger is over nothing
}

TEST_F(EventDispatch, EnterAndExitFollowTheHierarchy) {
    Entity* panel = MakeRecorder("Panel", &canvas->entity(), {0, 0, 300, 300});
    MakeRecorder("Child", panel, {0, 0, 100, 100});
    MakeRecorder("Other", &canvas->entity(), {400, 0, 100, 100});
    // One frame per move, so enter and exit are worked out between each pair of positions.
    auto step = [&](Vector2 p) {
        Move(-1, p);
        Frames(1);
    };
    step({50, 50});    // into the child (and so the panel)
    step({200, 200});  // still in the panel
    step({450, 50});   // to another widget
    step({450, 50});   // no change
    step({520, 600});  // over nothing
    // Entering the child reports the child and then its parent. At (200, 200) only the child is
    // left, the move to (450, 50) leaves the panel and enters Other, and repeating that position
    // adds nothing.
    EXPECT_EQ(Trace({"enter", "exit"}), (Strings{"Child:enter#-1", "Panel:enter#-1", "Child:exit#-1",
                                                 "Panel:exit#-1", "Other:enter#-1", "Other:exit#-1"}));

    // A finger enters at its press and leaves everything when lifted; the mouse keeps hovering after a
    // release.
    calls.clear();
    Down(2, {50, 50});
    Frames(1);
    Up(2, {50, 50});
    Frames(1);
    EXPECT_EQ(Trace({"enter", "exit"}),
              (Strings{"Child:enter#2", "Panel:enter#2", "Child:exit#2", "Panel:exit#2"}));
    calls.clear();
    // The mouse was last over nothing, so this press enters Other. Releasing it brings no exit,
    // unlike the finger above.
    Down(-1, {450, 50});
    Up(-1, {450, 50});
    Frames(1);
    EXPECT_EQ(Trace({"enter", "exit"}), (Strings{"Other:enter#-1"}));
}

TEST_F(EventDispatch, TopCanvasAndLaterSiblingsCatchThePointerFirst) {
    Canvas* top = MakeCanvas(5);
    MakeRecorder("Under", &canvas->entity(), {0, 0, 200, 200});
    MakeRecorder("OnTop", &top->entity(), {0, 0, 100, 100});
    MakeRecorder("Later", &canvas->entity(), {0, 0, 200, 200});
    // Uses the hit entity without a null check, so the point must lie over some widget.
    auto hit = [&](Vector2 p) { return EventSystem::Get().RaycastWidgets(p).entity->name(); };
    EXPECT_EQ(hit({50, 50}), "OnTop");
    EXPECT_EQ(hit({150, 150}), "Later");
    // Sorting order is compared when the ray is cast, so the change counts at once without a
    // frame. The whole canvas now falls behind the other one.
    top->sortingOrder = -1;
    EXPECT_EQ(hit({50, 50}), "Later");
    // Widgets that do not catch the pointer are skipped.
    for (Image* image : canvas->entity().GetComponentsInChildren<Image>())
        if (image->entity().name() == "Later") image->raycastTarget = false;
    EXPECT_EQ(hit({150, 150}), "Under");
}

TEST_F(EventDispatch, AHandlerDestroyingItsWidgetEndsTheGestureQuietly) {
    // Sits beside the Recorder on the same entity, so the press is still noted although this
    // handler destroys the widget.
    struct SelfDestroy : Component, IPointerDownHandler {
        void OnPointerDown(PointerEventData&) override { Entity::Destroy(&entity()); }
    };
    Entity* w = MakeRecorder("Doomed", &canvas->entity(), {0, 0, 100, 100});
    w->AddComponent<SelfDestroy>();
    Down(0, {50, 50});
    Frames(1);
    // On a living widget this 40 pixel move would begin a drag and the release would bring an up,
    // so their absence shows that the gesture was dropped.
    Move(0, {50, 90});
    Up(0, {50, 90});
    Frames(1);
    EXPECT_EQ(Trace({"down", "up", "click", "drag"}), (Strings{"Doomed:down#0"}));
}
