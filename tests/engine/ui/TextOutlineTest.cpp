// A language's outline material on a UI text: its width is a fraction of the font size, so one material
// suits every size; a width set on the widget wins.
#include <gtest/gtest.h>

#include "engine/render/Canvas2D.h"
#include "engine/render/Material.h"
#include "engine/ui/Text.h"
#include "tests/support/UIFixture.h"

using namespace engine;

TEST_F(UITest, AnOutlineMaterialOutlinesTextInProportionToItsSize) {
    Canvas* canvas = MakeCanvas();
    auto outline = Material::FromJson(R"({"shader": "Text", "properties": {"_OutlineWidth": 0.08,
                                          "_OutlineColor": "#102030"}})",
                                      "Outline");
    ASSERT_TRUE(outline);
    struct Case {
        int fontSize;
        float ownWidth;
        float drawnWidth;  // canvas units (one canvas unit is one pixel on this screen)
    };
    const Case cases[] = {{50, 0, 4}, {100, 0, 8}, {50, 3, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fontSize);
        Canvas2D::SetRecording(true);
        auto* text = MakeWidget("Title", &canvas->entity(), {0, 0, 500, 200}, false)->AddComponent<Text>();
        text->text = "LEVEL 3";
        text->fontSize = c.fontSize;
        text->material = outline;
        text->outlineWidth = c.ownWidth;
        Canvas::DrawAll();
        ASSERT_EQ(Canvas2D::commands().size(), 1u);
        const TextDraw& drawn = Canvas2D::commands()[0].text;
        EXPECT_NEAR(drawn.outlineWidth, c.drawnWidth, 1e-3f);
        if (c.ownWidth == 0) {
            EXPECT_NEAR(drawn.outlineColor.b, 0x30 / 255.0f, 1e-3f);
        } else {
            EXPECT_EQ(drawn.outlineColor, Color::Black());
        }
        Canvas2D::Clear();
        Entity::DestroyImmediate(&text->entity());
    }
}
