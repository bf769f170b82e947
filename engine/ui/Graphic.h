#pragma once
// Base of the drawn widgets (Image, RawImage, Text). The widget's own `color` is multiplied by a
// renderer-side tint and alpha that cross-fades and button states drive, so fading a logo or tinting a
// pressed button never overwrites the colour set in data. raycastTarget makes the widget catch the pointer
// (see EventSystem).
#include <memory>
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"

namespace engine {

class Canvas;
class Material;
class RectTransform;

// What one graphic needs to submit itself to Canvas2D this frame.
struct GraphicDrawContext {
    Rect screenRect;           // pixels, y up
    float pixelsPerUnit = 1;   // canvas scale factor
    Color color;               // colour with tint, fade alpha and canvas-group alpha applied
    std::optional<Rect> clip;  // pixels
    int order = 0;             // canvas drawing order
};

class Graphic : public Component {
public:
    Color color = Color::White();
    std::shared_ptr<Material> material;  // null: the sprite (or text) shader
    bool raycastTarget = true;

    // Renderer-side tint (rgb and a) and alpha; both start at 1.
    Color tint() const { return tint_; }
    void SetTint(Color c) { tint_ = c; }
    float GetAlpha() const { return alpha_; }
    void SetAlpha(float a) { alpha_ = a; }

    // Moves the renderer-side alpha to `alpha` over `duration` seconds of game time (real time with
    // ignoreTimeScale). A hidden widget, or a duration <= 0, takes the value at once. A new fade replaces a
    // running one.
    void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);
    // The same for the tint; without useAlpha the tint's alpha is kept.
    void CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha);

    RectTransform* rectTransform() const;
    Canvas* canvas() const;
    // color * tint, with alpha also multiplied by the fade alpha and groupAlpha.
    Color EffectiveColor(float groupAlpha = 1) const;

    // Submits the widget (Canvas::DrawAll calls this in drawing order).
    virtual void Draw(const GraphicDrawContext& context) const = 0;
    // Whether a point inside the widget's rectangle (normalised 0..1 within it) catches the pointer.
    virtual bool HitsNormalized(Vector2 /*point*/) const { return true; }

private:
    Routine FadeAlpha(float from, float to, float duration, bool unscaled);
    Routine FadeTint(Color from, Color to, float duration, bool unscaled);

    Color tint_ = Color::White();
    float alpha_ = 1;
    RoutineHandle alphaFade_, tintFade_;
};

}  // namespace engine
