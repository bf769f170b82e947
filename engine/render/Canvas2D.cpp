#include "engine/render/Canvas2D.h"

#include <algorithm>

#include "engine/render/RenderSystem.h"
#include "engine/render/TextLayout.h"

namespace engine {
namespace {

struct CanvasState {
    Event<> onDraw;
    std::vector<Canvas2D::Command> pending;
    std::vector<Canvas2D::Command> last;
    bool recording = false;
};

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

void Canvas2D::DrawQuad(const QuadDraw& quad) {
    if (!accepting()) return;
    Command c;
    c.kind = Command::Kind::Quad;
    c.quad = quad;
    state().pending.push_back(std::move(c));
}

void Canvas2D::DrawText(std::string_view utf8, const TextDraw& text) {
    if (!accepting() || utf8.empty()) return;
    Command c;
    c.kind = Command::Kind::Text;
    c.text = text;
    c.utf8 = std::string(utf8);
    state().pending.push_back(std::move(c));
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
const std::vector<Canvas2D::Command>& Canvas2D::commands() {
    return state().pending;
}
const std::vector<Canvas2D::Command>& Canvas2D::lastFrameCommands() {
    return state().last;
}

std::vector<Canvas2D::Command> Canvas2D::TakeSorted() {
    auto& s = state();
    std::vector<Command> out = std::move(s.pending);
    s.pending.clear();
    std::stable_sort(out.begin(), out.end(), [](const Command& a, const Command& b) {
        int oa = a.kind == Command::Kind::Quad ? a.quad.order : a.text.order;
        int ob = b.kind == Command::Kind::Quad ? b.quad.order : b.text.order;
        return oa < ob;
    });
    return out;
}

void Canvas2D::KeepLast(std::vector<Command> drawn) {
    // Only tests read the drawn list back; otherwise it is not worth the copy.
    if (state().recording)
        state().last = std::move(drawn);
    else
        state().last.clear();
}

void Canvas2D::Clear() {
    auto& s = state();
    s.pending.clear();
    s.last.clear();
    s.recording = false;
}

}  // namespace engine
