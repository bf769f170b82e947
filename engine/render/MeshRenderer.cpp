/*
 * Turns the sibling MeshFilter's mesh into draw items, one per sub-mesh that has both triangles
 * and a material, and reports its world-space bounds.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/Entity.h"
#include "engine/core/Fields.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"

namespace engine {

ZP_COMPONENT(MeshRenderer, "MeshRenderer") {
    type.Base<Renderer>();
}

Bounds MeshRenderer::bounds() const {
    auto* filter = entity().GetComponent<MeshFilter>();
    Vector3 p = transform().position();
    // Without a mesh the bounds shrink to a zero-size box at the entity's position.
    if (!filter || !filter->sharedMesh) return Bounds(p, {0, 0, 0});
    return filter->sharedMesh->bounds().Transformed(transform().localToWorldMatrix());
}

void MeshRenderer::Collect(const Camera&, DrawList& out) {
    auto* filter = entity().GetComponent<MeshFilter>();
    if (!filter || !filter->sharedMesh) return;
    const Mesh* mesh = filter->sharedMesh.get();
    Matrix4 model = transform().localToWorldMatrix();
    for (int i = 0; i < mesh->subMeshCount(); ++i) {
        const Material* m = MaterialFor(i);
        if (!m || mesh->GetTriangles(i).empty()) continue;
        // Mesh and material are borrowed pointers, so both must outlive the list.
        out.push_back({mesh, i, model, m, sortingOrder, castShadows});
    }
}

}  // namespace engine
