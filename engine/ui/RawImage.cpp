/*
 * Fills a single quad from the draw context and this widget's fields and hands it to Canvas2D.
 */
#include "engine/ui/RawImage.h"

#include "engine/core/Fields.h"
#include "engine/render/AssetFields.h"
#include "engine/render/Canvas2D.h"

namespace engine {

ZP_COMPONENT(RawImage, "RawImage") {
    type.Base<Graphic>();
    type.Field("texture", &RawImage::texture);
    type.Field("uvRect", &RawImage::uvRect);
}

void RawImage::Draw(const GraphicDrawContext& context) const {
    QuadDraw q;
    q.rect = context.screenRect;
    q.color = context.color;
    // The widget's own texture wins; the material is still passed on below, so it can draw either
    // picture.
    q.texture = texture ? texture : (material ? material->mainTexture() : nullptr);
    q.uv = uvRect;
    q.material = material;
    q.clip = context.clip;
    q.order = context.order;
    Canvas2D::DrawQuad(q);
}

}  // namespace engine
