#pragma once
// The arithmetic of a forced screen ratio (the console's set_res): which size shows a width : height ratio
// inside the screen remembered before the first forced size. A size that rounds below one pixel, a ratio that
// is not a positive finite number, or a side that does not fit an int is refused (none).
#include <optional>

struct ScreenSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const ScreenSize&, const ScreenSize&) = default;
};

// width / height as the console reads it; none unless both are positive and the ratio is finite and
// positive.
std::optional<float> RatioOf(float width, float height);

// A narrower ratio than the remembered one keeps the height, a wider one keeps the width; the other side is
// rounded to the nearest integer (halves to even).
std::optional<ScreenSize> ForcedScreenSize(int width, int height, float originalRatio, float targetRatio);
