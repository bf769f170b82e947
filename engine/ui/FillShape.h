#pragma once
// The shown part of a filled picture (Image, SpriteRenderer) for a fill amount: a bar growing from one edge
// or a radial sweep around the centre, as a polygon in the picture's normalised coordinates (0..1, y up),
// counter-clockwise. It is star-shaped around points[centre], so a fan from there triangulates it. Fixed
// storage: filling a picture every frame allocates nothing.
#include <array>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/PlainData.h"

namespace engine {

enum class FillMethod : int32_t { Horizontal = 0, Vertical = 1, Radial360 = 4 };

struct FillShape {
    std::array<Vector2, 8> points{};
    int count = 0;   // 0: nothing shows
    int centre = 0;  // the fan's apex

    // Horizontal origin: 0 left, 1 right; Vertical: 0 bottom, 1 top; Radial360: 0 bottom, 1 right, 2 top,
    // 3 left, turning clockwise or not. The amount is clamped to 0..1.
    static FillShape Make(FillMethod method, int origin, float amount, bool clockwise);
    static FillShape Whole();

    bool IsAxisBox() const;
    int triangleCount() const { return count >= 3 ? count - 2 : 0; }
    // Indices (into points) of triangle i, counter-clockwise.
    std::array<int, 3> Triangle(int i) const;
    std::vector<Vector2> ToVector() const { return {points.begin(), points.begin() + count}; }
};

}  // namespace engine

ZP_ENUM(engine::FillMethod, "Image.FillMethod") {
    e.Value("Horizontal", engine::FillMethod::Horizontal);
    e.Value("Vertical", engine::FillMethod::Vertical);
    e.Value("Radial360", engine::FillMethod::Radial360);
}
