/*
 * Forwards calls from a game to a target counter, a result icon and a hint line, skipping
 * whichever is absent. Awake finds the counter and icon and hides the icon; OnLoaded reports
 * missing ones and subscribes to the icon's end-of-clip event. ShowResult then turns the icon on,
 * and that event turns it off again.
 */
#include "ui/GeneralHUD.h"

#include "engine/core/Entity.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/ui/UIFields.h"

ZP_COMPONENT(GeneralHUD, "UI.GeneralHUD") {
    type.Base<UIView>();
    type.Field("target", &GeneralHUD::target);
    type.Field("resultIcon", &GeneralHUD::resultIcon);
    type.Field("hintText", &GeneralHUD::hintText);
    type.Method("Reset", &GeneralHUD::Reset);
    type.Method("SetTarget", &GeneralHUD::SetTarget);
    type.Method("NextTarget", &GeneralHUD::NextTarget);
    type.Method("ShowResult", &GeneralHUD::ShowResult);
    type.Method("DeactiveResultIcon", &GeneralHUD::DeactiveResultIcon);
    type.Method("SetText", &GeneralHUD::SetText);
    type.Method("HideText", &GeneralHUD::HideText);
}

void GeneralHUD::Awake() {
    UIView::Awake();
    // References already set by the template win; the search fills in just the empty ones.
    if (!target) target = entity().GetComponentInChildren<TargetUpdater>(true);
    if (!resultIcon) resultIcon = entity().GetComponentInChildren<ResultIcon>(true);
    if (resultIcon) resultIcon->SetActive(false);
}

void GeneralHUD::OnLoaded() {
    UIView::OnLoaded();
    if (!target)
        engine::Log::Error("GeneralHUD on " + name() + " has no target counter: targets are not shown");
    if (!resultIcon) {
        engine::Log::Error("GeneralHUD on " + name() + " has no result icon: results are not shown");
        return;
    }
    // The HUD's icon answers only to the HUD, whatever was listening before.
    resultIcon->OnFinishPlaying.Clear();
    // The callback holds a Ref and asks it for the object on each call, so a clip that ends after
    // the HUD is gone does nothing. A plain captured this would dangle.
    resultIcon->OnFinishPlaying.Add([self = engine::Ref<GeneralHUD>(this)] {
        if (GeneralHUD* hud = self.Get()) hud->DeactiveResultIcon();
    });
}

void GeneralHUD::Reset() {
    if (target) target->Reset();
}

void GeneralHUD::SetTarget(int value) {
    if (target) target->SetTarget(value);
}

void GeneralHUD::NextTarget() {
    if (target) target->NextTarget();
}

void GeneralHUD::ShowResult(bool isWin) {
    if (!resultIcon) return;
    // Activated before the clip starts, because Awake and the end of each earlier clip leave the
    // icon inactive.
    resultIcon->SetActive(true);
    resultIcon->PlayAnimation(isWin);
}

void GeneralHUD::DeactiveResultIcon() {
    if (resultIcon) resultIcon->SetActive(false);
}

void GeneralHUD::SetText(std::string text) {
    if (!hintText) return;
    // HideText switches off the whole entity, so new text has to switch it back on to be seen.
    if (!hintText->entity().activeSelf()) hintText->entity().SetActive(true);
    hintText->SetText(std::move(text));
}

void GeneralHUD::HideText() {
    if (hintText) hintText->entity().SetActive(false);
}
