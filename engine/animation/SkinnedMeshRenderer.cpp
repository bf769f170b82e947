/*
 * Merges the meshes of the body parts below an entity into one mesh and hands it to the draw list,
 * one entry per material slot. Collect and partCount both go through BakeMesh, which lets Visit
 * walk the entity tree and append each part to the scratch arrays. Those arrays are then swapped
 * with the mesh's own, so the two trade storage from bake to bake.
 */
#include "engine/animation/SkinnedMeshRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Entity.h"
#include "engine/core/Fields.h"
#include "engine/core/Time.h"
#include "engine/render/Mesh.h"

namespace engine {

ZP_COMPONENT(SkinnedMeshRenderer, "SkinnedMeshRenderer") {
    type.Base<MeshRenderer>();
}

// vertices, normals and uv run in parallel, one entry per vertex; slots holds, per material slot,
// triangle indices into them.
struct SkinnedMeshRenderer::Scratch {
    std::vector<Vector3> vertices, normals;
    std::vector<Vector2> uv;
    std::vector<std::vector<uint32_t>> slots;
    size_t parts = 0;
};

SkinnedMeshRenderer::SkinnedMeshRenderer()
    : baked_(std::make_shared<Mesh>()), scratch_(std::make_unique<Scratch>()) {
    baked_->name = "SkinnedMesh";
}
SkinnedMeshRenderer::~SkinnedMeshRenderer() = default;

size_t SkinnedMeshRenderer::partCount() {
    BakeMesh();
    return lastPartCount_;
}

void SkinnedMeshRenderer::Visit(Entity& e, const Matrix4& parentToRoot, Scratch& s, bool root) {
    // One pass down the tree: each node's matrix is its parent's times its own, not a walk up per part.
    const Transform& t = e.transform();
    // The root counts as identity because Collect places the mesh with this entity's own matrix;
    // using its transform here too would apply it twice.
    const Matrix4 toRoot =
        root ? Matrix4(1.0f)
             : parentToRoot * (glm::translate(Matrix4(1.0f), t.localPosition) *
                               glm::mat4_cast(t.localRotation) * glm::scale(Matrix4(1.0f), t.localScale));
    for (const auto& c : e.components()) {
        auto* part = dynamic_cast<BodyPart*>(c.get());
        if (!part || !part->enabled() || c->isDestroyed() || !part->mesh) continue;
        const Mesh& m = *part->mesh;
        const size_t n = m.vertexCount();
        // Where this part starts in the shared arrays: after a first part of 24 vertices base is
        // 24, and the second part's index 0 becomes 24.
        const size_t base = s.vertices.size();
        s.vertices.resize(base + n);
        // Parts without a matching set of normals or uv keep these defaults, so the arrays stay
        // the same length.
        s.normals.resize(base + n, Vector3{0, 1, 0});
        s.uv.resize(base + n, Vector2{0});
        // Plain loops over the part's arrays: this runs for every vertex of the crowd on each drawn frame.
        const Vector3* src = m.vertices().data();
        Vector3* dst = s.vertices.data() + base;
        const glm::mat4& M = toRoot;
        for (size_t i = 0; i < n; ++i) {
            const float x = src[i].x, y = src[i].y, z = src[i].z;
            dst[i] = {M[0][0] * x + M[1][0] * y + M[2][0] * z + M[3][0],
                      M[0][1] * x + M[1][1] * y + M[2][1] * z + M[3][1],
                      M[0][2] * x + M[1][2] * y + M[2][2] * z + M[3][2]};
        }
        if (m.normals().size() == n) {
            // The inverse transpose keeps normals perpendicular to their surface under uneven
            // scale. It changes their length, so each is normalised again, and a zero one becomes
            // straight up instead of dividing by zero.
            const glm::mat3 N = glm::transpose(glm::inverse(glm::mat3(toRoot)));
            const Vector3* ns = m.normals().data();
            Vector3* nd = s.normals.data() + base;
            for (size_t i = 0; i < n; ++i) {
                const float x = ns[i].x, y = ns[i].y, z = ns[i].z;
                Vector3 v{N[0][0] * x + N[1][0] * y + N[2][0] * z, N[0][1] * x + N[1][1] * y + N[2][1] * z,
                          N[0][2] * x + N[1][2] * y + N[2][2] * z};
                const float len2 = v.x * v.x + v.y * v.y + v.z * v.z;
                nd[i] = len2 > 0 ? v * (1.0f / std::sqrt(len2)) : Vector3{0, 1, 0};
            }
        }
        if (m.uv().size() == n)
            std::copy(m.uv().begin(), m.uv().end(), s.uv.begin() + static_cast<long>(base));
        // A negative slot paints with material 0; one beyond the material list adds a slot.
        size_t slot = static_cast<size_t>(std::max(0, part->slot));
        if (slot >= s.slots.size()) s.slots.resize(slot + 1);
        auto& tris = s.slots[slot];
        // All sub-meshes of the part go into its one slot. An index of n or more would refer to
        // vertices outside this part.
        for (int sub = 0; sub < m.subMeshCount(); ++sub)
            for (uint32_t i : m.GetTriangles(sub))
                if (i < n) tris.push_back(static_cast<uint32_t>(base) + i);
        ++s.parts;
    }
    for (Entity* child : e.children()) {
        // Skipping a child leaves out everything below it as well.
        if (!child->activeSelf() || child->isDestroyed()) continue;
        if (child->GetComponent<SkinnedMeshRenderer>()) continue;  // another body draws its own parts
        Visit(*child, toRoot, s, false);
    }
}

const Mesh& SkinnedMeshRenderer::BakeMesh() {
    // A pose changed after the first bake of a frame shows only once frameCount moves on.
    if (bakedFrame_ == Time::frameCount) return *baked_;
    bakedFrame_ = Time::frameCount;
    // The arrays of the last bake come back from the mesh below and are refilled: no allocation once the
    // body's size is known.
    Scratch& s = *scratch_;
    s.vertices.clear();
    s.normals.clear();
    s.uv.clear();
    // Also drops slots that an earlier bake added beyond the material list.
    s.slots.resize(std::max<size_t>(1, sharedMaterials.size()));
    for (auto& slot : s.slots) slot.clear();
    s.parts = 0;
    Visit(entity(), Matrix4(1.0f), s, true);
    // Read before the swaps below, which leave the previous bake's arrays in s.
    lastVertexCount_ = s.vertices.size();
    lastPartCount_ = s.parts;
    baked_->SetSubMeshCount(static_cast<int>(s.slots.size()));
    baked_->SwapVertices(s.vertices);
    baked_->SwapNormals(s.normals);
    baked_->SwapUVs(s.uv);
    for (size_t i = 0; i < s.slots.size(); ++i) baked_->SwapTriangles(s.slots[i], static_cast<int>(i));
    return *baked_;
}

Bounds SkinnedMeshRenderer::bounds() const {
    // Before the first bake there is no geometry to measure, so a box at the entity's position
    // stands in. Later calls use the last bake's box with the current transform and do not bake.
    if (bakedFrame_ < 0) return Bounds(transform().position(), {1, 1, 1});
    return baked_->bounds().Transformed(transform().localToWorldMatrix());
}

void SkinnedMeshRenderer::Collect(const Camera&, DrawList& out) {
    const Mesh& mesh = BakeMesh();
    const Matrix4 model = transform().localToWorldMatrix();
    for (int i = 0; i < mesh.subMeshCount(); ++i) {
        const Material* m = MaterialFor(i);
        // Slots without a material or triangles add no draw entry.
        if (!m || mesh.GetTriangles(i).empty()) continue;
        out.push_back({&mesh, i, model, m, sortingOrder, castShadows});
    }
}

}  // namespace engine
