#pragma once
// Music and effects toggles, the community chat link and the version line. The two sound buttons double as
// the Morse keys of the hidden debug code (music a dash, effects a dot); entering the configured code turns
// debug mode and the developer console on and shows "Cheat Activated".
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Entity.h"
#include "engine/core/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "sdk/GameInfo.h"
#include "ui/CheatCodeEntry.h"
#include "ui/UIView.h"

class SettingView : public UIView {
public:
    static constexpr int ACTIVE = 0;
    static constexpr int DEACTIVE = 1;

    engine::Ref<engine::Image> musicButton;
    engine::Ref<engine::Image> sfxButton;
    std::vector<std::shared_ptr<engine::Sprite>> sprites;  // [ACTIVE] on, [DEACTIVE] off
    engine::Ref<engine::Entity> crossPromoButton;
    engine::Ref<engine::Text> debugInfo;
    std::string chatURL;                        // the community chat invitation, a setting of the build
    std::optional<Nubrisk::GameInfo> gameInfo;  // the build's settings, read when the view loads
    CheatCodeEntry cheat;

    void OnLoaded() override;
    void Update() override;

    void OnMusicButtonPressed();
    void OnSFXButtonPressed();
    void OnChatWithUsPressed();
    void UpdateMusicState(bool enable);
    void UpdateSFXState(bool enable);
    void UpdateCrossPromoBtn();
    void UpdateDebugInfo();

private:
    void ShowState(engine::Image* button, bool enable);
    void OnCheatComplete();
};
