/*
 * Pushes, pops and queries views through the fixture's UIManager and checks the results through
 * callbacks, the queue, entity state and the shared journal of hooks. A view has to have its
 * template written before it is pushed, since a push finds it by path. Views without an animator
 * change inside the call, so those tests check at once; animated ones need frames stepped until
 * the callback runs or the manager is ready. A Ref turns false once its view is destroyed, which
 * is how the tests tell a removed view from a hidden one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UIDrawList.h"
#include "tests/ui/ViewStackFixture.h"

// The name has to match the default type in ViewShape, which WriteView puts into the template's
// component list.
ZP_COMPONENT(RecordingView, "UITest.RecordingView") {
    // RecordingView declares no serialized field of its own, so the isFullscreen that templates
    // set on it comes from this base.
    type.Base<UIView>();
}

using engine::Entity;
using engine::Ref;

namespace {

// Null becomes "null", so a callback that receives no view can still be recorded.
std::string NameOf(const UIView* view) {
    return view ? view->entity().name() : "null";
}

// The coroutine keeps only the two pointers, so the manager and the flag have to outlive its last
// resume.
engine::Routine ResumeWhenReady(UIManager* manager, bool* resumed) {
    co_await manager->WaitForReady();
    *resumed = true;
}

// Empty on purpose: a routine is started on a component, and this one brings no behaviour that
// could affect the result.
struct RoutineHost : engine::Component {};

}  // namespace

// Five requests are made before any frame is stepped. The first starts a fade and the other four
// have to wait for it, even the two that only ask for the top view. Each answer therefore reflects
// the stack at its place in the queue, not at the time of the call.
TEST_F(ViewStackTest, RequestsMadeDuringATransitionRunOnePerFrameInArrivalOrder) {
    WriteView("Fading", {.animated = true});
    WriteView("Still", {});
    std::vector<std::pair<std::string, int>> events;
    // Captured by reference, so each event is stamped with the frame count at the moment its
    // callback runs.
    int frame = 0;
    auto note = [&](std::string what) { events.emplace_back(std::move(what), frame); };

    manager->PushView("UI/Test/Fading", UILayer::FOREGROUND, [&](UIView* v) { note("pushed " + NameOf(v)); });
    EXPECT_TRUE(manager->IsInTransition());
    manager->PushView("UI/Test/Still", UILayer::FOREGROUND, [&](UIView* v) { note("pushed " + NameOf(v)); });
    manager->GetTopView(UILayer::FOREGROUND, [&](UIView* v) { note("top " + NameOf(v)); });
    // Queued behind the pushes, so it removes the view pushed just before it.
    manager->PopView(UILayer::FOREGROUND, [&] { note("popped"); });
    manager->GetTopView(UILayer::FOREGROUND, [&](UIView* v) { note("top " + NameOf(v)); });
    // Five requests less the push of Fading, which is already running and no longer in the queue.
    EXPECT_EQ(manager->queueCommands.size(), 4u);
    EXPECT_FALSE(manager->IsReady());

    // The counter goes up after the step, so a callback in the first step is stamped 0. A show of
    // 0.35 s at 60 frames a second takes 21 steps, and the 21st is stamped 20, the lower bound
    // used below. The limit of 120 ends the loop if the queue stalls.
    for (; frame < 120 && !manager->IsReady(); ++frame) Frames(1);

    std::vector<std::string> order;
    for (auto& [what, at] : events) order.push_back(what);
    EXPECT_EQ(order, (std::vector<std::string>{"pushed Fading", "pushed Still", "top Still", "popped",
                                               "top Fading"}));
    ASSERT_EQ(events.size(), 5u);
    // The first waited for its 0.35 s show; each later request started in the frame after the one before.
    EXPECT_GE(events[0].second, 20);
    for (size_t i = 1; i < events.size(); ++i) EXPECT_EQ(events[i].second, events[i - 1].second + 1) << i;
}

// Follows one view through its whole life. In the journal, "activated" comes only after the show
// has ended, while "deactivated" comes before the hide starts, so a view is never active during
// either fade.
TEST_F(ViewStackTest, PushAndPopWaitForTheShowAndHideClips) {
    WriteView("Fading", {.animated = true});
    Ref<UIView> shown;
    manager->PushView("UI/Test/Fading", UILayer::FOREGROUND, [&](UIView* v) { shown = v; });
    // Index 1 is the foreground layer. The view is already its child here, although the push
    // callback has not run yet. The Ref later shows when the entity is destroyed; the raw group
    // pointer below is valid only until then.
    Ref<Entity> view = manager->LayerTransforms[1]->GetChild(0);
    ASSERT_TRUE(view);
    auto* group = view->GetComponent<engine::CanvasGroup>();

    Frames(10);
    EXPECT_FALSE(shown);
    EXPECT_TRUE(manager->IsInTransition());
    // Ten frames are about 0.17 s of the 0.35 s show, so alpha has to be well away from both ends.
    EXPECT_GT(group->alpha, 0.05f);
    EXPECT_LT(group->alpha, 0.95f);
    // If the wait runs out, FramesUntil gives -1 and the sum is 9, which fails the lower bound.
    int showFrames = 10 + FramesUntil([&] { return bool(shown); });
    EXPECT_GE(showFrames, 21);  // 0.35 s at 60 frames a second
    EXPECT_LE(showFrames, 25);
    EXPECT_FLOAT_EQ(group->alpha, 1);
    EXPECT_FALSE(manager->IsInTransition());

    bool popped = false;
    manager->PopView(UILayer::FOREGROUND, [&] { popped = true; });
    // Eight of the roughly 18 hide frames: far enough for alpha to have dropped, too early for the
    // view to go.
    Frames(8);
    EXPECT_FALSE(popped);
    EXPECT_TRUE(view) << "the view stays while it fades out";
    EXPECT_LT(group->alpha, 0.95f);
    int hideFrames = 8 + FramesUntil([&] { return popped; });
    EXPECT_GE(hideFrames, 18);  // 0.3 s
    EXPECT_LE(hideFrames, 22);
    EXPECT_FALSE(view);
    EXPECT_TRUE(manager->IsReady());
    // The clips call the view's start and end hooks.
    EXPECT_EQ(journal,
              (std::vector<std::string>{"Fading loaded", "Fading show starts", "Fading show ends",
                                        "Fading activated", "Fading deactivated", "Fading hide starts",
                                        "Fading hide ends", "Fading unloaded"}));
}

// No frame is stepped here, so whatever is checked has happened inside the two calls.
TEST_F(ViewStackTest, AViewWithoutAnimationChangesWithinTheCall) {
    WriteView("Still", {});
    Ref<UIView> view = Push("Still");
    ASSERT_TRUE(view) << "the push callback ran before PushView returned";
    EXPECT_TRUE(manager->IsReady());
    bool popped = false;
    manager->PopView(UILayer::FOREGROUND, [&] {
        popped = true;
        EXPECT_FALSE(view) << "destroyed before the callback";
    });
    // Also guards the check inside the callback, which would pass unnoticed if the callback never
    // ran.
    EXPECT_TRUE(popped);
}

TEST_F(ViewStackTest, AnAnimatorWithoutTheTriggersDoesNotStallTheStack) {
    // A controller that has neither "Show" nor "Hide".
    engine::FileSystem::WriteAtomic((assets / "Resources/Blank.json").string(),
                                    R"({"layers": [{"name": "Base", "states": [{"name": "Idle"}]}]})");
    // WriteView can attach only the FadingView controller, so the template is written without an
    // animator and one is spliced in below.
    WriteView("Blank", {});
    auto text = *engine::FileSystem::ReadText((assets / "Resources/UI/Test/Blank.json").string());
    // The 24 characters are the CanvasGroup entry with its trailing comma, and the replacement
    // supplies both again. The search text has to match WriteView's output exactly: if it is not
    // found, replace throws.
    text.replace(
        text.find(R"({"type": "CanvasGroup"},)"), 24,
        R"({"type": "CanvasGroup"}, {"type": "Animator", "runtimeAnimatorController": "Resources/Blank"},)");
    // Has to come before the first push, because the stack caches a template once it has loaded
    // it.
    engine::FileSystem::WriteAtomic((assets / "Resources/UI/Test/Blank.json").string(), text);

    engine::LogCapture log;
    Ref<UIView> view = Push("Blank");
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->animator);
    EXPECT_TRUE(log.Contains("no \"Show\" trigger"));
    EXPECT_TRUE(manager->IsReady());
}

TEST_F(ViewStackTest, WaitForReadyResumesOnceTheQueueHasDrained) {
    WriteView("Fading", {.animated = true});
    WriteView("Still", {});
    manager->PushView("UI/Test/Fading", UILayer::OVERLAY);
    manager->PushView("UI/Test/Still", UILayer::FOREGROUND);
    bool resumed = false;
    Entity::Create("Host")->AddComponent<RoutineHost>()->StartRoutine(ResumeWhenReady(manager, &resumed));
    int frames = FramesUntil([&] { return resumed; });
    // The fade alone takes about 21 frames, so a coroutine that did not wait would resume too
    // early. A timeout gives -1 and fails here too.
    EXPECT_GT(frames, 20);
    EXPECT_TRUE(manager->IsReady());
    // Still was the second request, so finding it shows that the resume came after the whole queue
    // and not just after the first transition.
    ASSERT_NE(manager->GetActiveView<UIView>(UILayer::FOREGROUND), nullptr);
}

TEST_F(ViewStackTest, AFullScreenViewHidesTheViewsBelowItDownToTheNearestFullScreenOne) {
    for (const char* name : {"F0", "F1", "F2"}) WriteView(name, {.fullscreen = true});
    for (const char* name : {"P1", "P2"}) WriteView(name, {.fullscreen = false});
    WriteView("O", {.fullscreen = true});
    // A braced list is evaluated from left to right, so the views are pushed in the order written.
    std::vector<Ref<UIView>> views = {Push("F0"), Push("F1"), Push("P1"), Push("P2")};
    // One word per view from the bottom up: its name if active, "-" if hidden, "x" if destroyed.
    auto shown = [&] {
        std::string out;
        for (auto& v : views)
            out += (out.empty() ? "" : " ") + (v ? (v->IsActive() ? NameOf(v.Get()) : "-") : "x");
        return out;
    };
    // F1 is full-screen and hides F0. P1 and P2 are not, so F1 stays visible beneath them.
    EXPECT_EQ(shown(), "- F1 P1 P2");
    Push("O", UILayer::OVERLAY);
    EXPECT_EQ(shown(), "- F1 P1 P2") << "another layer's views are not covered";

    journal.clear();
    views.push_back(Push("F2"));
    EXPECT_EQ(shown(), "- - - - F2");
    // P1 and F1 are hidden as well but get no hook: only the old top is told, and only after the
    // new one has been activated.
    EXPECT_EQ(journal, (std::vector<std::string>{"F2 loaded", "F2 activated", "P2 deactivated"}));

    journal.clear();
    manager->PopView(UILayer::FOREGROUND);
    // Uncovering goes down from P2 and stops at F1, the nearest full-screen view, so F0 stays
    // hidden.
    EXPECT_EQ(shown(), "- F1 P1 P2 x");
    EXPECT_EQ(journal, (std::vector<std::string>{"P2 activated", "F2 deactivated", "F2 unloaded"}));

    // A view that is not full-screen leaves the others as they are, coming and going.
    manager->PopView(UILayer::FOREGROUND);
    EXPECT_EQ(shown(), "- F1 P1 x x");
}

TEST_F(ViewStackTest, ACoveredViewComesBackAsItWasShown) {
    WriteView("Under", {.animated = true});
    WriteView("Over", {.animated = true});
    Ref<UIView> under;
    manager->PushView("UI/Test/Under", UILayer::FOREGROUND, [&](UIView* v) { under = v; });
    // Waits in the queue until Under has faded in, then covers it, as both are full-screen by
    // default.
    manager->PushView("UI/Test/Over", UILayer::FOREGROUND);
    ASSERT_GE(FramesUntil([&] { return manager->IsReady(); }), 0);
    ASSERT_TRUE(under);
    EXPECT_FALSE(under->IsActive());

    manager->PopView(UILayer::FOREGROUND);
    ASSERT_GE(FramesUntil([&] { return manager->IsReady(); }), 0);
    // Gives the animator of the view shown again time to write its values, so a restart from the
    // faded-out state would be seen in alpha.
    Frames(2);
    EXPECT_TRUE(under->IsActive());
    EXPECT_FLOAT_EQ(under->GetComponent<engine::CanvasGroup>()->alpha, 1)
        << "not back at the faded-out state";
    EXPECT_TRUE(under->GetComponent<engine::CanvasGroup>()->blocksRaycasts);
}

TEST_F(ViewStackTest, LayersDrawBackgroundThenForegroundThenOverlay) {
    for (const char* name : {"Back", "Fore", "Over"}) WriteView(name, {});
    // Pushed in the opposite order, so that creation order cannot explain the result.
    Push("Over", UILayer::OVERLAY);
    Push("Fore", UILayer::FOREGROUND);
    Push("Back", UILayer::BACKGROUND);
    Frames(1);
    engine::UIDrawList list = engine::UIDrawList::Build();
    // Gives the place of a view's panel in the draw list, where a lower index is drawn earlier.
    // Every view has a child named Panel, so the parent's name tells them apart.
    auto indexOf = [&](const std::string& view) {
        for (size_t i = 0; i < list.items.size(); ++i) {
            Entity& e = list.items[i].graphic->entity();
            if (e.name() == "Panel" && e.parent()->name() == view) return static_cast<int>(i);
        }
        return -1;
    };
    int back = indexOf("Back"), fore = indexOf("Fore"), over = indexOf("Over");
    // Only this index needs a check against -1: the two comparisons below then force the others to
    // be found as well.
    ASSERT_GE(back, 0);
    EXPECT_LT(back, fore);
    EXPECT_LT(fore, over);
}

TEST_F(ViewStackTest, TheSecondPushOfAPathReusesTheCachedTemplate) {
    auto file = WriteView("Still", {});
    Ref<UIView> first = Push("Still");
    ASSERT_TRUE(first);
    // Kept to compare by address later: the same pointer means that the template was not loaded
    // again.
    Entity* original = manager->GetTemplate("UI/Test/Still");
    ASSERT_NE(original, nullptr);
    EXPECT_EQ(manager->templateCache.size(), 1u);

    // Neither the file nor the engine's own template store can answer now: only the stack's cache.
    std::filesystem::remove(file);
    engine::Prefabs::Clear();
    Ref<UIView> second = Push("Still");
    ASSERT_TRUE(second);
    // The template is shared, but each push makes its own instance.
    EXPECT_NE(first.Get(), second.Get());
    EXPECT_EQ(manager->GetTemplate("UI/Test/Still"), original);
    EXPECT_EQ(manager->templateCache.size(), 1u);
}

TEST_F(ViewStackTest, AMissingTemplateIsLoggedAndDroppedAndTheQueueGoesOn) {
    WriteView("Fading", {.animated = true});
    WriteView("Still", {});
    // An empty type makes WriteView leave out the view component, so the template loads but holds
    // no view.
    WriteView("NoView", {.type = ""});
    engine::LogCapture log;

    bool calledNowhere = false, calledNoView = false;
    manager->PushView("UI/Test/Nowhere", UILayer::FOREGROUND, [&](UIView*) { calledNowhere = true; });
    // Nothing is running at this point, so the failure is logged before PushView returns.
    EXPECT_TRUE(log.Contains("no view template \"UI/Test/Nowhere\""));
    EXPECT_TRUE(manager->IsReady()) << "a dropped request leaves no transition behind";

    // The same while queued.
    manager->PushView("UI/Test/Fading", UILayer::FOREGROUND);
    manager->PushView("UI/Test/Nowhere", UILayer::FOREGROUND, [&](UIView*) { calledNowhere = true; });
    manager->PushView("UI/Test/NoView", UILayer::FOREGROUND, [&](UIView*) { calledNoView = true; });
    Ref<UIView> still;
    manager->PushView("UI/Test/Still", UILayer::FOREGROUND, [&](UIView* v) { still = v; });
    ASSERT_GE(FramesUntil([&] { return manager->IsReady(); }), 0);

    // Covers both pushes of Nowhere, the direct one and the queued one, as they share the flag.
    EXPECT_FALSE(calledNowhere);
    EXPECT_FALSE(calledNoView);
    EXPECT_TRUE(log.Contains("template \"UI/Test/NoView\" has no UI.UIView"));
    ASSERT_TRUE(still);
    // The two are Fading and Still; neither failed request took a place.
    EXPECT_EQ(manager->viewStacks[1].size(), 2u);
    EXPECT_EQ(manager->viewStacks[1].back(), still);
    EXPECT_EQ(manager->LayerTransforms[1]->childCount(), 2u) << "nothing left behind by the dropped requests";
    EXPECT_TRUE(manager->templateCache.find("UI/Test/Nowhere") == manager->templateCache.end());
}

TEST_F(ViewStackTest, PoppingByViewTakesTheTopOfItsLayerAndActiveViewsAreFoundFromTheBottom) {
    // A plain full-screen UIView at the bottom, which a search for RecordingView has to pass over.
    // The views above it are not full-screen, so all stay active and can be found.
    WriteView("Plain", {.type = "UI.UIView"});
    for (const char* name : {"R1", "R2", "Top"}) WriteView(name, {.fullscreen = false});
    Ref<UIView> plain = Push("Plain");
    Ref<UIView> r1 = Push("R1");
    Ref<UIView> r2 = Push("R2");
    EXPECT_EQ(manager->GetActiveView<RecordingView>(UILayer::FOREGROUND), r1.Get());
    EXPECT_EQ(manager->GetActiveView<UIView>(UILayer::FOREGROUND), plain.Get());
    EXPECT_EQ(manager->GetActiveView<RecordingView>(UILayer::OVERLAY), nullptr);
    EXPECT_EQ(r2->GetLayer(), UILayer::FOREGROUND);

    // The argument only selects the layer: R1 names the foreground, whose top is R2.
    manager->PopView(r1.Get());
    EXPECT_TRUE(r1);
    EXPECT_FALSE(r2) << "the layer's top went, not the view named";

    // A close button: the view pops its own layer.
    Ref<UIView> top = Push("Top");
    top->OnClose();
    EXPECT_FALSE(top);
    EXPECT_TRUE(r1);
}

TEST_F(ViewStackTest, AnEmptyLayerPopsNothingAndHasNoTop) {
    bool popped = false, asked = false;
    // A marker that is never dereferenced. It differs from null, so the null checked below must
    // have come from the callback.
    UIView* topView = reinterpret_cast<UIView*>(1);
    manager->PopView(UILayer::OVERLAY, [&] { popped = true; });
    manager->GetTopView(UILayer::OVERLAY, [&](UIView* v) {
        asked = true;
        topView = v;
    });
    Frames(2);
    // The two requests differ on an empty layer: a pop drops its callback, while a top query still
    // answers, with null.
    EXPECT_FALSE(popped);
    EXPECT_TRUE(asked);
    EXPECT_EQ(topView, nullptr);
    EXPECT_TRUE(manager->IsReady());
}

TEST_F(ViewStackTest, AViewDestroyedFromOutsideLeavesTheStack) {
    WriteView("A", {});
    WriteView("B", {.fullscreen = false});
    Ref<UIView> a = Push("A");
    Ref<UIView> b = Push("B");
    Entity::Destroy(&b->entity());
    // Lets the destruction finish before the stack is asked for its top.
    Frames(1);
    UIView* top = nullptr;
    manager->GetTopView(UILayer::FOREGROUND, [&](UIView* v) { top = v; });
    EXPECT_EQ(top, a.Get());
    bool popped = false;
    manager->PopView(UILayer::FOREGROUND, [&] { popped = true; });
    EXPECT_TRUE(popped);
    // Had B's entry stayed on the stack, this pop would have taken it and left A alive.
    EXPECT_FALSE(a);
}

TEST_F(ViewStackTest, ACloseButtonPopsItsOwnViewFromInsideTheClick) {
    // Without an animator the view is destroyed while its button's click is still being delivered.
    engine::FileSystem::WriteAtomic((assets / "Resources/UI/Test/Closable.json").string(), R"({"entities": [
        {"name": "Closable", "id": 1, "components": [
           {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
           {"type": "UITest.RecordingView"}],
         "children": [
           {"name": "Close", "components": [
              {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
              {"type": "Image"},
              {"type": "Button", "onClick": [{"target": {"ref": 1}, "method": "OnClose"}]}]}]}]})");
    WriteView("Under", {});
    Ref<UIView> under = Push("Under");
    Ref<UIView> view = Push("Closable");
    ASSERT_TRUE(view);
    // Closable's template does not set isFullscreen, so this relies on a view being full-screen by
    // default.
    EXPECT_FALSE(under->IsActive());
    journal.clear();
    // The centre of the 540x1170 screen. The button fills the view, so press and release both land
    // on it, and its onClick calls OnClose on the root through id 1.
    Down(0, {270, 585});
    Frames(1);
    Up(0, {270, 585});
    Frames(1);
    EXPECT_FALSE(view);
    EXPECT_TRUE(under->IsActive());
    EXPECT_EQ(journal,
              (std::vector<std::string>{"Under activated", "Closable deactivated", "Closable unloaded"}));
    // Steps on with the clicked button gone, so that input handling runs without it.
    Frames(2);
}
