// Clips that drive component values and active states: a view's fade, a title's colour, a ring's fill, a
// hint shown half-way; the values a clip does not drive go back to their rest; bad tracks are reported.
#include <gtest/gtest.h>

#include "tests/support/EngineFixture.h"
#include "engine/animation/Animator.h"
#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/SpriteRenderer.h"
#include "engine/ui/Text.h"

using namespace engine;

namespace {

// Show fades the panel in over 0.25 s, turns the title from clear to opaque white, fills the ring over 0.5 s
// and shows the hint from 0.2 s on; Hide fades out again. Idle drives nothing.
const char* kView = R"({
  "parameters": [{"name": "Show", "type": "trigger"}, {"name": "Hide", "type": "trigger"}],
  "layers": [{"defaultState": "Idle", "states": [
    {"name": "Idle", "transitions": [{"to": "Show", "conditions": [{"param": "Show"}]}]},
    {"name": "Show", "clip": {"length": 0.5, "tracks": [
       {"path": "Panel", "type": "CanvasGroup", "property": "alpha", "keys": [[0, 0], [0.25, 1]]},
       {"path": "Panel/Title", "type": "Text", "property": "color", "keys": [[0, "#ffffff00"], [0.25, [1, 1, 1, 1]]]},
       {"path": "Panel/Ring", "type": "Image", "property": "fillAmount", "keys": [[0, 0], [0.5, 1]]},
       {"path": "Panel/Sign", "type": "SpriteRenderer", "property": "color", "keys": [[0, [1, 0, 0]], [0.5, "#0000ff"]]},
       {"path": "Panel/Hint", "property": "active", "keys": [[0, false], [0.2, true]]}]},
     "transitions": [{"to": "Hide", "conditions": [{"param": "Hide"}]}]},
    {"name": "Hide", "clip": {"length": 0.25, "tracks": [
       {"path": "Panel", "type": "CanvasGroup", "property": "alpha", "keys": [[0, 1], [0.25, 0]]}]},
     "transitions": [{"to": "Idle", "hasExitTime": true, "exitTime": 1}]}]}]
})";

class PropertyTrackTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        World::Get().scenes().CreateScene("Test");
        view = Entity::Create("View");
        Entity* panel = Entity::Create("Panel", view);
        group = panel->AddComponent<CanvasGroup>();
        group->alpha = 0.7f;  // the rest value the idle state returns to
        title = Entity::Create("Title", panel)->AddComponent<Text>();
        ring = Entity::Create("Ring", panel)->AddComponent<Image>();
        ring->fillAmount = 0.3f;
        sign = Entity::Create("Sign", panel)->AddComponent<SpriteRenderer>();
        hint = Entity::Create("Hint", panel);
        animator = view->AddComponent<Animator>();
        animator->SetController(AnimatorController::FromText(kView, "view"));
    }

    Entity* view = nullptr;
    CanvasGroup* group = nullptr;
    Text* title = nullptr;
    Image* ring = nullptr;
    SpriteRenderer* sign = nullptr;
    Entity* hint = nullptr;
    Animator* animator = nullptr;
};

TEST_F(PropertyTrackTest, ShowAndHideDriveFadesColoursFillsAndActiveStates) {
    Frames(1);  // idle: nothing is driven yet
    EXPECT_FLOAT_EQ(group->alpha, 0.7f);
    EXPECT_TRUE(hint->activeSelf());

    animator->SetTrigger("Show");
    struct Expect {
        float time;  // into Show
        float alpha, titleAlpha, fill, signRed;
        bool hintShown;
    };
    // Frames of 1/20 s: the frame that takes the transition already plays 0.05 s of Show.
    const Expect table[] = {
        {0.05f, 0.2f, 0.2f, 0.1f, 0.9f, false}, {0.1f, 0.4f, 0.4f, 0.2f, 0.8f, false},
        {0.15f, 0.6f, 0.6f, 0.3f, 0.7f, false}, {0.2f, 0.8f, 0.8f, 0.4f, 0.6f, true},
        {0.25f, 1.0f, 1.0f, 0.5f, 0.5f, true},  {0.45f, 1.0f, 1.0f, 0.9f, 0.1f, true},
    };
    float now = 0;
    for (const Expect& e : table) {
        while (now + 1e-4f < e.time) {
            Frames(1, 0.05f);
            now += 0.05f;
        }
        SCOPED_TRACE("at " + std::to_string(e.time) + " s of Show");
        EXPECT_NEAR(group->alpha, e.alpha, 1e-4f);
        EXPECT_NEAR(title->color.a, e.titleAlpha, 1e-4f);
        EXPECT_NEAR(title->color.r, 1.0f, 1e-4f);
        EXPECT_NEAR(ring->fillAmount, e.fill, 1e-4f);
        EXPECT_NEAR(sign->color.r, e.signRed, 1e-4f);
        EXPECT_NEAR(sign->color.b, 1 - e.signRed, 1e-4f);
        EXPECT_EQ(hint->activeSelf(), e.hintShown);
    }

    animator->SetTrigger("Hide");
    Frames(3, 0.05f);  // 0.15 s into Hide
    EXPECT_NEAR(group->alpha, 0.4f, 1e-4f);
    // Values Hide does not drive are back at rest: the fill, the colours, the hint.
    EXPECT_NEAR(ring->fillAmount, 0.3f, 1e-4f);
    EXPECT_EQ(title->color, Color::White());
    EXPECT_EQ(sign->color, Color::White());
    EXPECT_TRUE(hint->activeSelf());
    Frames(3, 0.05f);
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo().name, "Idle");
    EXPECT_FLOAT_EQ(group->alpha, 0.7f);
}

TEST_F(PropertyTrackTest, RemovingTheControllerPutsEveryDrivenValueBack) {
    animator->SetTrigger("Show");
    Frames(3, 0.05f);
    ASSERT_NE(group->alpha, 0.7f);
    ASSERT_FALSE(hint->activeSelf());
    animator->SetController(nullptr);
    EXPECT_FLOAT_EQ(group->alpha, 0.7f);
    EXPECT_FLOAT_EQ(ring->fillAmount, 0.3f);
    EXPECT_TRUE(hint->activeSelf());
}

TEST(PropertyTrackData, UnknownTypesPropertiesAndBadKeysAreReportedAndTheRestKept) {
    LogCapture log;
    auto clip = AnimationClip::FromJson(nlohmann::json::parse(R"({"length": 1, "tracks": [
        {"path": "A", "type": "CanvasGrup", "property": "alpha", "keys": [[0, 1]]},
        {"path": "B", "type": "CanvasGroup", "property": "alpah", "keys": [[0, 1]]},
        {"path": "C", "type": "Image", "property": "color", "keys": [[0, "#12345"], [1, [1, 0]]]},
        {"path": "D", "property": "visible", "keys": [[0, true]]},
        {"path": "E", "type": "CanvasGroup", "property": "interactable", "interpolation": "linear",
         "keys": [[0, false], [0.5, true]]},
        {"path": "F", "type": "Image", "property": "fillAmount", "keys": [[0, 0], [1, 1]]}]})"),
                                        "bad");
    ASSERT_TRUE(clip);
    ASSERT_EQ(clip->tracks.size(), 2u);  // E and F
    EXPECT_TRUE(log.Contains("names no component type \"CanvasGrup\""));
    EXPECT_TRUE(
        log.Contains("CanvasGroup has no animatable property \"alpah\" (it has: alpha, interactable"));
    EXPECT_TRUE(log.Contains("malformed key (expected [time, [r, g, b, a]]"));
    EXPECT_TRUE(log.Contains("unknown property \"visible\""));
    // An on/off track never blends, whatever it asks for.
    const AnimationTrack& e = clip->tracks[0];
    EXPECT_EQ(e.interpolation, KeyInterpolation::Step);
    EXPECT_EQ(e.Sample(0.49f).x, 0.0f);
    EXPECT_EQ(e.Sample(0.5f).x, 1.0f);
    EXPECT_FLOAT_EQ(clip->tracks[1].Sample(0.25f).x, 0.25f);
}

TEST_F(PropertyTrackTest, APartWithoutTheAnimatedComponentIsWarnedAboutOnceAndSkipped) {
    LogCapture log;
    Entity::DestroyImmediate(ring);
    animator->SetController(AnimatorController::FromText(kView, "view again"));
    animator->SetTrigger("Show");
    Frames(6, 0.05f);
    EXPECT_NEAR(group->alpha, 1.0f, 1e-4f);  // the other tracks still play
    EXPECT_TRUE(log.Contains("which has no Image"));
}

}  // namespace
