#pragma once
// A coloured rectangle, or a sprite stretched over the widget's rectangle. As a Filled image it shows only
// fillAmount (0..1) of itself: a horizontal or vertical bar growing from fillOrigin, or a radial 360-degree
// sweep that starts at the edge named by fillOrigin and turns clockwise (or not) around the centre, by angle.
#include <memory>
#include <vector>

#include "engine/core/PlainData.h"
#include "engine/ui/FillShape.h"
#include "engine/ui/Graphic.h"

namespace engine {

class Sprite;

class Image : public Graphic {
public:
    enum class Type : int32_t { Simple = 0, Filled = 3 };
    using FillMethod = engine::FillMethod;
    // fillOrigin values: Horizontal 0 left, 1 right; Vertical 0 bottom, 1 top; Radial360 0 bottom, 1 right,
    // 2 top, 3 left.
    enum class Origin360 : int32_t { Bottom = 0, Right = 1, Top = 2, Left = 3 };

    std::shared_ptr<Sprite> sprite;
    Type type = Type::Simple;  // "imageType" in data
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;
    float fillAmount = 1;  // clamped to 0..1 when used
    bool fillClockwise = true;
    bool preserveAspect = false;  // letterbox the sprite inside the rectangle

    // The shown part as a polygon in normalised coordinates of the drawn rectangle (0..1, y up), counter-
    // clockwise; empty when nothing shows. A Simple image (or a full fill) gives the whole square.
    std::vector<Vector2> FillPolygon() const;
    FillShape Shape() const;
    // The rectangle the sprite is drawn in, within rect (preserveAspect shrinks it to the sprite's shape).
    Rect DrawnRect(Rect rect) const;
    // For data bindings ("SetFillAmount" with a number).
    void SetFillAmount(float amount) { fillAmount = amount; }
    // sizeDelta = the sprite's pixel size.
    void SetNativeSize();

    void Draw(const GraphicDrawContext& context) const override;
};

}  // namespace engine

ZP_ENUM(engine::Image::Type, "Image.Type") {
    e.Value("Simple", engine::Image::Type::Simple);
    e.Value("Filled", engine::Image::Type::Filled);
}
