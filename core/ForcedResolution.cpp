/*
 * Turns a requested ratio into whole-pixel sides, refusing bad input with an empty result instead
 * of clamping it.
 */
#include "core/ForcedResolution.h"

#include <climits>
#include <cmath>

namespace {

// A side in whole pixels, or none below one pixel or past what an int holds.
std::optional<int> Side(float exact) {
    float rounded = std::nearbyint(exact);
    // Written as a negation so that NaN is refused too; the upper bound keeps the cast within int.
    if (!(rounded >= 1) || rounded > static_cast<float>(INT_MAX / 2)) return std::nullopt;
    return static_cast<int>(rounded);
}

}  // namespace

std::optional<float> RatioOf(float width, float height) {
    if (!(width > 0) || !(height > 0)) return std::nullopt;
    float r = width / height;
    if (!std::isfinite(r) || !(r > 0)) return std::nullopt;
    return r;
}

std::optional<ScreenSize> ForcedScreenSize(int width, int height, float originalRatio, float targetRatio) {
    if (!std::isfinite(targetRatio) || !(targetRatio > 0)) return std::nullopt;
    if (width < 1 || height < 1) return std::nullopt;
    // On 1920 x 1080, a ratio of 4:3 gives 1440 x 1080, while 2.4 gives 1920 x 800.
    if (targetRatio < originalRatio) {
        auto w = Side(height * targetRatio);
        if (!w) return std::nullopt;
        return ScreenSize{*w, height};
    }
    auto h = Side(width / targetRatio);
    if (!h) return std::nullopt;
    return ScreenSize{width, *h};
}
