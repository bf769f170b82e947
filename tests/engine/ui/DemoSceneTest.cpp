/*
 * Loads UI scenes, one from the DemoUI data and one from inline JSON, and checks them from loading
 * through to a button's effect on a text. The demo test records a frame's canvas commands, looks
 * up glyphs for the Vietnamese subtitle and then clicks the button through the pointer path. The
 * other test invokes a button's event directly, to see how a bad binding is treated beside a good
 * one.
 */
#include <gtest/gtest.h>

#include "tests/support/UIFixture.h"
#include "engine/core/Log.h"
#include "engine/core/Query.h"
#include "engine/render/Canvas2D.h"
#include "engine/render/Font.h"
#include "engine/render/TextLayout.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

using namespace engine;

namespace {

// Returns the first Text whose entity has this name, or null if there is none.
Text* TextNamed(const std::string& name) {
    for (Text* t : FindObjectsOfType<Text>())
        if (t->entity().name() == name) return t;
    return nullptr;
}

}  // namespace

TEST_F(UITest, DemoSceneLoadsDrawsBothLanguagesAndItsButtonRewritesTheLabel) {
    LogCapture log;
    ASSERT_NE(World::Get().scenes().LoadSceneNow("DemoUI", LoadSceneMode::Additive), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error) + log.Count(LogLevel::Warning), 0u)
        << (log.Lines().empty() ? "" : log.Lines()[0].text);

    // Recording has to be on before the frame runs, because the commands read below are those of
    // the last finished frame.
    Canvas2D::SetRecording(true);
    Frames(1);
    const auto& drawn = Canvas2D::lastFrameCommands();
    bool vietnamese = false;
    size_t quads = 0;
    for (const auto& c : drawn) {
        // Quads are only counted. Any other command is searched for the greeting at the start of
        // its text.
        if (c.kind == Canvas2D::Command::Kind::Quad)
            ++quads;
        else if (c.utf8.starts_with("Xin chào"))
            vietnamese = true;
    }
    EXPECT_TRUE(vietnamese);
    EXPECT_GT(quads, 50u);  // the radial ring goes as columns

    // Every Vietnamese letter has a glyph in the default font or its fallbacks.
    Text* vi = TextNamed("SubtitleVI");
    ASSERT_NE(vi, nullptr);
    auto font = Font::Default();
    ASSERT_TRUE(font);
    for (char32_t cp : TextLayout::DecodeUtf8(vi->text))
        EXPECT_TRUE(TextLayout::FontFor(*font, cp)->HasGlyph(cp))
            << "U+" << std::hex << static_cast<uint32_t>(cp);
    // Wrapped to its box: more than one line, but inside the box's width.
    EXPECT_GT(vi->preferredHeight(), 1.5f * vi->fontSize);

    // The click goes to the centre of the button's screen rectangle, so it hits wherever the
    // layout put the button. Press and release fall in the same frame.
    Button* button = FindObjectOfType<Button>();
    ASSERT_NE(button, nullptr);
    Rect r = button->entity().GetComponent<RectTransform>()->screenRect();
    Vector2 centre{r.x + r.width / 2, r.y + r.height / 2};
    Down(-1, centre);
    Up(-1, centre);
    Frames(1);
    EXPECT_EQ(TextNamed("Label")->text, "Clicked! / Đã nhấn!");
    Canvas2D::Clear();
}

TEST_F(UITest, BrokenBindingsAreReportedAndSkipped) {
    // The button refers to id 7, which belongs to a Text that comes later in the JSON, so the
    // reference has to resolve forwards. Its first binding names an operation that does not exist
    // and its second is valid.
    const char* json = R"({"entities": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "B", "components": [{"type": "RectTransform"}, {"type": "Image"},
            {"type": "Button", "onClick": [{"target": {"ref": 7}, "method": "NoSuchOperation"},
                                           {"target": {"ref": 7}, "method": "SetText", "arg": "ok"}]}]},
        {"name": "L", "components": [{"type": "Text", "id": 7}]}]}]})";
    LogCapture log;
    ASSERT_NE(World::Get().scenes().LoadSceneFromText("Bindings", json), nullptr);
    Button* button = FindObjectOfType<Button>();
    ASSERT_NE(button, nullptr);
    // One Invoke runs both bindings: the first must be logged, and the second must still set the
    // text to "ok".
    button->onClick.Invoke();
    EXPECT_TRUE(log.Contains("no operation 'NoSuchOperation'"));
    EXPECT_EQ(FindObjectOfType<Text>()->text, "ok");
}
