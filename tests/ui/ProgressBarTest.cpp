/*
 * Checks how the straight progress bar moves its fill towards a wanted value. SetPercentage sets
 * the target; a rise is then carried out frame by frame, while a drop or a forced update shows at
 * once. The tests therefore step time with Frames after a rise and read the fill directly after
 * the other calls.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/core/Entity.h"
#include "engine/core/Prefabs.h"
#include "tests/support/UIFixture.h"
#include "ui/ProgressBar.h"

namespace {

// A power of two, so that sums of frame times are exact and a fill can be worked out from the
// frame count.
constexpr float kDt = 1.0f / 32;

class ProgressBarTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        engine::Canvas* canvas = MakeCanvas();
        engine::Entity* original = engine::Prefabs::Load("Prefabs/UI/ProgressBar");
        ASSERT_NE(original, nullptr);
        bar = engine::Entity::Instantiate(*original, &canvas->entity())->GetComponent<ProgressBar>();
        ASSERT_NE(bar, nullptr);
        ASSERT_TRUE(bar->maskFill);
        Frames(1, kDt);
    }
    float fill() const { return bar->maskFill->fillAmount; }
    ProgressBar* bar = nullptr;
};

TEST_F(ProgressBarTest, RisesAtOneBarPerSecondAndDropsAtOnce) {
    bar->SetPercentage(0.8f);
    EXPECT_FLOAT_EQ(fill(), 0) << "rising is never at once";
    Frames(16, kDt);
    EXPECT_FLOAT_EQ(fill(), 0.5f);
    Frames(9, kDt);
    EXPECT_FLOAT_EQ(fill(), 25 * kDt);
    // 26 frames would give 0.8125, so this step has to be cut short at the target of 0.8.
    Frames(1, kDt);  // 0.8 s
    EXPECT_FLOAT_EQ(fill(), 0.8f);
    Frames(10, kDt);
    EXPECT_FLOAT_EQ(fill(), 0.8f) << "stops at the wanted value";

    bar->SetPercentage(0.3f);
    EXPECT_FLOAT_EQ(fill(), 0.3f);
    EXPECT_FLOAT_EQ(bar->currentProgress, 0.3f);
}

TEST_F(ProgressBarTest, ForcedUpdatesJumpUpToo) {
    bar->SetPercentage(0.6f, true);
    EXPECT_FLOAT_EQ(fill(), 0.6f);
    EXPECT_FLOAT_EQ(bar->nextProgress, 0.6f);
}

TEST_F(ProgressBarTest, ValuesOutsideTheBarAreHeldToIt) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float in, shown;
    };
    for (Case c : {Case{1.7f, 1}, Case{-0.4f, 0}, Case{nan, 0}, Case{1, 1}}) {
        SCOPED_TRACE(c.in);
        // Starting from the middle makes both directions visible: neither 0 nor 1 can pass as a
        // leftover.
        bar->SetPercentage(0.5f, true);
        bar->SetPercentage(c.in);
        // The longest rise, from 0.5 to 1, takes 16 frames; 40 also show that the value stays put.
        Frames(40, kDt);
        EXPECT_FLOAT_EQ(fill(), c.shown);
        EXPECT_FLOAT_EQ(bar->nextProgress, c.shown);
    }
}

}  // namespace
