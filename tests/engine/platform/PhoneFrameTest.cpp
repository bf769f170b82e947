// Where the phone-shaped game sits in any window, and the size a window opens at on a display.
#include <gtest/gtest.h>

#include "engine/platform/PhoneFrame.h"

using namespace engine;

namespace {

// The expected frames use the smaller of two scales, outer width over 540 and outer height over
// 1170, and split the spare space in half. For 1920 x 1080 the height decides: 540 * 1080 / 1170
// gives 498, and (1920 - 498) / 2 leaves a bar of 711.
TEST(PhoneFrame, TheGameKeepsThePhoneShapeCentredWithBarsOnTheSpareSides) {
    struct Case {
        const char* name;
        int outerW, outerH;
        PixelRect frame;
    };
    // Sizes round to the nearest pixel while offsets round down: the square window's width of
    // 461.5 becomes 462, and the narrow window's 585 spare rows put 292 above.
    const Case cases[] = {
        {"the phone's own size", 540, 1170, {0, 0, 540, 1170}},
        {"full HD full screen: scaled by the height, bars left and right", 1920, 1080, {711, 0, 498, 1080}},
        {"a square window", 1000, 1000, {269, 0, 462, 1000}},
        {"a narrow window: scaled by the width, bars above and below", 270, 1170, {0, 292, 270, 585}},
        {"twice the phone", 1080, 2340, {0, 0, 1080, 2340}},
        {"a window of nothing still frames one pixel", 0, 0, {0, 0, 1, 1}},
    };
    for (const Case& c : cases) EXPECT_EQ(FitShape(c.outerW, c.outerH, 540, 1170), c.frame) << c.name;
}

TEST(PhoneFrame, AWindowOpensAtTheLargestPhoneShapeThatFitsTheUsableAreaOrAtTheRememberedSize) {
    struct Case {
        const char* name;
        WindowPlacement placement;
        PixelRect opening;
    };
    WindowPlacement fullHd;
    fullHd.usable = {0, 0, 1920, 1080};
    WindowPlacement framed = fullHd;  // a panel at the top, a title bar and thin borders
    framed.usable = {0, 32, 1920, 1048};
    // The borders leave 1916 x 1016 for the content, so the phone shape is 469 x 1016, at y = 32 +
    // 30 = 62.
    framed.borderTop = 30;
    framed.borderLeft = framed.borderRight = framed.borderBottom = 2;
    WindowPlacement remembered = framed;
    // Not phone-shaped, yet kept because it fits, and centred inside the borders: x = 2 + (1916 -
    // 400) / 2 = 760.
    remembered.rememberedW = 400;
    remembered.rememberedH = 700;
    WindowPlacement tooBig = framed;  // remembered on a bigger display
    tooBig.rememberedW = 1080;
    tooBig.rememberedH = 2340;
    WindowPlacement secondDisplay = fullHd;
    // The area's own origin counts: x = 1920 + (2560 - 665) / 2, rounded down to 2867.
    secondDisplay.usable = {1920, 0, 2560, 1440};
    const Case cases[] = {
        {"full HD without frames", fullHd, {711, 0, 498, 1080}},
        {"full HD under a panel, with a title bar", framed, {725, 62, 469, 1016}},
        {"a size the player chose", remembered, {760, 220, 400, 700}},
        {"a remembered size too tall for this display shrinks, keeping its shape",
         tooBig,
         {725, 62, 469, 1016}},
        {"a display right of the first", secondDisplay, {2867, 0, 665, 1440}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PixelRect at = OpeningRect(c.placement);
        // The opening excludes the borders, so the checks below add them back.
        EXPECT_EQ(at, c.opening);
        // Never off the usable area, frame included.
        EXPECT_GE(at.y - c.placement.borderTop, c.placement.usable.y);
        EXPECT_LE(at.y + at.h + c.placement.borderBottom, c.placement.usable.y + c.placement.usable.h);
        EXPECT_GE(at.x - c.placement.borderLeft, c.placement.usable.x);
        EXPECT_LE(at.x + at.w + c.placement.borderRight, c.placement.usable.x + c.placement.usable.w);
    }
}

}  // namespace
