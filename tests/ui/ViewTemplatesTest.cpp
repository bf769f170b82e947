// The shipped view templates and the shipped view stack, headless, as start-up and the game view use them.
#include <gtest/gtest.h>

#include <string>

#include "engine/animation/Animator.h"
#include "engine/core/Application.h"
#include "engine/core/Entity.h"
#include "engine/core/FileSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Prefabs.h"
#include "engine/core/Query.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "localisation/AutoLoadLocalizationUI.h"
#include "localisation/Localization.h"
#include "tests/support/UIFixture.h"
#include "tests/ui/ViewStackFixture.h"
#include "ui/UIManager.h"

using engine::Entity;
using engine::Ref;

namespace {

// Each test drives the view stack through the one UIManager built in SetUp. Pushes and pops finish
// over several frames, so a test asks for a change, runs RunUntilReady and then looks at the
// result.
class ShippedViewsTest : public UITest {
protected:
    // The data path is set before the prefab is loaded, since the load reads the real assets. A
    // fatal assert here makes gtest skip the test body, so the tests can use manager without
    // checking it.
    void SetUp() override {
        UITest::SetUp();
        engine::Application::SetDataPath(RealAssetsPath());
        engine::Entity* original = engine::Prefabs::Load("Prefabs/UI/UIManager");
        ASSERT_NE(original, nullptr);
        Entity::Instantiate(*original);
        manager = UIManager::Instance();
        ASSERT_NE(manager, nullptr);
    }
    // gtest calls this even after SetUp failed, so nothing here may rely on manager being set.
    void TearDown() override {
        engine::Prefabs::Clear();
        UITest::TearDown();
    }
    // Readiness is tested before each frame, so a manager that is ready at once costs no frames.
    // Asking again after the loop counts a manager that became ready on the last allowed frame;
    // false means the limit ran out.
    bool RunUntilReady(int limit = 120) {
        for (int i = 0; i < limit && !manager->IsReady(); ++i) Frames(1);
        return manager->IsReady();
    }
    static size_t LiveEntities() {
        size_t n = 0;
        for (engine::Scene* s : engine::World::Get().scenes().loadedScenes()) n += s->entityCount();
        return n;
    }
    UIManager* manager = nullptr;
};

// One row of expectations for a view path. Rows that leave out the last value get animated = true.
struct ShippedView {
    const char* path;
    UILayer layer;
    const char* root;
    bool fullscreen;
    bool animated = true;  // the splash fades by its own routines instead
};

}  // namespace

TEST_F(ShippedViewsTest, TheManagerPrefabHasALayerCanvasPerLayerInDrawingOrder) {
    ASSERT_EQ(manager->LayerTransforms.size(), static_cast<size_t>(UILayerCount));
    // Starts far below the expected orders so that the first layer passes; after that each canvas
    // must lie strictly above the one before, and two layers with equal orders fail.
    int previous = -1000000;
    for (auto& layer : manager->LayerTransforms) {
        ASSERT_TRUE(layer);
        auto* canvas = layer->GetComponent<engine::Canvas>();
        ASSERT_NE(canvas, nullptr) << layer->name();
        EXPECT_GT(canvas->sortingOrder, previous) << layer->name();
        previous = canvas->sortingOrder;
    }
    EXPECT_EQ(manager->entity().scene(), engine::World::Get().scenes().persistentScene());
}

TEST_F(ShippedViewsTest, EveryViewPathPushesOntoItsLayerAndPopsAway) {
    const ShippedView views[] = {
        {"UI/Views/Splash", UILayer::OVERLAY, "Splash", true, false},
        {"UI/Views/GameView", UILayer::FOREGROUND, "GameView", true, false},
        {"UI/HUD/General", UILayer::FOREGROUND, "GeneralHUD", false},
        {"UI/Views/ResultView", UILayer::FOREGROUND, "ResultView", false},
        {"UI/Views/RateView", UILayer::OVERLAY, "RateView", true},
        {"UI/Views/UpdateView", UILayer::FOREGROUND, "UpdateView", true},
        {"UI/Views/SettingView", UILayer::FOREGROUND, "SettingView", false},
    };
    for (const ShippedView& v : views) {
        SCOPED_TRACE(v.path);
        // A fresh capture for each view, so the counts at the end of the round cover this push and
        // pop alone.
        engine::LogCapture log;
        Ref<UIView> pushed;
        // The view arrives through the callback, not as a return value, so pushed may be read only
        // after the manager is ready again.
        manager->PushView(v.path, v.layer, [&](UIView* view) { pushed = view; });
        ASSERT_TRUE(RunUntilReady());
        ASSERT_TRUE(pushed);
        EXPECT_EQ(pushed->entity().name(), v.root);
        EXPECT_EQ(pushed->GetLayer(), v.layer);
        EXPECT_EQ(pushed->isFullscreen, v.fullscreen);
        EXPECT_EQ(static_cast<bool>(pushed->animator), v.animated) << "fades in and out";
        // The numeric value of UILayer is the index into LayerTransforms, so the order of that
        // list in the prefab has to match the enum.
        EXPECT_EQ(pushed->entity().parent(), manager->LayerTransforms[static_cast<size_t>(v.layer)].Get());
        manager->PopView(v.layer);
        ASSERT_TRUE(RunUntilReady());
        // The Ref must read as empty after the pop: the view has to be gone, not merely hidden.
        EXPECT_FALSE(pushed);
        EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
        EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0u);
    }
}

// A label that wraps inside its button ("BỎ QUA" in the skip button) reads as two words stacked: every
// localised button label of the shipped views fits its button on one line, in every shipped language.
TEST_F(ShippedViewsTest, EveryButtonLabelFitsOnOneLineInEveryLanguage) {
    const std::pair<const char*, UILayer> views[] = {
        {"UI/Views/GameView", UILayer::FOREGROUND},    {"UI/Views/ResultView", UILayer::FOREGROUND},
        {"UI/Views/SettingView", UILayer::FOREGROUND}, {"UI/Views/RateView", UILayer::OVERLAY},
        {"UI/Views/UpdateView", UILayer::FOREGROUND},
    };
    // Counts the labels measured, once per view and language. Without the check at the end, a
    // search that found no labels would pass with nothing tested.
    int labels = 0;
    for (auto [path, layer] : views) {
        SCOPED_TRACE(path);
        manager->PushView(path, layer);
        ASSERT_TRUE(RunUntilReady());
        for (const char* language : {"EN", "VI"}) {
            SCOPED_TRACE(language);
            auto file = engine::FileSystem::ReadText(
                engine::FileSystem::Join(engine::Application::streamingAssetsPath(),
                                         std::string("Localizations/") + language + ".txt"));
            ASSERT_TRUE(file);
            ASSERT_TRUE(Localization::ApplyFile(language, *file));
            for (auto* label : engine::FindObjectsOfType<AutoLoadLocalizationUI>()) {
                auto* text = label->entity().GetComponent<engine::Text>();
                auto* button = label->entity().GetComponentInParent<engine::Button>();
                // Localised texts outside a button are not held to one line, so they are passed
                // over.
                if (!text || !button) continue;
                ++labels;
                // The text is set here straight from the table just applied, so the measurement
                // does not depend on the label refreshing itself after a change of language.
                text->text = Localization::GetTextWithID(label->String_ID);
                const engine::HorizontalWrapMode wrap = text->horizontalOverflow;
                // Wrapping is off while measuring, so the width is that of the whole text on one
                // line; the label's own mode is put back right after.
                text->horizontalOverflow = engine::HorizontalWrapMode::Overflow;
                const float width = text->preferredWidth();
                text->horizontalOverflow = wrap;
                const float room = text->entity().GetComponent<engine::RectTransform>()->rect().width;
                EXPECT_LE(width, room)
                    << label->String_ID << " \"" << text->text << "\" in " << button->entity().name();
            }
        }
        // Popped before the next view is pushed; otherwise the next search would find this view's
        // labels again and report them under the wrong path.
        manager->PopView(layer);
        ASSERT_TRUE(RunUntilReady());
    }
    EXPECT_GT(labels, 10);
}

// The comparisons are strict, so rectangles that share just an edge do not overlap: with a from x
// 0 to 10 and b starting at x 10, b.x < a.x + a.width is 10 < 10, which is false.
bool Overlap(const engine::Rect& a, const engine::Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// The first rectangle with the name wins. A missing name records a failure but lets the test run
// on with an empty rectangle at the origin; that one overlaps nothing at x 0 or beyond, so the
// recorded failure is what keeps a renamed entity from passing.
engine::Rect ScreenRectOf(Entity& root, const std::string& name) {
    for (auto* rect : root.GetComponentsInChildren<engine::RectTransform>(true))
        if (rect->entity().name() == name) return rect->screenRect();
    ADD_FAILURE() << "no " << name << " under " << root.name();
    return {};
}

// The promotion tile is seen whole: above the banner's strip at the bottom, on the screen, and on the result
// view inside the view's own top band, off the level's characters below it.
TEST_F(ShippedViewsTest, ThePromotionTileClearsTheBannerAndTheLevel) {
    // The height is read from the loaded template itself; no banner is put on the screen.
    engine::Entity* banner = engine::Prefabs::Load("Resources/UI/Ads/Banner");
    ASSERT_NE(banner, nullptr);
    const float bannerHeight = banner->GetComponent<engine::RectTransform>()->sizeDelta.y;
    ASSERT_GT(bannerHeight, 0);
    const std::pair<const char*, UILayer> views[] = {{"UI/Views/ResultView", UILayer::FOREGROUND},
                                                     {"UI/Views/SettingView", UILayer::FOREGROUND},
                                                     {"UI/Views/UpdateView", UILayer::FOREGROUND}};
    for (auto [path, layer] : views) {
        SCOPED_TRACE(path);
        Ref<UIView> view;
        manager->PushView(path, layer, [&](UIView* v) { view = v; });
        ASSERT_TRUE(RunUntilReady());
        ASSERT_TRUE(view);
        const engine::Rect tile = ScreenRectOf(view->entity(), "CrossPromoSlot");
        const engine::Rect screen{0, 0, static_cast<float>(engine::Screen::width()),
                                  static_cast<float>(engine::Screen::height())};
        EXPECT_GE(tile.y, bannerHeight) << "screen y is up: the banner is the bottom strip";
        EXPECT_GE(tile.x, screen.x);
        EXPECT_LE(tile.x + tile.width, screen.width);
        EXPECT_LE(tile.y + tile.height, screen.height);
        if (std::string(path) == "UI/Views/ResultView") {
            const engine::Rect band = ScreenRectOf(view->entity(), "TopBand");
            // With y pointing up, band.y is the lower edge of the band, so a tile starting at or
            // above it stays off whatever lies below.
            EXPECT_GE(tile.y, band.y);
            EXPECT_FALSE(Overlap(tile, ScreenRectOf(view->entity(), "SettingButton")));
            EXPECT_FALSE(Overlap(tile, ScreenRectOf(view->entity(), "Title")));
        }
        manager->PopView(layer);
        ASSERT_TRUE(RunUntilReady());
    }
}

// The native ad's "Sponsored" badge keeps off the advertiser's name and the line under it.
TEST_F(ShippedViewsTest, TheSponsoredBadgeKeepsOffTheNativeAdsTexts) {
    engine::Entity* canvas = engine::Entity::Create("Canvas");
    canvas->AddComponent<engine::Canvas>();
    canvas->AddComponent<engine::RectTransform>();
    engine::Entity* slot = engine::Entity::Create("Slot", canvas);
    // The slot gives the tile a fixed area of 200 by 200 to lay itself out in, apart from any
    // view.
    slot->AddComponent<engine::RectTransform>()->sizeDelta = {200, 200};
    engine::Entity* original = engine::Prefabs::Load("Resources/UI/CrossPromoTile");
    ASSERT_NE(original, nullptr);
    engine::Entity* tile = engine::Entity::Instantiate(*original, slot);
    Frames(1);
    const engine::Rect badge = ScreenRectOf(*tile, "Sponsored");
    for (const char* text : {"Advertiser", "Social", "AdChoices", "Body"})
        EXPECT_FALSE(Overlap(badge, ScreenRectOf(*tile, text))) << text;
    EXPECT_FALSE(Overlap(ScreenRectOf(*tile, "Advertiser"), ScreenRectOf(*tile, "AdChoices")));
}

TEST_F(ShippedViewsTest, SplashThenGameViewThenBothPoppedLeavesWhatWasThereBefore) {
    // Templates stay loaded for the run: load them before counting.
    ASSERT_NE(manager->GetTemplate("UI/Views/Splash"), nullptr);
    ASSERT_NE(manager->GetTemplate("UI/Views/GameView"), nullptr);
    // Lets work left over from loading finish, so that it does not shift the baseline taken next.
    Frames(1);
    size_t entities = LiveEntities();
    size_t objects = engine::Object::LiveCount();

    // Both pushes are made before a frame runs, so the manager has to cope with a second request
    // while the first is still open.
    manager->PushView("UI/Views/Splash", UILayer::OVERLAY);
    manager->PushView("UI/Views/GameView", UILayer::FOREGROUND);
    ASSERT_TRUE(RunUntilReady());
    EXPECT_NE(manager->GetActiveView<UIView>(UILayer::OVERLAY), nullptr);
    EXPECT_NE(manager->GetActiveView<UIView>(UILayer::FOREGROUND), nullptr);
    // Shows that the views really added entities; without it the equal counts below could also
    // come from pushes that did nothing.
    EXPECT_GT(LiveEntities(), entities);

    manager->PopView(UILayer::OVERLAY);
    manager->PopView(UILayer::FOREGROUND);
    ASSERT_TRUE(RunUntilReady());
    // One more frame after the manager is ready, for destruction that is put off to the end of a
    // frame.
    Frames(1);
    EXPECT_EQ(LiveEntities(), entities);
    // The object count also takes in what is not an entity, so a leaked component shows here even
    // when the entity count is back. Equality catches objects lost as well as objects left over.
    EXPECT_EQ(engine::Object::LiveCount(), objects);
}
