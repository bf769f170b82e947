#pragma once
// Immediate requests to the renderer: meshes drawn in this frame only, and texture copies on the graphics
// card. Headless runs accept and drop them.
#include <memory>

#include "engine/core/Math.h"

namespace engine {

class Camera;
class Material;
class Mesh;
class RenderTexture;
class Texture;

class Graphics {
public:
    // Drawn in this frame by every camera that sees layer (or only by camera). The material's state is taken
    // now: later edits in the same frame apply to later submissions only.
    static void DrawMesh(std::shared_ptr<Mesh> mesh, const Matrix4& matrix,
                         const std::shared_ptr<Material>& material, int layer, Camera* camera = nullptr,
                         int submesh = 0);
    // Copies source over the whole of dest (stretched), through material's shader when given. Runs before the
    // cameras of the next drawn frame, after earlier copies.
    static void Blit(std::shared_ptr<Texture> source, std::shared_ptr<RenderTexture> dest,
                     std::shared_ptr<Material> material = nullptr);

    // Number of submissions waiting for this frame (tests).
    static size_t pendingDrawCount();
};

}  // namespace engine
