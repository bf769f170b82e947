/*
 * Runs the level loop on screen: a level scene is loaded beside the running one, held before
 * activation, swapped in by a routine, and its game is then polled until it ends. A loss loads the
 * same level again; a win advances the progression, preloads the next level and pushes the result
 * view, whose "next" releases the swap. DelayLoadLevel and DelayLoadLevelEnd work as a pair, the
 * second started only when the first returns true. The state field decides what Update and the
 * buttons may do, while the loading and running level keys tell a replay from a new level and tie
 * a rewarded video to the level it was watched for.
 */
#include "core/GameView.h"

#include <algorithm>
#include <cctype>

#include "audio/SoundSystem.h"
#include "core/BaseGame.h"
#include "core/GameApplication.h"
#include "engine/animation/Animator.h"
#include "engine/core/Entity.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Physics2D.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "localisation/Localization.h"
#include "monetisation/AdMediation.h"
#include "sdk/EventsDef.h"
#include "sdk/Logger.h"
#include "sdk/NewVersionChecker.h"
#include "sdk/TrackingManager.h"
#include "ui/MenuServices.h"
#include "ui/ResultIcon.h"
#include "ui/UIManager.h"

using Nubrisk::SDK::EventsDef;

ZP_ENUM(GameView::State, "Core.GameView.State") {
    e.Value("PREPARE", GameView::State::PREPARE);
    e.Value("RUN", GameView::State::RUN);
    e.Value("SHOW_ICON", GameView::State::SHOW_ICON);
    e.Value("RESULT", GameView::State::RESULT);
}

// The quoted names are what templates bind to, so a C++ member can be renamed freely but its
// string has to stay.
ZP_COMPONENT(GameView, "Core.GameView") {
    type.Base<UIView>();
    type.Field("levelTitle", &GameView::levelTitle);
    type.Field("resultIcon", &GameView::resultIcon);
    type.Field("dialogAnimator", &GameView::dialogAnimator);
    type.Field("dialogContent", &GameView::dialogContent);
    type.Field("ResetButton", &GameView::ResetButton);
    type.Field("SkipButton", &GameView::SkipButton);
    // Button bindings of the template.
    type.Method("RefreshLevel", &GameView::RefreshLevel);
    type.Method("NextLevel", &GameView::NextLevel);
    type.Method("OnTitleClicked", &GameView::OnTitleClicked);
    type.Method("ShowNextLevel", &GameView::ShowNextLevel);
}

namespace {

constexpr std::string_view TAG = "[Nubrisk]";
// Everything of a held-back load is done but its activation.
constexpr float LOADED_PROGRESS = 0.9f;

// Works byte by byte; the unsigned char parameter matters because toupper is undefined for
// negative char values.
std::string Upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}
// Replaces the first hole and leaves later ones alone; a format without the hole comes back
// unchanged. "LEVEL {0}" with "7" gives "LEVEL 7".
std::string ReplaceFirst(std::string format, std::string_view hole, const std::string& value) {
    size_t at = format.find(hole);
    if (at != std::string::npos) format.replace(at, hole.size(), value);
    return format;
}
// Compares the pointer with the loaded scenes without dereferencing it, so a scene that has
// already been unloaded can be asked about.
bool SceneIsLoaded(engine::Scene* scene) {
    if (!scene) return false;
    auto loaded = engine::World::Get().scenes().loadedScenes();
    return std::find(loaded.begin(), loaded.end(), scene) != loaded.end();
}

}  // namespace

// One set of callbacks shared by all game views. Each may be unset, so callers test it before the
// call.
GameView::ResultViewLink& GameView::resultViewLink() {
    static ResultViewLink link;
    return link;
}

void GameView::SendEvent(const std::string& eventName, const std::string& value) {
    // The line stays: level scripts and the level-loop checks read the level events from the log.
    engine::Log::Info("[Tracking] " + eventName + " " + value);
    Nubrisk::SDK::TrackingManager::Instance()->SendEvent(eventName, value);
}

void GameView::OnLoaded() {
    UIView::OnLoaded();
    engine::Time::targetFrameRate = 60;
    if (!resultIcon) resultIcon = entity().GetComponentInChildren<ResultIcon>(true);
    if (resultIcon) resultIcon->SetActive(false);
    if (resultIcon)
        resultIcon->OnFinishPlaying.Add([self = engine::Ref<GameView>(this)] {
            if (GameView* view = self.Get()) view->OnFinishPlayingResultIcon();
        });
    // With isReady false, DelayLoadLevelEnd can swap scenes but holds back BeginGame until the
    // flag is set.
    levelName.clear();
    loadingLevelName.clear();
    isReady = false;
    state = State::PREPARE;
    gameResult = GameResult::UNKNOWN;
    // Skipping costs a rewarded video. Debug mode turns the button on once a level begins; asking the
    // progression here would create it for views that never run a level.
    if (SkipButton) SkipButton->interactable = IsRewardedVideoReady();
    if (AdMediation* ads = AdMediation::Instance())
        ads->RegisterRewardedLoadedCallback(RewardedToken(), [self = engine::Ref<GameView>(this)] {
            if (GameView* view = self.Get()) view->OnRewardedVideoLoaded();
        });
    // The handler is static and can outlive this view, hence the handle instead of a plain this.
    GameApplication::SetHUDHandler([self = engine::Ref<GameView>(this)](bool value) {
        if (GameView* view = self.Get()) view->EnableHUD(value);
    });
}

// Takes back what OnLoaded registered, using the same token for the advert callback, before the
// base class unloads.
void GameView::OnUnloaded() {
    if (resultIcon) resultIcon->OnFinishPlaying.Clear();
    if (AdMediation* ads = AdMediation::Instance()) ads->UnRegisterRewardedLoadedCallback(RewardedToken());
    GameApplication::SetHUDHandler(nullptr);
    UIView::OnUnloaded();
}

void GameView::Begin() {
    GameApplication* app = GameApplication::Instance();
    // Has to precede GetLevelName: it puts the position at 0, so the name read next is that of the
    // first level in the order.
    app->BeginLevel();
    LoadLevel(app->GetLevelName());
}

void GameView::LoadLevel(const std::string& name) {
    // Only the call that started the load may finish it: two routines over one load would swap it twice.
    if (DelayLoadLevel(name)) StartRoutine(DelayLoadLevelEnd(false));
}

// Starts a load and returns true, or returns false when one is already running or cannot start.
// After true the caller must start DelayLoadLevelEnd, since the scene stays held back until that
// routine lets it activate.
bool GameView::DelayLoadLevel(const std::string& name) {
    if (IsLoadingLevel()) return false;
    GameApplication* app = GameApplication::Instance();
    auto& scenes = engine::World::Get().scenes();
    std::string scene = !name.empty() && app->HasScene(name) && !scenes.PathOf(name).empty()
                            ? name
                            : std::string(FALLBACK_SCENE);
    if (scene != name) engine::Log::Warning("No scene for level \"" + name + "\"; loading " + scene);
    auto op = scenes.LoadSceneAsync(scene, engine::LoadSceneMode::Additive);
    if (!op) {
        engine::Log::Error("Cannot load the level scene " + scene);
        return false;
    }
    // Keeps the new scene from waking beside the running level; DelayLoadLevelEnd lifts this once
    // the swap may happen.
    op->allowSceneActivation = false;
    delayLevelLoadOperation = op;
    loadingLevelName = scene;
    // Taken now, while the progression points at the level being loaded. It becomes the running
    // key after the swap.
    loadingLevelKey_ = LevelKey();
    // Cleared for each load, so a "next" pressed for an earlier one cannot release this one.
    nextLevelReady_ = false;
    shouldShowNextLevel_ = false;
    return true;
}

// Finishes a load: waits for the data, and with a result view also for "next"; then activates the
// new scene, ends the old game, unloads its scene and begins the new game. The order matters, as
// the old game gets its EndGame while its scene still exists.
engine::Routine GameView::DelayLoadLevelEnd(bool withResultView) {
    // The local copy is needed to the end: the member is cleared before the new scene is read from
    // the operation.
    auto op = delayLevelLoadOperation;
    while (!op->isDone() && op->progress() < LOADED_PROGRESS) co_await engine::NextFrame();
    if (withResultView) {
        // The load and the result view can finish in either order. If the view is already here its
        // button is enabled now; otherwise OnResultViewLoaded sees this flag and enables it.
        nextLevelReady_ = true;
        auto& link = resultViewLink();
        if (resultView_ && link.enableNextButton) link.enableNextButton(resultView_.Get());
        waitingForNext_ = true;
        while (!shouldShowNextLevel_ &&
               !(resultView_ && link.shouldShowNextLevel && link.shouldShowNextLevel(resultView_.Get())))
            co_await engine::NextFrame();
        waitingForNext_ = false;
        // "Next" can come while the result view is still fading in, before it is on the view stack: the
        // swap waits for it to land there, or the pop meant for it below would take the old HUD's place in
        // the queue and that HUD would stay under the new one.
        if (UIManager* manager = UIManager::Instance(); manager && !manager->IsReady())
            co_await manager->WaitForReady();
    }
    // For a few frames both levels are loaded. Automatic stepping stays off in 2D and 3D until the
    // old scene is gone, so their bodies cannot collide with each other.
    engine::Physics::autoSimulation = false;
    engine::Physics2D::autoSimulation = false;
    op->allowSceneActivation = true;
    while (!op->isDone()) co_await engine::NextFrame();
    // Levels without a scene of their own share the fallback scene: compare the levels, not the scenes.
    bool isRefresh = !levelName.empty() && runningLevelKey_ == loadingLevelKey_;
    if (withResultView && resultView_) {
        // The new level starts under the result view's fade-out; waiting for it would hold the swap 0.3 s.
        if (UIManager* manager = UIManager::Instance()) manager->PopView(resultView_.Get());
        resultView_ = nullptr;
    }
    GameApplication* app = GameApplication::Instance();
    if (BaseGame::BaseGame* old = app->GetCurrentGame()) {
        old->EndGame(isRefresh);
        // Cleared before the unload, so nothing reaches through the progression for a game whose
        // scene is going away.
        app->SetCurrentGame(nullptr);
    }
    if (SceneIsLoaded(levelScene_)) co_await UnloadScene(levelScene_);
    engine::Physics::autoSimulation = true;
    engine::Physics2D::autoSimulation = true;
    // The loading names become the running ones only after the old scene is gone. levelName holds
    // the scene's name, which is the fallback scene for a level without its own.
    levelName = loadingLevelName;
    runningLevelKey_ = loadingLevelKey_;
    loadingLevelName.clear();
    delayLevelLoadOperation = nullptr;
    nextLevelReady_ = false;
    shouldShowNextLevel_ = false;
    levelScene_ = op->scene;
    BaseGame::BaseGame* game = nullptr;
    if (levelScene_) {
        engine::World::Get().scenes().SetActiveScene(levelScene_);
        // The first game found, going through the roots in order, is the level's game; later roots
        // are not searched.
        for (engine::Entity* root : levelScene_->GetRootEntities()) {
            if ((game = root->GetComponentInChildren<BaseGame::BaseGame>())) break;
        }
    }
    if (!game) engine::Log::Error("Level scene " + levelName + " holds no game");
    app->SetCurrentGame(game);
    // The wait below can last many frames, and the game may be destroyed meanwhile; the handle
    // then reads as none and nothing is begun.
    engine::Ref<BaseGame::BaseGame> found = game;
    while (!isReady) co_await engine::NextFrame();
    if (BaseGame::BaseGame* live = found.Get()) {
        live->BeginGame(isRefresh);
        ++gamesBegun_;
        live->SetDialogAction([self = engine::Ref<GameView>(this)](const std::string& text) {
            if (GameView* view = self.Get()) view->TriggerDialog(text);
        });
        SetState(State::RUN);
        TriggerDialog();
        // A replay does not ask again about a new version.
        if (!isRefresh) CheckNewVersion();
    }
    // Only ever turns the button on; NextLevel is what turns it off when a video starts.
    if (SkipButton && (app->IsDebugMode() || IsRewardedVideoReady())) SkipButton->interactable = true;
    // Sent for replays too, so it counts attempts. The index comes from the progression, the value
    // is the name of the loaded scene.
    SendEvent(EventsDef::PerLevel(EventsDef::LEVEL_ATTEMPTS, app->GetLevelIndex()), levelName);
    UpdateLevelInfo();
}

// If the checker is still busy a routine waits for its answer; otherwise the answer is used at
// once.
void GameView::CheckNewVersion() {
    auto* checker = Nubrisk::SDK::NewVersionChecker::Instance();
    if (!checker) return;
    if (checker->IsChecking())
        StartRoutine(WaitNewVersionChecker());
    else if (checker->HasNewVersionOnStore())
        PushUpdateView();
}

engine::Routine GameView::WaitNewVersionChecker() {
    while (true) {
        // Fetched again each frame, because the checker may disappear while the routine sleeps.
        auto* checker = Nubrisk::SDK::NewVersionChecker::Instance();
        if (!checker) co_return;
        if (!checker->IsChecking()) break;
        co_await engine::NextFrame();
    }
    if (Nubrisk::SDK::NewVersionChecker::Instance()->HasNewVersionOnStore()) PushUpdateView();
}

void GameView::PushUpdateView() {
    // Reset first, so that each finding prompts once.
    if (auto* checker = Nubrisk::SDK::NewVersionChecker::Instance()) checker->ResetChecker();
    if (UIManager* manager = UIManager::Instance()) manager->PushView(UPDATE_VIEW, UILayer::FOREGROUND);
}

engine::Routine GameView::UnloadScene(engine::Scene* scene) {
    // Hides the old level at once, as the unload itself takes further frames.
    for (engine::Entity* root : scene->GetRootEntities()) root->SetActive(false);
    co_await engine::NextFrame();
    // The scene may have been unloaded by someone else during the frame just waited.
    if (!SceneIsLoaded(scene)) co_return;
    auto unload = engine::World::Get().scenes().UnloadSceneAsync(scene);
    while (unload && !unload->isDone()) co_await engine::NextFrame();
}

// Position and name together identify a level: position 3 with "RidgeGlide_1" gives "3
// RidgeGlide_1". A replay yields the same key, the next position a different one, even if both
// share the fallback scene.
std::string GameView::LevelKey() {
    GameApplication* app = GameApplication::Instance();
    return std::to_string(app->levelIndexPos) + " " + app->GetLevelName();
}

void GameView::Update() {
    if (IsInAnimation() || state != State::RUN) return;
    // A replay or skip is loading: the level being left no longer wins or loses (and its scene may already be
    // gone, which is no loss either).
    if (IsLoadingLevel()) return;
    BaseGame::BaseGame* game = GameApplication::Instance()->GetCurrentGame();
    // A running level without a game counts as lost, without a sound, so the level is loaded
    // again.
    if (!game) {
        gameResult = GameResult::LOSE;
    } else {
        if (!game->HasEnd()) return;
        HideDialog();
        gameResult = game->HasWon() ? GameResult::WIN : GameResult::LOSE;
        if (SoundSystem* sound = SoundSystem::Instance())
            sound->PlaySFX(gameResult == GameResult::WIN ? SoundIDs::SFX_LEVEL_COMPLETED
                                                         : SoundIDs::SFX_LEVEL_FAILED);
    }
    SetState(State::SHOW_ICON);
}

// Setting the current state again does nothing, so the entry work of a state runs once per entry.
// Leaving SHOW_ICON hides the icon, whichever state follows.
void GameView::SetState(State newState) {
    if (newState == state) return;
    if (state == State::SHOW_ICON && resultIcon) resultIcon->SetActive(false);
    // Assigned before the entry work: without an icon, OnFinishPlayingResultIcon is called from
    // inside this method and returns early unless the state is already SHOW_ICON.
    state = newState;
    if (state == State::SHOW_ICON) {
        if (resultIcon) {
            resultIcon->SetActive(true);
            resultIcon->PlayAnimation(gameResult == GameResult::WIN);
        } else {
            // No icon to wait for: go on as if it had played.
            OnFinishPlayingResultIcon();
        }
    } else if (state == State::RESULT) {
        GameApplication* app = GameApplication::Instance();
        // Name, event and end text are taken before NextLevel below moves the progression on;
        // afterwards they would describe the following level.
        std::string name = app->GetLevelName();
        Nubrisk::Logger::Important("Completed Level " + name, TAG);
        SendEvent(EventsDef::PerLevel(EventsDef::COMPLETED_LEVEL, app->GetLevelIndex()), name);
        endContent =
            app->IsAtEndLevel() ? Localization::GetTextWithID("UI_COMEBACKTOMOROW") : LevelText("END_");
        UIManager* manager = UIManager::Instance();
        // Counted before NextLevel, which may record the win, so that ShowsRating can compare the
        // totals on both sides of it.
        size_t winsBefore = app->savedLevelHashes.size();
        // Debug mode goes on loading past the end of the order; a normal run stops there, with the
        // come-back text and no load.
        bool preload = !app->IsAtEndLevel() || app->IsDebugMode();
        if (preload) {
            app->NextLevel();
            // The swap waits for the next level here, whether or not a result view shows up to press "next".
            if (DelayLoadLevel(app->GetLevelName())) StartRoutine(DelayLoadLevelEnd(true));
        }
        // The last level of the order is not recorded, but it is a win all the same.
        size_t wins = preload ? app->savedLevelHashes.size() : winsBefore + 1;
        if (ShowsRating(name, winsBefore, wins)) {
            if (manager) manager->PushView(RATE_VIEW, UILayer::OVERLAY);
            MenuServices::ClearNativeAd();  // the rating view covers the tile
        }
        if (manager)
            manager->PushView(RESULT_VIEW, UILayer::FOREGROUND,
                              [self = engine::Ref<GameView>(this)](UIView* view) {
                                  if (GameView* gv = self.Get()) gv->OnResultViewLoaded(view);
                              });
    }
}

// True for one named level, matched as a substring regardless of case, or when this win crosses
// the threshold. Going from RATING_AFTER_WINS - 1 to RATING_AFTER_WINS qualifies; the next win
// starts at the threshold and does not.
bool GameView::ShowsRating(const std::string& levelName, size_t winsBefore, size_t winsAfter) {
    if (Lower(levelName).find("findchange_6") != std::string::npos) return true;
    return winsBefore < RATING_AFTER_WINS && winsAfter >= RATING_AFTER_WINS;
}

// A late callback outside SHOW_ICON is ignored. After a loss the state stays SHOW_ICON while the
// level reloads, so the icon remains up until the new game begins and the state turns to RUN.
void GameView::OnFinishPlayingResultIcon() {
    if (state != State::SHOW_ICON) return;
    if (gameResult == GameResult::WIN)
        SetState(State::RESULT);
    else
        ReplayLevel();
}

// The last test covers the gap between a game ending and the next Update noticing it: a button
// pressed in between already finds the level decided.
bool GameView::IsLevelDecided() const {
    if (state == State::SHOW_ICON || state == State::RESULT) return true;
    BaseGame::BaseGame* game = GameApplication::Instance()->GetCurrentGame();
    return state == State::RUN && game && game->HasEnd();
}

void GameView::OnResultViewLoaded(UIView* view) {
    resultView_ = view;
    auto& link = resultViewLink();
    if (nextLevelReady_ && link.enableNextButton) link.enableNextButton(view);
    // Uses the text stored on entering RESULT, because the progression already points at the next
    // level by now.
    if (link.showEndText) link.showEndText(view, endContent);
}

// Accepted only while DelayLoadLevelEnd waits for it; an earlier press is dropped, not remembered.
void GameView::ShowNextLevel() {
    if (!waitingForNext_) {
        engine::Log::Info("Next level: not ready yet");
        return;
    }
    shouldShowNextLevel_ = true;
}

void GameView::RefreshLevel() {
    // Once the level is won or lost, the flow owns the next load (the replay after a loss, the next level).
    if (IsLevelDecided()) {
        engine::Log::Info("Reset ignored: the level is already decided");
        return;
    }
    ReplayLevel();
}

// Has no check for a decided level, unlike RefreshLevel, because the flow calls it right after a
// loss.
void GameView::ReplayLevel() {
    if (IsLoadingLevel()) return;
    HideDialog();
    LoadLevel(GameApplication::Instance()->GetLevelName());
}

// Debug mode skips at once. Otherwise a rewarded video is shown, and the skip happens in
// OnEndRewardedVideo after both its reward and its close have arrived.
void GameView::NextLevel() {
    if (IsLoadingLevel()) return;
    if (IsLevelDecided()) {
        engine::Log::Info("Skip ignored: the level is already decided");
        return;
    }
    HideDialog();
    GameApplication* app = GameApplication::Instance();
    if (app->IsDebugMode()) {
        app->NextLevel();
        LoadLevel(app->GetLevelName());
        return;
    }
    if (SkipButton) SkipButton->interactable = false;
    // Both flags start clean, so a leftover from an earlier video, such as a close without a
    // reward, cannot pair up with this one.
    rewardReceived_ = false;
    videoClosed_ = false;
    skippingLevelKey_ = runningLevelKey_;
    AdMediation* ads = AdMediation::Instance();
    if (!ads) {
        // No adverts in this run: the close comes at once and nothing is skipped.
        OnRewardedVideoClosed();
        return;
    }
    engine::Ref<GameView> self(this);
    ads->ShowRewardedVideo(
        [self](int, const std::string&) {
            if (GameView* view = self.Get()) view->OnRewardedVideoReward();
        },
        [self] {
            if (GameView* view = self.Get()) view->OnRewardedVideoClosed();
        });
}

bool GameView::IsRewardedVideoReady() {
    AdMediation* ads = AdMediation::Instance();
    return ads && ads->IsRewardedVideoReady();
}

// Packs the object id into one number, generation in the high half: generation 2, index 5 gives 2
// * 4294967296 + 5 = 8589934597. The cast comes before the shift so the high bits are not lost.
uint64_t GameView::RewardedToken() const {
    engine::ObjectId id = GetInstanceId();
    return (static_cast<uint64_t>(id.generation) << 32) | id.index;
}

// Reward and close may come in either order; whichever is second ends the video. A close without a
// reward skips nothing.
void GameView::OnRewardedVideoReward() {
    rewardReceived_ = true;
    if (videoClosed_) OnEndRewardedVideo();
}

void GameView::OnRewardedVideoClosed() {
    videoClosed_ = true;
    if (rewardReceived_) OnEndRewardedVideo();
}

void GameView::OnEndRewardedVideo() {
    rewardReceived_ = false;
    videoClosed_ = false;
    // A video outlives what it was watched for when the level ended (or another began) under it.
    bool sameLevel = skippingLevelKey_ == runningLevelKey_;
    // The comparison comes first, as this clears one side of it. A level lost and replayed under
    // the video keeps its key, say "3 RidgeGlide_1", so the skip still counts once the replay is
    // running.
    skippingLevelKey_.clear();
    if (!sameLevel || state != State::RUN || IsLevelDecided() || IsLoadingLevel()) {
        engine::Log::Info("Skip video ended after its level was decided: nothing skipped");
        return;
    }
    GameApplication* app = GameApplication::Instance();
    app->NextLevel();
    LoadLevel(app->GetLevelName());
}

void GameView::OnRewardedVideoLoaded() {
    if (SkipButton) SkipButton->interactable = true;
}

void GameView::TriggerDialog() {
    std::string key = Upper(GameApplication::Instance()->GetLevelName());
    Nubrisk::Logger::Important("Start Level " + key, TAG);
    // An untranslated level shows its own key as the hint; on a replay the bubble already holds
    // that key and is not shown again. A translated hint appears at every start.
    if (dialogContent && dialogContent->text != key) TriggerDialog(LevelText(""));
}

// Looks up the level's own text, then that of its scene. A lookup that returns the id itself means
// there is no text: "END_" with "RidgeGlide_1" asks for "END_RIDGEGLIDE_1". If both fail, the
// level's id is returned.
std::string GameView::LevelText(std::string_view prefix) const {
    std::string id = std::string(prefix) + Upper(GameApplication::Instance()->GetLevelName());
    std::string text = Localization::GetTextWithID(id);
    if (text != id || levelName.empty()) return text;
    std::string sceneId = std::string(prefix) + Upper(levelName);
    std::string sceneText = Localization::GetTextWithID(sceneId);
    return sceneText != sceneId ? sceneText : text;
}

void GameView::TriggerDialog(const std::string& text) {
    if (dialogContent) dialogContent->SetText(text);
    if (dialogAnimator)
        dialogAnimator->SetTrigger("show");
    else
        SetBubbleShown(hudShown_);
    // Without this the previous hint's timer would close the new one early: with a 5 s timer, a
    // hint shown at 3 s would vanish at 5 s instead of 8 s.
    if (closeDialogRoutine) StopRoutine(closeDialogRoutine);
    closeDialogRoutine = StartRoutine(CloseDialogAfter(dialogTimer));
}

engine::Routine GameView::CloseDialogAfter(float seconds) {
    co_await engine::WaitForSeconds(seconds);
    // Has to stay the last step, since HideDialog stops this very routine.
    HideDialog();
}

// The stored routine doubles as the mark that a hint is up. Without one there is nothing to hide,
// and the animator gets no stray "hide" trigger.
void GameView::HideDialog() {
    if (!closeDialogRoutine) return;
    if (dialogAnimator)
        dialogAnimator->SetTrigger("hide");
    else
        SetBubbleShown(false);
    StopRoutine(closeDialogRoutine);
    closeDialogRoutine = {};
}

void GameView::UpdateLevelInfo() {
    if (!levelTitle) return;
    std::string number = std::to_string(GameApplication::Instance()->GetLevelNumber());
    std::string format = Localization::GetTextWithID("UI_LEVEL");
    // The id coming back means the text is missing, so a built-in format is used: level 7 reads
    // "LEVEL 7".
    if (format == "UI_LEVEL") format = "LEVEL {0}";
    levelTitle->SetText(ReplaceFirst(format, "{0}", number));
}

void GameView::EnableHUD(bool value) {
    if (value)
        UpdateLevelInfo();
    else if (levelTitle)
        levelTitle->SetText("");
    // Remembered for later hints: without an animator, a hint triggered while the HUD is hidden
    // sets its text but leaves the bubble hidden.
    hudShown_ = value;
    SetButtonActive(SkipButton.Get(), value);
    SetButtonActive(ResetButton.Get(), value);
    if (dialogContent) dialogContent->entity().SetActive(value);
    // The bubble goes with its text; it comes back only while a hint is still up.
    if (!dialogAnimator) SetBubbleShown(value && closeDialogRoutine);
}

void GameView::SetBubbleShown(bool value) {
    // Without an animator the bubble is the text's parent, shown and hidden outright.
    if (!dialogContent) return;
    // A text without a parent is switched itself.
    engine::Entity* bubble = dialogContent->entity().parent();
    (bubble ? bubble : &dialogContent->entity())->SetActive(value);
}

void GameView::SetButtonActive(engine::Button* button, bool value) {
    if (button) button->entity().SetActive(value);
}

// The title doubles as the way into the console, and does nothing outside debug mode.
void GameView::OnTitleClicked() {
    GameApplication* app = GameApplication::Instance();
    if (app->IsDebugMode()) app->ShowTerminal();
}
