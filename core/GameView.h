#pragma once
// The full-screen view on FOREGROUND that runs the levels for the whole run: it loads each level's scene
// additively with activation held back, swaps it in for the previous level, begins the scene's game, watches
// for its end, plays the result icon, replays a lost level, records a won one, shows the result view while the
// next level preloads, and swaps scenes once "next" is pressed.
//
// Only one load runs at a time; LoadLevel, DelayLoadLevel, RefreshLevel and the skip do nothing meanwhile.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "ui/UIView.h"

namespace engine {
class Animator;
class Button;
class Scene;
class SceneLoadOperation;
class Text;
}  // namespace engine
class ResultIcon;

class GameView : public UIView {
public:
    enum class State : int32_t { PREPARE = 0, RUN = 1, SHOW_ICON = 2, RESULT = 3 };
    enum class GameResult : int32_t { UNKNOWN = 1, WIN = 2, LOSE = 3 };

    // Loaded in place of a level the app holds no scene for.
    static constexpr std::string_view FALLBACK_SCENE = "RidgeGlide_1";
    static constexpr std::string_view RESULT_VIEW = "UI/Views/ResultView";
    static constexpr std::string_view RATE_VIEW = "UI/Views/RateView";
    static constexpr std::string_view UPDATE_VIEW = "UI/Views/UpdateView";

    engine::Ref<engine::Text> levelTitle;
    engine::Ref<ResultIcon> resultIcon;
    engine::Ref<engine::Animator> dialogAnimator;
    engine::Ref<engine::Text> dialogContent;
    engine::Ref<engine::Button> ResetButton;
    engine::Ref<engine::Button> SkipButton;

    State state = State::PREPARE;
    GameResult gameResult = GameResult::UNKNOWN;
    std::string levelName;
    std::string loadingLevelName;
    std::shared_ptr<engine::SceneLoadOperation> delayLevelLoadOperation;
    static constexpr float dialogTimer = 5.0f;
    std::string endContent;
    bool isReady = false;
    engine::RoutineHandle closeDialogRoutine;

    // How the game view talks to the result view without knowing its class; the result view fills these in.
    // Unset, the game view's own ShowNextLevel() stands for the view's "next".
    struct ResultViewLink {
        std::function<void(UIView*)> enableNextButton;
        std::function<bool(UIView*)> shouldShowNextLevel;
        std::function<void(UIView*, const std::string&)> showEndText;
    };
    static ResultViewLink& resultViewLink();

    // Level events ("level_attempts_3", the level name) go to the tracking queue, and to the log as
    // "[Tracking] <event> <value>".
    static void SendEvent(const std::string& eventName, const std::string& value);
    // Level games begun in this process (first plays and replays); scripts wait on it.
    static int GamesBegun() { return gamesBegun_; }

    void OnLoaded() override;
    void OnUnloaded() override;
    void Update() override;

    void Begin();
    void SetReady() { isReady = true; }
    void LoadLevel(const std::string& name);
    // Starts the load of that level's scene; false when a load already runs (or the scene cannot load).
    bool DelayLoadLevel(const std::string& name);
    bool IsLoadingLevel() const { return !loadingLevelName.empty(); }
    // Reset and skip: ignored once the level is decided (its result icon or the result view is up).
    void RefreshLevel();
    void NextLevel();
    bool IsLevelDecided() const;
    // The rating view shows after the level so named, and once, on the win that makes the sixth.
    static constexpr size_t RATING_AFTER_WINS = 6;
    static bool ShowsRating(const std::string& levelName, size_t winsBefore, size_t winsAfter);
    void OnEndRewardedVideo();
    // The two callbacks of a rewarded video, in either order: the level is skipped once both have come.
    void OnRewardedVideoReward();
    void OnRewardedVideoClosed();
    void OnRewardedVideoLoaded();
    void SetState(State newState);
    void OnFinishPlayingResultIcon();
    void OnResultViewLoaded(UIView* view);
    void TriggerDialog();
    void TriggerDialog(const std::string& text);
    void HideDialog();
    void UpdateLevelInfo();
    void EnableHUD(bool value);
    void OnTitleClicked();
    // The update prompt after each level that is not a replay: waits for a running version check, then shows
    // the update view when the store has a newer build.
    void CheckNewVersion();
    void PushUpdateView();

    // "Next" on the result view: heard only once the next level's scene is ready.
    void ShowNextLevel();
    // The preloaded next level is ready and waits for "next".
    bool IsNextLevelReady() const { return nextLevelReady_; }
    engine::Scene* levelScene() const { return levelScene_; }

private:
    engine::Routine DelayLoadLevelEnd(bool withResultView);
    void ReplayLevel();
    engine::Routine UnloadScene(engine::Scene* scene);
    engine::Routine CloseDialogAfter(float seconds);
    engine::Routine WaitNewVersionChecker();
    void SetBubbleShown(bool value);
    void SetButtonActive(engine::Button* button, bool value);
    static bool IsRewardedVideoReady();
    // Who this view is to the ad wrapper's list of rewarded-video-loaded callbacks.
    uint64_t RewardedToken() const;

    // The progression's position and level name: which level a load or a run is of.
    static std::string LevelKey();
    // The level's text under `prefix` ("" for the hint, "END_" for the result); a level playing another
    // level's scene (the fallback) without texts of its own shows that scene's, never a text id.
    std::string LevelText(std::string_view prefix) const;

    engine::Ref<UIView> resultView_;
    std::string runningLevelKey_;
    std::string loadingLevelKey_;
    engine::Scene* levelScene_ = nullptr;  // the level now running; unloaded when the next one activates
    bool nextLevelReady_ = false;
    bool shouldShowNextLevel_ = false;
    bool waitingForNext_ = false;
    bool rewardReceived_ = false;
    bool videoClosed_ = false;
    bool hudShown_ = true;
    std::string skippingLevelKey_;  // the level a rewarded video was started to skip

private:
    inline static int gamesBegun_ = 0;
};
