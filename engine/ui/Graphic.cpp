/*
 * Combines a widget's data colour with a separate tint and alpha, and runs the fades that move
 * those two. Each cross-fade call stops the fade its handle holds, then either sets the end value
 * or starts a routine that steps once a frame and clears the handle when done. Tint and alpha have
 * their own handles, so both can fade at the same time.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/Entity.h"
#include "engine/core/Fields.h"
#include "engine/core/Time.h"
#include "engine/render/AssetFields.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {

ZP_COMPONENT(Graphic, "Graphic") {
    type.Field("color", &Graphic::color);
    type.Field("material", &Graphic::material);
    type.Field("raycastTarget", &Graphic::raycastTarget);
}

namespace {

// Fraction of a fade done after `elapsed` seconds; the last frame lands exactly on the target.
float Progress(float elapsed, float duration) {
    // The small margin lets float steps that sum to just under the duration finish now instead of
    // a frame later. Callers guarantee a duration above 0.
    return elapsed + 1e-5f >= duration ? 1.0f : elapsed / duration;
}

float Step(bool unscaled) {
    return unscaled ? Time::unscaledDeltaTime : Time::deltaTime;
}

Color Mix(Color a, Color b, float t) {
    return {math::Lerp(a.r, b.r, t), math::Lerp(a.g, b.g, t), math::Lerp(a.b, b.b, t),
            math::Lerp(a.a, b.a, t)};
}

}  // namespace

RectTransform* Graphic::rectTransform() const {
    return GetComponent<RectTransform>();
}

Canvas* Graphic::canvas() const {
    return entity().GetComponentInParent<Canvas>();
}

// The alphas multiply: 0.8, 0.5, 0.5 and a group alpha of 1 give 0.2. Nothing is clamped here.
Color Graphic::EffectiveColor(float groupAlpha) const {
    return {color.r * tint_.r, color.g * tint_.g, color.b * tint_.b, color.a * tint_.a * alpha_ * groupAlpha};
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
    // Two live fades would both write alpha_ each frame, and the first to end would clear the
    // other's handle.
    if (alphaFade_) StopRoutine(alphaFade_);
    alphaFade_ = {};
    // A hidden widget has no frames to fade in: it takes the end value, as a finished fade would.
    if (!(duration > 0) || !entity().activeInHierarchy()) {
        alpha_ = alpha;
        return;
    }
    // Starts from the present value, so a fade-out interrupted at 0.4 turns back from 0.4 without
    // a jump.
    alphaFade_ = StartRoutine(FadeAlpha(alpha_, alpha, duration, ignoreTimeScale));
}

void Graphic::CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha) {
    // Done before the branch so that both paths keep the alpha the tint has now, even midway
    // through a fade being replaced.
    if (!useAlpha) target.a = tint_.a;
    if (tintFade_) StopRoutine(tintFade_);
    tintFade_ = {};
    // The negated test sends a NaN duration here too.
    if (!(duration > 0) || !entity().activeInHierarchy()) {
        tint_ = target;
        return;
    }
    tintFade_ = StartRoutine(FadeTint(tint_, target, duration, ignoreTimeScale));
}

Routine Graphic::FadeAlpha(float from, float to, float duration, bool unscaled) {
    float elapsed = 0;
    for (;;) {
        // Waiting comes first, so the time step of the frame that asked for the fade is not
        // counted.
        co_await NextFrame();
        elapsed += Step(unscaled);
        float t = Progress(elapsed, duration);
        // Takes the target itself at the end, so interpolation leaves no rounding residue.
        alpha_ = t >= 1 ? to : math::Lerp(from, to, t);
        if (t >= 1) break;
    }
    alphaFade_ = {};
}

Routine Graphic::FadeTint(Color from, Color to, float duration, bool unscaled) {
    float elapsed = 0;
    for (;;) {
        co_await NextFrame();
        elapsed += Step(unscaled);
        float t = Progress(elapsed, duration);
        // Computed from the copies taken at the start, so a SetTint made during the fade is
        // overwritten at the next step.
        tint_ = t >= 1 ? to : Mix(from, to, t);
        if (t >= 1) break;
    }
    tintFade_ = {};
}

}  // namespace engine
