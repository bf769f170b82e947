/*
 * Queues draw and copy requests on the shared RenderSystem instead of carrying them out at once.
 * Requests are dropped silently while the system is not accepting, and with a warning when a
 * needed object is null. Materials are stored as snapshots, so the queue does not depend on the
 * caller's later edits.
 */
#include "engine/render/Graphics.h"

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"

namespace engine {

void Graphics::DrawMesh(std::shared_ptr<Mesh> mesh, const Matrix4& matrix,
                        const std::shared_ptr<Material>& material, int layer, Camera* camera, int submesh) {
    RenderSystem& rs = RenderSystem::Get();
    if (!rs.accepting()) return;
    if (!mesh || !material) {
        Log::Warning("Graphics.DrawMesh: no mesh or no material, nothing drawn");
        return;
    }
    RenderSystem::Submission s;
    s.mesh = std::move(mesh);
    s.matrix = matrix;
    s.material = material->Snapshot();
    s.layer = layer;
    s.camera = camera;
    // Tells a request for every camera apart from one naming a camera, without relying on the
    // pointer.
    s.anyCamera = camera == nullptr;
    s.submesh = submesh;
    rs.submissions.push_back(std::move(s));
}

void Graphics::Blit(std::shared_ptr<Texture> source, std::shared_ptr<RenderTexture> dest,
                    std::shared_ptr<Material> material) {
    RenderSystem& rs = RenderSystem::Get();
    if (!rs.accepting()) return;
    if (!source || !dest) {
        Log::Warning("Graphics.Blit: no source or no destination texture, nothing copied");
        return;
    }
    // A null material in the entry stands for a copy without one.
    rs.blits.push_back({std::move(source), std::move(dest), material ? material->Snapshot() : nullptr});
}

size_t Graphics::pendingDrawCount() {
    return RenderSystem::Get().submissions.size();
}

}  // namespace engine
