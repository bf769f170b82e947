#include "engine/render/NullRenderBackend.h"

#include "engine/render/Canvas2D.h"
#include "engine/render/RenderSystem.h"

namespace engine {

void NullRenderBackend::RenderFrame(RenderSystem& system) {
    // Nothing to draw on; requests of this frame are dropped. Tests that record the UI still see its
    // commands.
    system.submissions.clear();
    system.blits.clear();
    if (Canvas2D::recording()) Canvas2D::onDraw().Raise();
    Canvas2D::Sorted();
    Canvas2D::FinishFrame();
}

}  // namespace engine
