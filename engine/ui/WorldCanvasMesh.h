#pragma once
// What a world-space canvas draws: its widgets' quads and glyphs as one mesh in the canvas's own units (y up,
// the pivot at 0), one sub-mesh per run of the same texture and material, in drawing order.
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/TextLayoutCache.h"
#include "engine/ui/UIDrawList.h"

namespace engine {

class Material;
class Mesh;
class Texture;

struct WorldCanvasMesh {
    struct Batch {
        const Texture* texture = nullptr;
        const Material* material = nullptr;  // the widget's own, or null
        const Material* drawMaterial = nullptr;
    };
    std::shared_ptr<Mesh> mesh;
    std::vector<Batch> batches;  // one per sub-mesh

    // Engine internals: reused from frame to frame.
    struct MaterialSlot {
        std::shared_ptr<Texture> texture;
        std::shared_ptr<Material> source, drawn;
    };
    std::vector<MaterialSlot> materials;
    std::vector<Vector3> vertices, normals;
    std::vector<Vector2> uv;
    std::vector<Color> colors;
    std::vector<std::vector<uint32_t>> triangles;
    UIDrawList list;
    UIDrawList hitList;  // the widgets as the pointer finds them (input comes before drawing in a frame)
    TextLayoutCache layouts;
    int64_t builtFrame = -1;
};

}  // namespace engine
