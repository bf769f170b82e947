// What the drawing games show of a stroke, played through real pointer events on their level scenes: the
// whole stroke while it is drawn, then the digit read (bright when it did something, greyed when it did
// nothing) or the "not understood" cue, with the miss sound whenever the stroke did nothing.
#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/SoundSystem.h"
#include "engine/audio/Audio.h"
#include "engine/core/Backends.h"
#include "engine/core/Prefabs.h"
#include "engine/core/Query.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "games/GlyphStrike/GlyphStrikeGame.h"
#include "games/PortalGlyph/PortalGlyphGame.h"
#include "gestures/GestureReader.h"
#include "gestures/StrokeFeedback.h"
#include "localisation/Localization.h"
#include "tests/support/UIFixture.h"

using namespace engine;
using Outcome = StrokeFeedback::OUTCOME;

namespace {

// The first typed stroke of `digit` (tests/data/digits_drawn.txt), fitted into a box 260 px tall in the
// lower half of the 540x1170 window, in screen points (y up).
std::vector<Vector2> TypedStroke(int digit) {
    std::ifstream strokes("tests/data/digits_drawn.txt");
    std::ifstream labels("tests/data/digits_drawn_labels.txt");
    std::string line, label;
    while (std::getline(strokes, line) && std::getline(labels, label)) {
        if (label != std::to_string(digit)) continue;
        std::vector<Vector2> points = GestureReader::ParseWindowStroke(line);
        Vector2 low(1e9f), high(-1e9f);
        for (const Vector2& p : points) low = glm::min(low, p), high = glm::max(high, p);
        const float scale = 260.0f / std::max(high.y - low.y, 1.0f);
        // Screen points are y up.
        for (Vector2& p : points) {
            p = Vector2(270, 860) + (p - (low + high) * 0.5f) * scale;
            p.y = 1170.0f - p.y;
        }
        return points;
    }
    ADD_FAILURE() << "no typed stroke of " << digit << "; run from the repository root";
    return {};
}

// A quick flick: big enough to be meant as a digit, too few points to be read.
std::vector<Vector2> Flick() {
    return {{300, 500}, {310, 510}, {320, 520}, {330, 530}, {340, 540}, {350, 550}, {360, 560}};
}

// A tap that slides a little: no attempt at a digit.
std::vector<Vector2> Tap() {
    return {{300, 500}, {301, 501}, {302, 502}, {302, 503}, {303, 503}, {303, 504}};
}

constexpr int kFlick = -1;
constexpr int kTap = -2;

std::vector<Vector2> StrokeOf(int digit) {
    return digit == kFlick ? Flick() : digit == kTap ? Tap() : TypedStroke(digit);
}

class StrokeFeedbackTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        Backends::headless = true;
        auto& scenes = World::Get().scenes();
        if (!scenes.GetActiveScene()) scenes.SetActiveScene(scenes.CreateScene("Boot"));
        if (Entity* templ = Prefabs::Load("Audio/Prefabs/SoundSystem"))
            sound = Entity::Instantiate(*templ)->GetComponent<SoundSystem>();
        Frames(1);
        ASSERT_TRUE(sound);
    }

    template <class G>
    G* Open(const std::string& level) {
        EXPECT_NE(World::Get().scenes().LoadSceneNow(level, LoadSceneMode::Additive), nullptr);
        G* game = FindObjectOfType<G>();
        EXPECT_NE(game, nullptr);
        if (!game) return nullptr;
        game->BeginGame(false);
        for (int i = 0; !game->isGestureDataLoaded && i < 30; ++i) Frames(1);
        EXPECT_TRUE(game->isGestureDataLoaded);
        EXPECT_TRUE(game->strokeFeedback) << level << " has no stroke feedback";
        return game;
    }

    // One point a frame, as a finger moving over the screen.
    void Draw(const std::vector<Vector2>& points) {
        Down(0, points.front());
        Frames(1);
        for (size_t i = 1; i < points.size(); ++i) {
            Move(0, points[i]);
            Frames(1);
        }
        Up(0, points.back());
        Frames(1);
    }

    bool MissPlaying() const {
        const auto& clip = sound->clips[static_cast<int>(SoundIDs::SFX_STROKE_MISSED)];
        return std::any_of(sound->sfxPool.begin(), sound->sfxPool.end(), [&](const Ref<AudioSource>& player) {
            return player && player->isPlaying() && player->clip == clip;
        });
    }

    Ref<SoundSystem> sound;
};

TEST_F(StrokeFeedbackTest, TheWholeStrokeShowsUntilItIsReadAndThenFades) {
    auto* game = Open<PortalGlyphGame::Game>("PortalGlyph_3");
    ASSERT_NE(game, nullptr);
    StrokeFeedback* feedback = game->strokeFeedback.Get();
    ASSERT_NE(feedback, nullptr);
    // A slow stroke: a second and a half, far longer than the finger's trail lasts.
    const std::vector<Vector2> stroke = TypedStroke(1);
    ASSERT_GT(stroke.size(), 10u);
    Down(0, stroke.front());
    Frames(1);
    for (size_t i = 1; i < stroke.size(); ++i) {
        Move(0, stroke[i]);
        Frames(90 / static_cast<int>(stroke.size()));
    }
    EXPECT_TRUE(feedback->StrokeShown());
    EXPECT_EQ(feedback->StrokePoints(), static_cast<int>(stroke.size()));
    EXPECT_FALSE(feedback->PopShown());
    Up(0, stroke.back());
    Frames(1);
    EXPECT_EQ(feedback->Outcome(), Outcome::USED);
    EXPECT_TRUE(feedback->StrokeShown());
    EXPECT_TRUE(feedback->PopShown());
    Frames(static_cast<int>(feedback->fadeTime * 60) + 2);
    EXPECT_FALSE(feedback->StrokeShown());
    EXPECT_TRUE(feedback->PopShown());
    Frames(static_cast<int>((feedback->popTime - feedback->fadeTime) * 60) + 2);
    EXPECT_FALSE(feedback->PopShown());
    // The next stroke starts clean.
    Down(0, stroke.front());
    Frames(1);
    EXPECT_EQ(feedback->StrokePoints(), 1);
    EXPECT_EQ(feedback->Outcome(), Outcome::NONE);
    // A stroke begun while the last one's digit still pops leaves the pop to play out.
    for (size_t i = 1; i < stroke.size(); ++i) {
        Move(0, stroke[i]);
        Frames(1);
    }
    Up(0, stroke.back());
    Frames(18);  // a person's rest
    Down(0, stroke.front());
    Frames(1);
    EXPECT_TRUE(feedback->PopShown());
    EXPECT_EQ(feedback->StrokePoints(), 1);
}

struct PortalCase {
    const char* why;
    int sendFirst;  // a portal sent from just before the stroke (recharging), or -1
    int digit;      // the digit drawn, or kFlick, or kTap
    Outcome outcome;
    const char* glyph;
};

TEST_F(StrokeFeedbackTest, PortalGlyphShowsWhatEachStrokeDid) {
    const PortalCase cases[] = {
        {"a ready portal's digit sends a zombie", -1, 1, Outcome::USED, "1"},
        {"a recharging portal's digit does nothing", 1, 1, Outcome::UNUSED, "1"},
        {"a digit without a portal does nothing", -1, 7, Outcome::UNUSED, "7"},
        {"a flick, with portal 0 recharging, reads as nothing", 0, kFlick, Outcome::NOT_UNDERSTOOD, "?"},
        {"a tap is no stroke: its trace goes and nothing pops", -1, kTap, Outcome::NONE, ""},
    };
    auto* game = Open<PortalGlyphGame::Game>("PortalGlyph_3");
    ASSERT_NE(game, nullptr);
    StrokeFeedback* feedback = game->strokeFeedback.Get();
    for (const PortalCase& c : cases) {
        SCOPED_TRACE(c.why);
        if (c.sendFirst >= 0) {
            ASSERT_TRUE(game->ProcessGesture(std::to_string(c.sendFirst)));
        }
        const size_t before = game->activeZombies.size();
        Draw(StrokeOf(c.digit));
        EXPECT_EQ(game->activeZombies.size(), before + (c.outcome == Outcome::USED ? 1 : 0));
        EXPECT_EQ(feedback->Outcome(), c.outcome);
        EXPECT_EQ(MissPlaying(), c.outcome == Outcome::UNUSED || c.outcome == Outcome::NOT_UNDERSTOOD);
        if (c.outcome == Outcome::NONE) {
            EXPECT_FALSE(feedback->PopShown());
            EXPECT_FALSE(feedback->StrokeShown());
            continue;
        }
        ASSERT_TRUE(feedback->PopShown());
        EXPECT_EQ(feedback->popGlyph->text, c.glyph);
        EXPECT_EQ(feedback->popCaption->text,
                  c.outcome == Outcome::NOT_UNDERSTOOD
                      ? Localization::GetTextWithID(StrokeFeedback::NOT_UNDERSTOOD_TEXT)
                      : "");
        Frames(70);  // the miss sound and the pop are over, every portal is ready again
    }
}

TEST_F(StrokeFeedbackTest, GlyphStrikeShowsWhatEachStrokeDid) {
    auto* game = Open<GlyphStrikeGame::Game>("GlyphStrike_2");
    ASSERT_NE(game, nullptr);
    game->OnHUDLoaded(nullptr);
    StrokeFeedback* feedback = game->strokeFeedback.Get();
    // Nobody walks yet: a digit reads but hits nobody, a flick reads as nothing.
    Draw(TypedStroke(2));
    EXPECT_EQ(feedback->Outcome(), Outcome::UNUSED);
    EXPECT_EQ(feedback->popGlyph->text, "2");
    EXPECT_TRUE(MissPlaying());
    Frames(60);
    Draw(Flick());
    EXPECT_EQ(feedback->Outcome(), Outcome::NOT_UNDERSTOOD);
    EXPECT_EQ(feedback->popGlyph->text, "?");
    EXPECT_TRUE(MissPlaying());
    Frames(60);
    // A walking soldier's digit throws and pops bright, without the miss sound.
    for (int i = 0; i < 60 * 6 && std::none_of(game->activeItems.begin(), game->activeItems.end(),
                                               [](auto* s) { return s->IsReady(); });
         ++i)
        Frames(1);
    auto walking = std::find_if(game->activeItems.begin(), game->activeItems.end(),
                                [](auto* s) { return s->IsReady(); });
    ASSERT_NE(walking, game->activeItems.end());
    const int digit = static_cast<int>((*walking)->Gesture());
    Draw(TypedStroke(digit));
    EXPECT_EQ(feedback->Outcome(), Outcome::USED);
    EXPECT_EQ(feedback->popGlyph->text, std::to_string(digit));
    EXPECT_FALSE(MissPlaying());
}

TEST_F(StrokeFeedbackTest, ARechargingPortalLooksRechargingUntilItIsReady) {
    auto* game = Open<PortalGlyphGame::Game>("PortalGlyph_3");
    ASSERT_NE(game, nullptr);
    PortalGlyphGame::Portal* portal = game->portals[1];
    ASSERT_TRUE(portal->signGroup && portal->pad);
    const Vector3 readyPad = portal->pad->transform().localScale;
    EXPECT_EQ(portal->signGroup->alpha, 1.0f);
    ASSERT_TRUE(game->ProcessGesture("1"));
    float lastPad = 0;
    for (int step = 0; step < 9; ++step) {
        game->UpdateGame(0.1f);
        SCOPED_TRACE(step);
        EXPECT_FALSE(portal->IsReady());
        EXPECT_LT(portal->signGroup->alpha, 0.5f);
        const float pad = portal->pad->transform().localScale.x;
        EXPECT_LT(pad, readyPad.x * 0.95f);
        EXPECT_GT(pad, lastPad);  // grows back with the charge
        lastPad = pad;
    }
    game->UpdateGame(0.1f);
    EXPECT_TRUE(portal->IsReady());
    EXPECT_EQ(portal->signGroup->alpha, 1.0f);
    EXPECT_EQ(portal->pad->transform().localScale, readyPad);
    // Another portal was never touched.
    EXPECT_EQ(game->portals[0]->signGroup->alpha, 1.0f);
}

// A flick near either side of the screen: the caption moves in with its "?" and reads whole.
TEST_F(StrokeFeedbackTest, ANotUnderstoodCaptionStaysOnTheScreen) {
    auto* game = Open<GlyphStrikeGame::Game>("GlyphStrike_2");
    ASSERT_NE(game, nullptr);
    game->OnHUDLoaded(nullptr);
    StrokeFeedback* feedback = game->strokeFeedback.Get();
    Camera* camera = Camera::main();
    ASSERT_NE(camera, nullptr);
    for (float x : {12.0f, 470.0f}) {
        SCOPED_TRACE(x);
        std::vector<Vector2> flick = Flick();
        for (Vector2& p : flick) p.x += x - 300.0f;
        Draw(flick);
        ASSERT_EQ(feedback->Outcome(), Outcome::NOT_UNDERSTOOD);
        Frames(20);  // grown and settled
        const float half = feedback->popCaption->preferredWidth() * 0.5f;
        const Transform& caption = feedback->popCaption->transform();
        const float left = camera->WorldToScreenPoint(caption.TransformPoint({-half, 0, 0})).x;
        const float right = camera->WorldToScreenPoint(caption.TransformPoint({half, 0, 0})).x;
        EXPECT_GT(right - left, 100.0f);  // a caption, not a speck
        EXPECT_GE(left, 0.0f);
        EXPECT_LE(right, 540.0f);
        Frames(60);
    }
}

}  // namespace
