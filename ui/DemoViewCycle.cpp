/*
 * Runs one coroutine from Start that pushes a view, waits, pops it from the same layer and moves
 * to the next path. The list is walked once, without starting over, and the routine ends early if
 * no UIManager exists.
 */
#include "ui/DemoViewCycle.h"

#include "engine/core/Fields.h"
#include "localisation/Localization.h"
#include "sdk/Logger.h"
#include "ui/ResultView.h"
#include "ui/UIManager.h"

ZP_COMPONENT(DemoViewCycle, "UI.DemoViewCycle") {
    type.Field("views", &DemoViewCycle::views);
    type.Field("startDelay", &DemoViewCycle::startDelay);
    type.Field("interval", &DemoViewCycle::interval);
    type.Field("endTextId", &DemoViewCycle::endTextId);
}

namespace {
// The splash and the rating view live on the overlay, the others on the foreground.
UILayer LayerOf(const std::string& path) {
    return path == "UI/Views/Splash" || path == "UI/Views/RateView" ? UILayer::OVERLAY : UILayer::FOREGROUND;
}
}  // namespace

void DemoViewCycle::Start() {
    if (Localization* l10n = Localization::Instance()) l10n->Initialize();
    StartRoutine(Cycle());
}

engine::Routine DemoViewCycle::Cycle() {
    co_await engine::WaitForSeconds(startDelay);
    for (const std::string& path : views) {
        UIManager* manager = UIManager::Instance();
        if (!manager) {
            Nubrisk::Logger::Error("DemoViewCycle: no view stack in the scene", "[Demo]");
            co_return;
        }
        // Kept for the whole turn, because the pop has to name the layer that the push used.
        UILayer layer = LayerOf(path);
        std::string endText = Localization::GetTextWithID(endTextId);
        // The callback holds its own copy of the text, so it does not depend on when the view is
        // delivered. Views other than ResultView fail the cast and are left alone.
        manager->PushView(path, layer, [endText](UIView* view) {
            if (auto* result = dynamic_cast<ResultView*>(view)) {
                result->ShowEndText(endText);
                result->EnableNextButton();
            }
        });
        co_await engine::WaitForSeconds(interval);
        manager->PopView(layer);
        // Holds back the next push until the manager reports ready. A vanished manager also ends
        // the wait, and the next turn then logs the error and stops instead of waiting forever.
        co_await engine::WaitUntil([] { return !UIManager::Instance() || UIManager::Instance()->IsReady(); });
    }
}
