/*
 * Fills the result view when it loads, gives the game view its hooks into it, and turns a press of
 * "next" into a flag that the game view can ask for. Calls come in through the hooks, and
 * shouldShowNextLevel is the answer going out. Nothing here sets that flag back to false, so it
 * stays true once a press has gone through.
 */
#include "ui/ResultView.h"

#include "audio/SoundSystem.h"
#include "core/GameApplication.h"
#include "core/GameView.h"
#include "engine/core/Fields.h"
#include "engine/core/Random.h"
#include "localisation/Localization.h"
#include "ui/MenuServices.h"
#include "ui/UIManager.h"

namespace {
// The game view knows the result view only as a UIView; this is where the two meet.
[[maybe_unused]] const bool kLinkedToGameView = [] {
    // Runs during static initialisation, so the hooks are set without a setup call; the bool
    // exists only to make the lambda run.
    GameView::ResultViewLink& link = GameView::resultViewLink();
    link.enableNextButton = [](UIView* view) {
        if (auto* result = dynamic_cast<ResultView*>(view)) result->EnableNextButton();
    };
    // A null view or one of another type answers false, as if "next" had not been pressed.
    link.shouldShowNextLevel = [](UIView* view) {
        auto* result = dynamic_cast<ResultView*>(view);
        return result && result->ShouldShowNextLevel();
    };
    link.showEndText = [](UIView* view, const std::string& content) {
        if (auto* result = dynamic_cast<ResultView*>(view)) result->ShowEndText(content);
    };
    return true;
}();
}  // namespace

ZP_COMPONENT(ResultView, "UI.ResultView") {
    type.Base<UIView>();
    type.Field("endContent", &ResultView::endContent);
    type.Field("congrateContent", &ResultView::congrateContent);
    type.Field("endTextDialog", &ResultView::endTextDialog);
    type.Field("nextButton", &ResultView::nextButton);
    type.Field("crossPromoButton", &ResultView::crossPromoButton);
    type.Method("OnNextClicked", &ResultView::OnNextClicked);
    type.Method("OnSettingPressed", &ResultView::OnSettingPressed);
    type.Method("EnableNextButton", &ResultView::EnableNextButton);
    type.Method("ShowEndText", &ResultView::ShowEndText);
}

std::string ResultView::DrawPhraseKey() {
    // The upper bound is exclusive: 69 is passed so that 68 can still be drawn.
    return "ENDING_PHRASE_" + std::to_string(engine::Random::Range(1, MAX_PHRASE + 1));
}

void ResultView::OnLoaded() {
    // Greyed until the next level is ready, and so for good at the end of the order.
    if (nextButton) {
        nextButton->interactable = false;
        nextButton->SetEnabled(true);  // enabled, so that it shows its greyed state
    }
    MenuServices::UpdateCrossPromo(crossPromoButton.Get(), true);
    if (SoundSystem* sound = SoundSystem::Instance()) sound->PlaySFX(SoundIDs::SFX_CHEER);
    if (congrateContent) congrateContent->SetText(Localization::GetTextWithID(DrawPhraseKey()));
}

void ResultView::OnStartPlayingAnimHide() {
    if (endContent && !endContent->text.empty() && endTextDialog) endTextDialog->SetTrigger("hide");
}

void ResultView::ShowEndText(std::string content) {
    // Read before the move below, after which the content of the string is unspecified.
    bool shown = !content.empty();
    if (endContent) endContent->SetText(std::move(content));
    if (shown && endTextDialog) endTextDialog->SetTrigger("show");
}

// Has to come after OnLoaded, which would grey the button again.
void ResultView::EnableNextButton() {
    if (nextButton) {
        nextButton->SetEnabled(true);
        nextButton->interactable = true;
    }
}

void ResultView::OnNextClicked() {
    GameApplication* app = GameApplication::Instance();
    // Debug mode skips the interstitial and answers at once.
    if (app && app->IsDebugMode()) {
        shouldShowNextLevel = true;
        return;
    }
    // A second press while the interstitial is up must not ask for another one.
    if (waitingForInterstitial_) return;
    // Set before the call, because an empty hook runs the callback inside ShowInterstitial; set
    // afterwards, it would stay true and block later presses.
    waitingForInterstitial_ = true;
    // The view may be destroyed before the interstitial closes, so the callback holds a Ref it can
    // test instead of a bare this.
    engine::Ref<ResultView> self(this);
    MenuServices::ShowInterstitial([self]() {
        if (!self) return;
        self->waitingForInterstitial_ = false;
        self->shouldShowNextLevel = true;
    });
}

void ResultView::OnSettingPressed() {
    if (UIManager* manager = UIManager::Instance())
        manager->PushView("UI/Views/SettingView", UILayer::FOREGROUND);
    MenuServices::ClearNativeAd();
}
