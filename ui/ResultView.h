#pragma once
// After a won level: a congratulation phrase, the level's end text in a bubble, a settings button and the
// "next" button. The game view enables "next" once the next level's scene is loaded and then waits for
// ShouldShowNextLevel(), which turns true when the player pressed it and any interstitial is over.
#include <string>

#include "engine/animation/Animator.h"
#include "engine/core/Entity.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "ui/UIView.h"

class ResultView : public UIView {
public:
    static constexpr int MAX_PHRASE = 68;

    engine::Ref<engine::Text> endContent;
    engine::Ref<engine::Text> congrateContent;
    engine::Ref<engine::Animator> endTextDialog;
    engine::Ref<engine::Button> nextButton;  // its component starts disabled
    engine::Ref<engine::Entity> crossPromoButton;
    bool shouldShowNextLevel = false;

    // "ENDING_PHRASE_<n>", n drawn uniformly from 1 to MAX_PHRASE.
    static std::string DrawPhraseKey();

    void OnLoaded() override;
    void OnStartPlayingAnimHide() override;
    void ShowEndText(std::string content);
    void EnableNextButton();
    void OnNextClicked();
    bool ShouldShowNextLevel() const { return shouldShowNextLevel; }
    void OnSettingPressed();

private:
    bool waitingForInterstitial_ = false;
};
