/*
 * Checks the counter that pops up with "current/maximum" when the target changes and hides again
 * after two seconds. The tests change it through SetTarget, NextTarget, UpdateTarget and Reset,
 * then step frames and read the text, the animator's state and whether the showing routine still
 * runs. A further change restarts the two seconds. Reset behaves differently while the counter is
 * shown, so some tests wait for it to hide first.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Entity.h"
#include "engine/core/Prefabs.h"
#include "engine/ui/CanvasGroup.h"
#include "tests/support/UIFixture.h"
#include "ui/TargetUpdater.h"

namespace {

constexpr float kDt = 1.0f / 32;  // exact in binary: frame counts below are exact

class TargetUpdaterTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        canvas = MakeCanvas();
        engine::Entity* original = engine::Prefabs::Load("Prefabs/UI/TargetUpdater");
        ASSERT_NE(original, nullptr);
        counter = engine::Entity::Instantiate(*original, &canvas->entity())->GetComponent<TargetUpdater>();
        ASSERT_NE(counter, nullptr);
        ASSERT_TRUE(counter->content);
        ASSERT_TRUE(counter->animator);
        Frames(1, kDt);
    }
    std::string text() const { return counter->content->text; }
    std::string state() const { return counter->animator->GetCurrentAnimatorStateInfo().name; }
    bool showing() const { return static_cast<bool>(counter->showingRoutine); }
    // Frames until the counter hides itself (at most limit).
    int FramesUntilHidden(int limit = 400) {
        // The check comes before the frame, so the result is the number of frames run: 0 if the
        // counter is already hidden, and limit if it never hid.
        for (int i = 0; i < limit; ++i) {
            if (!showing()) return i;
            Frames(1, kDt);
        }
        return limit;
    }

    engine::Canvas* canvas = nullptr;
    TargetUpdater* counter = nullptr;
};

// current is the raw count, which may pass the maximum although the text doesn't: seven steps
// towards a target of five give 7 and "5/5".
struct TextCase {
    const char* name;
    std::function<void(TargetUpdater&)> steps;
    std::string text;
    int current;
};

TEST_F(TargetUpdaterTest, TextShowsCurrentOverMaximumAndNeverPassesTheMaximum) {
    const std::vector<TextCase> cases = {
        {"defaults", [](TargetUpdater& t) { t.UpdateTarget(); }, "0/4", 0},
        {"set target", [](TargetUpdater& t) { t.SetTarget(5); }, "0/5", 0},
        {"two reached", [](TargetUpdater& t) { t.SetTarget(5), t.NextTarget(), t.NextTarget(); }, "2/5", 2},
        {"more than the maximum",
         [](TargetUpdater& t) {
             t.SetTarget(5);
             for (int i = 0; i < 7; ++i) t.NextTarget();
         },
         "5/5", 7},
        {"set target after reset",
         [](TargetUpdater& t) {
             t.SetTarget(3), t.NextTarget(), t.Reset();
             t.SetTarget(5);
         },
         "0/5", 0},
        {"reset while shown keeps the text",
         [](TargetUpdater& t) { t.SetTarget(3), t.NextTarget(), t.Reset(); }, "1/3", 0},
        {"maximum of zero", [](TargetUpdater& t) { t.SetTarget(0), t.NextTarget(); }, "0/0", 1},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        counter->Reset();
        // The fields are set by hand, so each case starts from 0 of 4 whatever the case before it
        // left; "defaults" relies on this for its "0/4".
        counter->currentTarget = 0;
        counter->maxTarget = 4;
        c.steps(*counter);
        EXPECT_EQ(text(), c.text);
        EXPECT_EQ(counter->currentTarget, c.current);
        // 3.125 s, more than the two seconds of display. Whether the counter is shown matters, as
        // Reset leaves the text alone while it is.
        Frames(100, kDt);  // let it hide before the next case
    }
}

TEST_F(TargetUpdaterTest, ResetWhileHiddenRewritesTheText) {
    counter->SetTarget(5);
    counter->NextTarget();
    // 2.5 s, so the counter has hidden itself and the text "1/5" is no longer on view.
    Frames(80, kDt);
    ASSERT_FALSE(showing());
    counter->Reset();
    EXPECT_EQ(text(), "0/5");
}

TEST_F(TargetUpdaterTest, AChangePopsTheCounterUpThroughItsClipAndItHidesTwoSecondsLater) {
    EXPECT_EQ(state(), "Hidden");
    auto* group = counter->entity().GetComponent<engine::CanvasGroup>();
    ASSERT_NE(group, nullptr);
    EXPECT_FLOAT_EQ(group->alpha, 0);

    counter->SetTarget(5);
    float peak = 0;
    // The peak is gathered over the first 0.375 s frame by frame, because the scale is back at 1
    // by the time the clip ends.
    for (int i = 0; i < 12; ++i) {
        Frames(1, kDt);
        peak = std::max(peak, counter->transform().localScale.x);
    }
    EXPECT_GT(peak, 1.1f) << "the pop grows past the counter's size";
    Frames(10, kDt);
    EXPECT_EQ(state(), "Shown");
    EXPECT_FLOAT_EQ(counter->transform().localScale.x, 1);
    EXPECT_FLOAT_EQ(group->alpha, 1);

    int more = FramesUntilHidden();
    // 2 s after the change: the frame time of the change and 63 frames more reach 2 s, seen on the 64th.
    EXPECT_EQ(22 + more, 64);
    // The routine has ended but the animator still needs a frame or two to enter its hiding clip.
    Frames(2, kDt);
    EXPECT_EQ(state(), "Hide");
    Frames(20, kDt);
    EXPECT_EQ(state(), "Hidden");
    EXPECT_FLOAT_EQ(group->alpha, 0);
}

TEST_F(TargetUpdaterTest, TwoChangesOneAndAHalfSecondsApartKeepItUpForThreeAndAHalf) {
    counter->SetTarget(5);
    Frames(48, kDt);  // 1.5 s
    ASSERT_TRUE(showing());
    counter->NextTarget();
    int more = FramesUntilHidden();
    // 1.5 s before the second change and a fresh 2 s after it. If the times added up it would be 4
    // s, and if the first timer went on it would be 2 s.
    EXPECT_NEAR((48 + more) * kDt, 3.5f, 2 * kDt);
    EXPECT_EQ(text(), "1/5");
}

TEST_F(TargetUpdaterTest, ResetWhileShownHidesAtOnce) {
    counter->SetTarget(5);
    Frames(20, kDt);
    // 0.625 s in, long before the counter would hide by itself.
    counter->Reset();
    EXPECT_FALSE(showing());
    Frames(2, kDt);
    EXPECT_EQ(state(), "Hide");
}

TEST_F(TargetUpdaterTest, SetTargetWhileShownClearsAPendingHide) {
    counter->SetTarget(5);
    Frames(20, kDt);
    // Were this trigger still set after SetTarget, the animator would use it and hide the counter
    // that has just been changed.
    counter->animator->SetTrigger("hide");  // as a hide of the same frame would
    counter->SetTarget(6);
    Frames(2, kDt);
    EXPECT_EQ(state(), "Shown");
}

TEST_F(TargetUpdaterTest, DisablingStopsTheDisplayAndANewChangeStartsAgain) {
    counter->SetTarget(5);
    Frames(5, kDt);
    // Deactivating the entity must end the routine, or the counter would still count as shown when
    // it comes back.
    counter->entity().SetActive(false);
    EXPECT_FALSE(showing());
    counter->entity().SetActive(true);
    counter->NextTarget();
    EXPECT_TRUE(showing());
    // A full two seconds again, not the 59 frames that were left when the counter was disabled.
    EXPECT_EQ(FramesUntilHidden(), 64);
}

}  // namespace
