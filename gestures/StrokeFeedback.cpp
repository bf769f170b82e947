/*
 * Shows a touch-zone stroke as it is drawn and then a short pop telling what came of it. Begin
 * opens a stroke, Extend adds to the line and its bounding box, and Show ends it, taking the pop's
 * place and size from that box. From then on Update runs two separate clocks, one fading the line
 * and one playing the pop, so a pop can outlive the start of the next stroke.
 */
#include "gestures/StrokeFeedback.h"

#include <algorithm>
#include <cmath>

#include "audio/SoundSystem.h"
#include "engine/core/Entity.h"
#include "engine/core/Fields.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "localisation/Localization.h"

ZP_ENUM(StrokeFeedback::OUTCOME, "Gestures.StrokeOutcome") {
    e.Value("NONE", StrokeFeedback::OUTCOME::NONE);
    e.Value("USED", StrokeFeedback::OUTCOME::USED);
    e.Value("UNUSED", StrokeFeedback::OUTCOME::UNUSED);
    e.Value("NOT_UNDERSTOOD", StrokeFeedback::OUTCOME::NOT_UNDERSTOOD);
}

ZP_COMPONENT(StrokeFeedback, "Gestures.StrokeFeedback") {
    type.Field("strokeLine", &StrokeFeedback::strokeLine);
    type.Field("pop", &StrokeFeedback::pop);
    type.Field("popGroup", &StrokeFeedback::popGroup);
    type.Field("popGlyph", &StrokeFeedback::popGlyph);
    type.Field("popCaption", &StrokeFeedback::popCaption);
    type.Field("drawColor", &StrokeFeedback::drawColor);
    type.Field("usedColor", &StrokeFeedback::usedColor);
    type.Field("unusedColor", &StrokeFeedback::unusedColor);
    type.Field("notUnderstoodColor", &StrokeFeedback::notUnderstoodColor);
    type.Field("fadeTime", &StrokeFeedback::fadeTime);
    type.Field("popTime", &StrokeFeedback::popTime);
}

namespace {

constexpr float kGrowTime = 0.12f;   // the glyph grows past its size...
constexpr float kSettleTime = 0.1f;  // ...and settles back
constexpr float kOvershoot = 1.25f;
constexpr float kShakeTime = 0.35f;    // a stroke that did nothing shakes its glyph
constexpr float kShakeAmount = 0.12f;  // of the pop's own scale, left and right

engine::Color WithAlpha(engine::Color c, float alpha) {
    c.a *= alpha;
    return c;
}

}  // namespace

// The scene's scale has to be read before the first pop, because AnimatePop overwrites localScale
// with multiples of popScale_.
void StrokeFeedback::Awake() {
    if (pop) popScale_ = pop->transform().localScale;
    ShowLine(false);
    ShowPop(false);
}

void StrokeFeedback::Begin(glm::vec2 local) {
    // The last stroke's pop plays on (the next stroke often starts before it is over); its line goes.
    outcome_ = OUTCOME::NONE;
    drawing_ = true;
    // The box starts at the first point and is kept even without a strokeLine, since Show places
    // the pop by it.
    low_ = high_ = local;
    if (!strokeLine) return;
    strokeLine->positions.clear();
    lineColor_ = drawColor;
    strokeLine->SetColor(lineColor_);
    strokeLine->positions.push_back({local.x, local.y, 0});
    ShowLine(true);
}

void StrokeFeedback::Extend(glm::vec2 local) {
    // Points arriving before Begin or after Show are dropped, so a stroke already read keeps its
    // box and its fading line.
    if (!drawing_) return;
    low_ = glm::min(low_, local);
    high_ = glm::max(high_, local);
    if (strokeLine) strokeLine->positions.push_back({local.x, local.y, 0});
}

void StrokeFeedback::Show(OUTCOME outcome, const std::string& glyph) {
    drawing_ = false;
    outcome_ = outcome;
    lineSince_ = 0;
    // With no outcome to tell, only the line goes; a pop still playing from an earlier stroke is
    // left alone.
    if (outcome == OUTCOME::NONE) {
        ShowLine(false);
        return;
    }
    // A copy of its own, because Begin resets outcome_ while this pop may still be playing and
    // shaking.
    popOutcome_ = outcome;
    popSince_ = 0;
    // The middle of the box: corners (0, 0) and (2, 4) give (1, 2). The minimum width lets a
    // purely vertical stroke still shake visibly.
    popAt_ = (low_ + high_) * 0.5f;
    popWidth_ = std::max(high_.x - low_.x, 0.05f);
    const engine::Color color = outcome == OUTCOME::USED     ? usedColor
                                : outcome == OUTCOME::UNUSED ? unusedColor
                                                             : notUnderstoodColor;
    lineColor_ = WithAlpha(color, drawColor.a);
    if (strokeLine) strokeLine->SetColor(lineColor_);
    if (popGlyph) {
        popGlyph->text = outcome == OUTCOME::NOT_UNDERSTOOD ? "?" : glyph;
        popGlyph->color = color;
    }
    if (popCaption) {
        popCaption->text = outcome == OUTCOME::NOT_UNDERSTOOD
                               ? Localization::GetTextWithID(NOT_UNDERSTOOD_TEXT)
                               : std::string();
        popCaption->color = color;
    }
    // Needs the caption's text and popAt_ already set, and must run before AnimatePop, which
    // copies popAt_ into the transform. ShowPop comes first too, as AnimatePop does nothing on a
    // hidden pop.
    KeepCaptionOnScreen();
    ShowPop(true);
    AnimateLine(0);
    AnimatePop(0);
    if (outcome != OUTCOME::USED)
        if (SoundSystem* sound = SoundSystem::Instance()) sound->PlaySFX(SoundIDs::SFX_STROKE_MISSED);
}

bool StrokeFeedback::StrokeShown() const {
    return strokeLine && strokeLine->entity().activeSelf() && strokeLine->enabled();
}

bool StrokeFeedback::PopShown() const {
    return pop && pop->activeSelf();
}

int StrokeFeedback::StrokePoints() const {
    return strokeLine ? strokeLine->positionCount() : 0;
}

void StrokeFeedback::Update() {
    if (PopShown()) AnimatePop(popSince_ += engine::Time::deltaTime);
    // The line's clock stands still while a stroke is being drawn, so only a stroke already read
    // fades.
    if (!drawing_ && StrokeShown()) AnimateLine(lineSince_ += engine::Time::deltaTime);
}

void StrokeFeedback::AnimateLine(float since) {
    if (!strokeLine || !StrokeShown()) return;
    // A fadeTime of zero hides the line at once instead of dividing by it. Each fade step starts
    // from lineColor_, so the alpha does not compound from frame to frame.
    const float left = fadeTime > 0 ? 1.0f - since / fadeTime : 0.0f;
    if (left <= 0)
        ShowLine(false);
    else
        strokeLine->SetColor(WithAlpha(lineColor_, left));
}

void StrokeFeedback::AnimatePop(float since) {
    if (!pop || !PopShown()) return;
    if (since >= popTime) {
        ShowPop(false);
        return;
    }
    float grow = 1.0f;
    // The scale runs from 0.4 to 1.25 at 0.12 s, then back to 1 at 0.22 s; at 0.06 s it is 0.825.
    if (since < kGrowTime)
        grow = 0.4f + (kOvershoot - 0.4f) * since / kGrowTime;
    else if (since < kGrowTime + kSettleTime)
        grow = kOvershoot + (1.0f - kOvershoot) * (since - kGrowTime) / kSettleTime;
    pop->transform().localScale = popScale_ * grow;
    // Centred on the stroke; a stroke that did nothing shakes its head.
    glm::vec2 at = popAt_;
    // The swing is a share of the stroke's width and dies out linearly: a stroke 2 units wide
    // moves less than 0.24 to either side.
    if (popOutcome_ != OUTCOME::USED && since < kShakeTime)
        at.x += kShakeAmount * popWidth_ * std::sin(since * 50.0f) * (1.0f - since / kShakeTime);
    engine::Vector3& position = pop->transform().localPosition;
    position = {at.x, at.y, position.z};
    if (popGroup) {
        // With popTime 0.9 the fade starts at 0.6, and alpha is 0.5 at 0.75. The return above
        // guarantees since < popTime, so the divisor stays positive.
        const float fadeFrom = popTime * 2.0f / 3.0f;
        popGroup->alpha =
            since <= fadeFrom ? 1.0f : std::max(0.0f, 1.0f - (since - fadeFrom) / (popTime - fadeFrom));
    }
}

void StrokeFeedback::KeepCaptionOnScreen() {
    engine::Camera* camera = engine::Camera::main();
    if (!camera || !pop || !popCaption || popCaption->text.empty()) return;
    // The caption's half width in this entity's frame, and where its ends fall on the screen.
    const float half = popCaption->preferredWidth() * 0.5f * popScale_.x;
    auto screenX = [&](float x) {
        return camera->WorldToScreenPoint(transform().TransformPoint({x, popAt_.y, 0})).x;
    };
    const float left = screenX(popAt_.x - half);
    const float right = screenX(popAt_.x + half);
    if (right - left < 1.0f) return;
    // Local units per screen pixel. If the ends fall at -12 and 88 with half = 1, this is 0.02,
    // and the 20 pixels missing to the margin move the pop by 0.4. A caption too wide for both
    // margins is aligned to the left one.
    const float perPixel = 2.0f * half / (right - left);
    const float margin = 8.0f;
    const float width = static_cast<float>(engine::Screen::width());
    if (left < margin)
        popAt_.x += (margin - left) * perPixel;
    else if (right > width - margin)
        popAt_.x -= (right - (width - margin)) * perPixel;
}

void StrokeFeedback::ShowLine(bool shown) {
    if (!strokeLine) return;
    strokeLine->SetEnabled(shown);
    // Hiding also empties the line, so StrokePoints drops to 0 once the fade ends.
    if (!shown) strokeLine->positions.clear();
}

void StrokeFeedback::ShowPop(bool shown) {
    if (pop && pop->activeSelf() != shown) pop->SetActive(shown);
}
