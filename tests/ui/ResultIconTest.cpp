/*
 * Checks the win or lose icon: which picture it shows, and when and how often it reports the end
 * of its clip. A test adds listeners to OnFinishPlaying, activates the icon, calls PlayAnimation
 * and then steps frames past the clip's length of 1.4 s. The icon must be active before it plays,
 * and hiding it part-way abandons the clip without a report.
 */
#include <gtest/gtest.h>

#include "engine/core/Entity.h"
#include "engine/core/Prefabs.h"
#include "tests/support/UIFixture.h"
#include "ui/ResultIcon.h"

namespace {

constexpr float kDt = 1.0f / 32;

// The parameter chooses win or lose for the TEST_P test. The TEST_F tests share the fixture but
// have no parameter, so they must not call GetParam.
class ResultIconTest : public UITest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        UITest::SetUp();
        engine::Canvas* canvas = MakeCanvas();
        engine::Entity* original = engine::Prefabs::Load("Prefabs/UI/ResultIcon");
        ASSERT_NE(original, nullptr);
        icon = engine::Entity::Instantiate(*original, &canvas->entity())->GetComponent<ResultIcon>();
        ASSERT_NE(icon, nullptr);
        // Hidden before its first frame, so that each test decides when the icon appears.
        icon->SetActive(false);
        Frames(1, kDt);
    }
    ResultIcon* icon = nullptr;
};

TEST_P(ResultIconTest, PlaysItsAnimationAndReportsTheEndOnce) {
    const bool isWin = GetParam();
    int finished = 0;
    icon->OnFinishPlaying.Add([&] { ++finished; });
    icon->SetActive(true);
    ASSERT_TRUE(icon->animator) << "taken from the icon's entity";
    icon->PlayAnimation(isWin);
    Frames(40, kDt);  // 1.25 s of the 1.4 s clip
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(icon->entity().Find("Win")->activeSelf(), isWin);
    EXPECT_EQ(icon->entity().Find("Lose")->activeSelf(), !isWin);
    EXPECT_EQ(icon->animator->GetCurrentAnimatorStateInfo().name, isWin ? "Win" : "Lose");
    // 50 frames make 1.5625 s, past the end of the clip, so the report falls within these ten
    // frames.
    Frames(10, kDt);
    EXPECT_EQ(finished, 1);
    Frames(100, kDt);
    EXPECT_EQ(finished, 1) << "the icon holds after its clip";
    EXPECT_FLOAT_EQ(icon->transform().localScale.x, 1);
}

INSTANTIATE_TEST_SUITE_P(WinAndLose, ResultIconTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Win" : "Lose"; });

TEST_F(ResultIconTest, EveryListenerHearsTheEndAndAReplacedListenerDoesNot) {
    int first = 0, second = 0;
    icon->OnFinishPlaying.Add([&] { ++first; });
    icon->OnFinishPlaying.Add([&] { ++second; });
    icon->SetActive(true);
    icon->PlayAnimation(true);
    // Again 1.5625 s, enough for one full clip.
    Frames(50, kDt);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);

    // As the HUD does: its own handler instead of whatever was there.
    int hud = 0;
    // Without the Clear the two earlier counters would go up again with the second clip.
    icon->OnFinishPlaying.Clear();
    icon->OnFinishPlaying.Add([&] {
        ++hud;
        // The handler hides the icon from inside the icon's own event, so the event must cope with
        // its owner being deactivated while it runs.
        icon->SetActive(false);
    });
    icon->PlayAnimation(false);
    Frames(50, kDt);
    EXPECT_EQ(hud, 1);
    EXPECT_EQ(first, 1);
    EXPECT_FALSE(icon->entity().activeSelf());
}

TEST_F(ResultIconTest, ShownAgainItStartsFromTheBeginning) {
    int finished = 0;
    icon->OnFinishPlaying.Add([&] { ++finished; });
    icon->SetActive(true);
    icon->PlayAnimation(true);
    // 0.625 s, less than half of the clip.
    Frames(20, kDt);
    icon->SetActive(false);
    icon->SetActive(true);
    icon->PlayAnimation(false);
    // 1.25 s since the restart but 1.875 s since the first start: a clip that had merely been
    // paused or left running would have ended by now.
    Frames(40, kDt);
    EXPECT_EQ(finished, 0) << "the first clip's end never came";
    Frames(10, kDt);
    EXPECT_EQ(finished, 1);
}

}  // namespace
