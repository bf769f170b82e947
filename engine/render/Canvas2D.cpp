/*
 * Collects the frame's UI quads and texts into reusable slots, or passes them to a capture while
 * one is set. The renderer's side of a frame is to raise onDraw, draw what Sorted returns, then
 * call FinishFrame, which empties the list for the next frame. All of it works on one shared
 * state, so submissions from different callers end up in one list.
 */
#include "engine/render/Canvas2D.h"

#include <algorithm>

#include "engine/render/RenderSystem.h"
#include "engine/render/TextLayout.h"

namespace engine {
namespace {

struct CanvasState {
    Event<> onDraw;
    // Grows in step with sequence; entries past used are leftovers waiting for reuse.
    std::vector<Canvas2D::Command> slots;  // the first `used` are this frame's
    std::vector<uint32_t> sequence;        // submission number per slot (ties of order keep it)
    size_t used = 0;
    std::vector<Canvas2D::Command> last;
    bool recording = false;
    Canvas2D::Capture* capture = nullptr;

    // The reference holds only until the next call, which may move the slots. The caller must set
    // kind and its matching part, since the slot may still contain an older command.
    Canvas2D::Command& Next() {
        if (used == slots.size()) {
            slots.emplace_back();
            sequence.push_back(0);
        }
        // Written anew each time because Sorted shuffles the numbers along with the slots.
        sequence[used] = static_cast<uint32_t>(used);
        return slots[used++];
    }
};

int OrderOf(const Canvas2D::Command& c) {
    // Only the part matching kind is current; the other may be left from an earlier use of the
    // slot.
    return c.kind == Canvas2D::Command::Kind::Quad ? c.quad.order : c.text.order;
}

CanvasState& state() {
    static CanvasState s;
    return s;
}

}  // namespace

Event<>& Canvas2D::onDraw() {
    return state().onDraw;
}

bool Canvas2D::accepting() {
    return state().recording || RenderSystem::Get().accepting();
}

void Canvas2D::SetCapture(Capture* capture) {
    state().capture = capture;
}

void Canvas2D::DrawQuad(const QuadDraw& quad) {
    // Checked before accepting(), so a capture gets its quads in headless runs too.
    if (Capture* c = state().capture) {
        c->Quad(quad);
        return;
    }
    if (!accepting()) return;
    Command& c = state().Next();
    c.kind = Command::Kind::Quad;
    c.quad = quad;
}

bool Canvas2D::DrawFan(const QuadDraw& quad, std::span<const Vector2> points, int centre) {
    Capture* c = state().capture;
    // A fan is never stored as a command, so without a capture the caller always has to fall back
    // to rectangles.
    return c && c->Fan(quad, points, centre);
}

void Canvas2D::DrawText(std::string_view utf8, const TextDraw& text) {
    // Comes first, so a capture never sees an empty text either.
    if (utf8.empty()) return;
    if (Capture* c = state().capture) {
        c->Text(utf8, text);
        return;
    }
    if (!accepting()) return;
    Command& c = state().Next();
    c.kind = Command::Kind::Text;
    c.text = text;
    c.utf8.assign(utf8);  // reuses the slot's buffer
}

TextSize Canvas2D::MeasureText(std::string_view utf8, const std::shared_ptr<Font>& font, float size,
                               float maxWidth, float lineSpacing) {
    TextLayout layout = TextLayout::Make(utf8, font, size, maxWidth, lineSpacing);
    return {layout.width, layout.height, static_cast<int>(layout.lines.size())};
}

void Canvas2D::SetRecording(bool on) {
    state().recording = on;
}
bool Canvas2D::recording() {
    return state().recording;
}
std::span<const Canvas2D::Command> Canvas2D::commands() {
    // Submission order until Sorted runs, which rearranges these same slots. Further submissions
    // or Clear can invalidate the span.
    return {state().slots.data(), state().used};
}
const std::vector<Canvas2D::Command>& Canvas2D::lastFrameCommands() {
    return state().last;
}

std::span<const Canvas2D::Command> Canvas2D::Sorted() {
    auto& s = state();
    // Insertion sort: canvases submit mostly in order already, and it needs no buffer.
    for (size_t i = 1; i < s.used; ++i) {
        for (size_t j = i; j > 0; --j) {
            int a = OrderOf(s.slots[j - 1]), b = OrderOf(s.slots[j]);
            // Equal orders fall back to the submission number. Orders 5, 1, 5 numbered 0, 1, 2 end
            // as 1 (number 1), 5 (number 0), 5 (number 2).
            if (a < b || (a == b && s.sequence[j - 1] < s.sequence[j])) break;
            std::swap(s.slots[j - 1], s.slots[j]);
            std::swap(s.sequence[j - 1], s.sequence[j]);
        }
    }
    return {s.slots.data(), s.used};
}

// Copies the slots as they stand, so lastFrameCommands is in drawing order only if Sorted ran
// first. The copy has to precede the resets below, or it would lose its textures, materials and
// fonts.
void Canvas2D::FinishFrame() {
    auto& s = state();
    // Only tests read the drawn list back; otherwise it is not worth the copy.
    if (s.recording)
        s.last.assign(s.slots.begin(), s.slots.begin() + static_cast<long>(s.used));
    else
        s.last.clear();
    // Slots keep their text buffers but let go of textures, materials and fonts.
    for (size_t i = 0; i < s.used; ++i) {
        s.slots[i].quad.texture.reset();
        s.slots[i].quad.material.reset();
        s.slots[i].text.font.reset();
    }
    s.used = 0;
}

// Unlike FinishFrame this gives up the slots and their buffers, and it switches recording off.
void Canvas2D::Clear() {
    auto& s = state();
    s.slots.clear();
    s.sequence.clear();
    s.used = 0;
    s.last.clear();
    s.recording = false;
}

}  // namespace engine
