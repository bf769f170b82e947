/*
 * Queues the sprite as its base class does, then turns that draw into a stencil write.
 */
#include "engine/ui/SpriteMask.h"

#include "engine/core/Fields.h"

namespace engine {

ZP_COMPONENT(SpriteMask, "SpriteMask") {
    type.Base<SpriteRenderer>();
    type.Field("alphaCutoff", &SpriteMask::alphaCutoff);
}

void SpriteMask::Collect(const Camera& camera, DrawList& out) {
    const size_t before = out.size();
    SpriteRenderer::Collect(camera, out);
    // The base adds nothing for an empty shape; without this test the lines below would alter
    // another renderer's item or touch an empty list.
    if (out.size() == before) return;
    out.back().mask = MaskUse::Write;
    out.back().alphaCutoff = alphaCutoff;
}

}  // namespace engine
