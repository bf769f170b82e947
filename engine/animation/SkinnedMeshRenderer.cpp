#include "engine/animation/SkinnedMeshRenderer.h"

#include "engine/core/Entity.h"
#include "engine/core/Fields.h"
#include "engine/core/Time.h"
#include "engine/render/Mesh.h"

namespace engine {

ZP_COMPONENT(SkinnedMeshRenderer, "SkinnedMeshRenderer") { type.Base<MeshRenderer>(); }

SkinnedMeshRenderer::SkinnedMeshRenderer() : baked_(std::make_shared<Mesh>()) { baked_->name = "SkinnedMesh"; }
SkinnedMeshRenderer::~SkinnedMeshRenderer() = default;

void SkinnedMeshRenderer::RefreshParts() {
    parts_.clear();
    for (BodyPart* p : entity().GetComponentsInChildren<BodyPart>(true)) parts_.push_back(p);
    found_ = true;
    bakedFrame_ = -1;
}

size_t SkinnedMeshRenderer::partCount() {
    if (!found_) RefreshParts();
    return parts_.size();
}

const Mesh& SkinnedMeshRenderer::BakeMesh() {
    if (!found_) RefreshParts();
    if (bakedFrame_ == Time::frameCount) return *baked_;
    bakedFrame_ = Time::frameCount;
    const Matrix4 toLocal = transform().worldToLocalMatrix();
    std::vector<Vector3> vertices, normals;
    std::vector<Vector2> uv;
    std::vector<std::vector<uint32_t>> slots(std::max<size_t>(1, sharedMaterials.size()));
    for (const Ref<BodyPart>& ref : parts_) {
        BodyPart* part = ref.Get();
        if (!part || !part->mesh || !part->isActiveAndEnabled()) continue;
        const Mesh& m = *part->mesh;
        if (!m.IsValid()) continue;
        const Matrix4 M = toLocal * part->transform().localToWorldMatrix();
        const glm::mat3 N = glm::transpose(glm::inverse(glm::mat3(M)));
        const uint32_t base = static_cast<uint32_t>(vertices.size());
        for (const Vector3& v : m.vertices()) vertices.push_back(Vector3(M * Vector4(v, 1)));
        if (m.normals().size() == m.vertexCount())
            for (const Vector3& n : m.normals()) normals.push_back(glm::normalize(N * n));
        else
            normals.resize(vertices.size(), Vector3{0, 1, 0});
        if (m.uv().size() == m.vertexCount()) uv.insert(uv.end(), m.uv().begin(), m.uv().end());
        else uv.resize(vertices.size(), Vector2{0});
        size_t slot = static_cast<size_t>(std::max(0, part->slot));
        if (slot >= slots.size()) slots.resize(slot + 1);
        for (int s = 0; s < m.subMeshCount(); ++s)
            for (uint32_t i : m.GetTriangles(s)) slots[slot].push_back(base + i);
    }
    baked_->Clear();
    baked_->SetVertices(std::move(vertices));
    baked_->SetNormals(std::move(normals));
    baked_->SetUVs(std::move(uv));
    baked_->SetSubMeshCount(static_cast<int>(slots.size()));
    for (size_t s = 0; s < slots.size(); ++s) baked_->SetTriangles(std::move(slots[s]), static_cast<int>(s));
    baked_->RecalculateBounds();
    return *baked_;
}

Bounds SkinnedMeshRenderer::bounds() const {
    if (bakedFrame_ < 0) return Bounds(transform().position(), {1, 1, 1});
    return baked_->bounds().Transformed(transform().localToWorldMatrix());
}

void SkinnedMeshRenderer::Collect(const Camera&, DrawList& out) {
    const Mesh& mesh = BakeMesh();
    const Matrix4 model = transform().localToWorldMatrix();
    for (int i = 0; i < mesh.subMeshCount(); ++i) {
        const Material* m = MaterialFor(i);
        if (!m || mesh.GetTriangles(i).empty()) continue;
        out.push_back({&mesh, i, model, m, sortingOrder, castShadows});
    }
}

}  // namespace engine
