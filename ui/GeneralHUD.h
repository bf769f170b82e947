#pragma once
// The in-game HUD that several mini-games push over the game view: a target counter, its own result icon
// and an optional hint line. It is not full-screen, so the game view below keeps checking for the level's end.
#include "engine/core/Object.h"
#include "engine/ui/Text.h"
#include "ui/ResultIcon.h"
#include "ui/TargetUpdater.h"
#include "ui/UIView.h"

#include <string>

class GeneralHUD : public UIView {
public:
    GeneralHUD() { isFullscreen = false; }

    engine::Ref<TargetUpdater> target;
    engine::Ref<ResultIcon> resultIcon;
    engine::Ref<engine::Text> hintText;  // may be absent

    // Takes the counter and the icon from the template's children when the fields are not set.
    void Awake() override;
    void OnLoaded() override;

    void Reset();
    void SetTarget(int value);
    void NextTarget();
    // Shows the icon and plays its win or lose clip; the icon hides itself when the clip ends.
    void ShowResult(bool isWin);
    void DeactiveResultIcon();
    void SetText(std::string text);
    void HideText();
};
