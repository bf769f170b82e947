#pragma once
// Screen-space drawing for the UI: coloured or textured quads and text runs, drawn after every 3D camera in
// (order, submission) order. Coordinates are screen pixels with the origin at the bottom-left and y up, the
// same space as Input::mousePosition and Camera::WorldToScreenPoint.
//
//   Canvas2D::onDraw().Add([] {
//       Canvas2D::DrawQuad({.rect = {10, 10, 200, 40}, .color = {0, 0, 0, 0.5f}});
//       Canvas2D::DrawText("Xin chào", {.rect = {10, 10, 200, 40}, .size = 24, .alignX = 0.5f});
//   });
//
// Headless runs draw nothing: onDraw is not raised and the Draw calls return at once (unless recording is on,
// for tests). Measuring text works everywhere, so layout is the same with or without a window.
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Math.h"

namespace engine {

class Texture;
class Material;
class Font;

struct QuadDraw {
    Rect rect;                           // screen pixels, bottom-left corner and size
    Color color = Color::White();        // multiplies the texture (or is the fill without one)
    std::shared_ptr<Texture> texture{};  // null: plain colour (a Texture2D or a RenderTexture)
    Rect uv{0, 0, 1, 1};                 // texture coordinates, v up (0,0 is the image's bottom-left)
    std::shared_ptr<Material>
        material{};  // null: the sprite shader; else its shader and properties ("_MainTex" = texture)
    std::optional<Rect> clip{};  // screen pixels; parts outside are not drawn
    int order = 0;               // canvas order: higher draws later (on top)
};

struct TextDraw {
    Rect rect;                     // the box the text is laid out in (screen pixels, y up)
    std::shared_ptr<Font> font{};  // null: the default font (DejaVu Sans with Noto fallback)
    float size = 24;               // pixel height of the font
    Color color = Color::White();
    float alignX = 0;        // 0 left, 0.5 centre, 1 right, within rect
    float alignY = 1;        // 0 bottom, 0.5 middle, 1 top, within rect
    bool wrap = false;       // break lines at spaces to fit rect.width
    float lineSpacing = 1;   // multiplies the font's line height
    float outlineWidth = 0;  // pixels; 0 for none
    Color outlineColor = Color::Black();
    std::optional<Rect> clip{};
    int order = 0;
};

struct TextSize {
    float width = 0;   // widest line, pixels
    float height = 0;  // lines * line height (with spacing), pixels
    int lines = 0;
};

class Canvas2D {
public:
    // Raised by the renderer after the 3D cameras of each drawn frame: submit the frame's UI here.
    static Event<>& onDraw();

    static void DrawQuad(const QuadDraw& quad);
    static void DrawText(std::string_view utf8, const TextDraw& text);
    // A filled picture's shape as one polygon: points in 0..1 of quad.rect (and of quad.uv), counter-clockwise,
    // star-shaped around points[centre]. Screen drawing takes rectangles only, so this is false unless a
    // capture takes the polygon whole; the caller then draws it in rectangles.
    static bool DrawFan(const QuadDraw& quad, std::span<const Vector2> points, int centre);

    // Size of a text laid out as DrawText would (wrap uses maxWidth; <= 0 means no wrapping).
    static TextSize MeasureText(std::string_view utf8, const std::shared_ptr<Font>& font, float size,
                                float maxWidth = 0, float lineSpacing = 1);

    // While a capture is set, DrawQuad and DrawText hand their requests to it instead (world canvases build
    // their meshes from what their widgets submit), headless or not.
    struct Capture {
        virtual ~Capture() = default;
        virtual void Quad(const QuadDraw& quad) = 0;
        virtual void Text(std::string_view utf8, const TextDraw& text) = 0;
        virtual bool Fan(const QuadDraw& /*quad*/, std::span<const Vector2> /*points*/, int /*centre*/) {
            return false;
        }
    };
    static void SetCapture(Capture* capture);

    // Tests: keep submitted commands even headless, and read them back.
    struct Command {
        enum class Kind { Quad, Text } kind = Kind::Quad;
        QuadDraw quad;
        TextDraw text;
        std::string utf8;
    };
    static void SetRecording(bool on);
    static bool recording();
    static std::span<const Command> commands();              // submitted since the last drawn frame
    static const std::vector<Command>& lastFrameCommands();  // what the last frame drew, in drawing order

    // Renderer internals: whether submissions are kept; this frame's commands sorted by order (stable), for
    // drawing; ending the frame (the drawn list is kept for lastFrameCommands when recording); dropping
    // everything (World::Reset). Command slots are reused from frame to frame, texts keep their buffers:
    // a steady UI submits without allocating.
    static bool accepting();
    static std::span<const Command> Sorted();
    static void FinishFrame();
    static void Clear();
};

}  // namespace engine
