/*
 * Turns the live particles of the entity's ParticleSystem into a mesh of quads, rebuilt for a
 * camera whenever Collect runs for it. Collect looks up the mesh kept for that camera, has
 * BuildMesh fill it in world space and queues it with an identity matrix. BuildMesh and bounds
 * both place particles through SimulationToWorld, so local and world simulation take the same
 * path. The scratch arrays are shared by the builds of one renderer, so two builds of it must not
 * overlap.
 */
#include "engine/particles/ParticleSystemRenderer.h"
#include "engine/particles/EffectMaterial.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "engine/core/Entity.h"
#include "engine/core/Fields.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture2D.h"

namespace engine {

ZP_COMPONENT(ParticleSystemRenderer, "ParticleSystemRenderer") {
    type.Base<Renderer>();
    type.Field("renderMode", &ParticleSystemRenderer::renderMode);
    // Both scales are read in Stretch mode only.
    type.Field("lengthScale", &ParticleSystemRenderer::lengthScale);
    type.Field("velocityScale", &ParticleSystemRenderer::velocityScale);
}

ParticleSystemRenderer::ParticleSystemRenderer() = default;
ParticleSystemRenderer::~ParticleSystemRenderer() = default;

std::shared_ptr<Material> ParticleSystemRenderer::DefaultMaterial() {
    // Made on the first call and then shared by the renderers that have no material of their own.
    static std::shared_ptr<Material> m = MakeEffectMaterial("Default-Particle", "BlobShadow");
    return m;
}

// Arrays of the last build, refilled each frame (and swapped with the mesh's) so drawing does not allocate.
struct ParticleSystemRenderer::Scratch {
    // centres and depth are indexed by particle and order holds particle indices; the vertex
    // arrays get four entries per particle and triangles six.
    std::vector<Vector3> centres;
    std::vector<uint32_t> order;
    std::vector<float> depth;
    std::vector<Vector3> vertices, normals;
    std::vector<Vector2> uv;
    std::vector<Color> colors;
    std::vector<uint32_t> triangles;
};

void ParticleSystemRenderer::BuildMesh(Vector3 camPos, Quaternion camRot, Mesh& out) const {
    const ParticleSystem* ps = entity().GetComponent<ParticleSystem>();
    // The mesh still holds the quads of its last build, so it has to be emptied when nothing is
    // alive.
    if (!ps || ps->particleCount() == 0) {
        out.Clear();
        return;
    }
    if (!scratch_) scratch_ = std::make_unique<Scratch>();
    Scratch& s = *scratch_;
    const auto& particles = ps->particles();
    const Matrix4 toWorld = ps->SimulationToWorld();
    // The 3x3 part leaves out the translation: a velocity is turned and scaled but not moved.
    const glm::mat3 dirToWorld(toWorld);
    const Vector3 camRight = camRot * math::right, camUp = camRot * math::up,
                  camForward = camRot * math::forward;

    // Far ones first, so blending reads right.
    std::vector<Vector3>& centres = s.centres;
    std::vector<uint32_t>& order = s.order;
    std::vector<float>& depth = s.depth;
    centres.resize(particles.size());
    order.resize(particles.size());
    depth.resize(particles.size());
    for (size_t i = 0; i < particles.size(); ++i) {
        centres[i] = Vector3(toWorld * Vector4(particles[i].position, 1));
        // Depth is measured along the view direction, not as distance to the camera. Depths 2, 5,
        // 5 sort to the order 1, 2, 0.
        depth[i] = glm::dot(centres[i] - camPos, camForward);
    }
    std::iota(order.begin(), order.end(), 0u);
    // Ties keep emission order (std::sort with the index as the last key: stable without a merge buffer).
    std::sort(order.begin(), order.end(),
              [&](uint32_t a, uint32_t b) { return depth[a] != depth[b] ? depth[a] > depth[b] : a < b; });

    std::vector<Vector3>& vertices = s.vertices;
    std::vector<Vector3>& normals = s.normals;
    std::vector<Vector2>& uv = s.uv;
    std::vector<Color>& colors = s.colors;
    std::vector<uint32_t>& triangles = s.triangles;
    // After a swap these hold a mesh's former contents; clearing drops those but keeps the
    // capacity.
    vertices.clear();
    normals.clear();
    uv.clear();
    colors.clear();
    triangles.clear();
    for (uint32_t i : order) {
        const Particle& p = particles[i];
        const float half = ps->SizeOf(p) * 0.5f;
        Vector3 right = camRight, up = camUp, facing = -camForward;
        if (renderMode == ParticleRenderMode::HorizontalBillboard) {
            // Lies in the world's horizontal plane, whatever way the camera looks.
            right = math::right;
            up = math::forward;
            facing = math::up;
        } else if (renderMode == ParticleRenderMode::Stretch) {
            Vector3 v = dirToWorld * p.velocity;
            // Taking out the part along the view leaves the motion as seen on screen, which
            // becomes the quad's long axis.
            Vector3 along = v - camForward * glm::dot(v, camForward);
            float speed = glm::length(v);
            // A particle at rest, or moving straight along the view, has no such direction to
            // normalize and keeps the plain camera-facing square.
            if (glm::length(along) > 1e-5f) {
                up = glm::normalize(along);
                right = glm::normalize(glm::cross(up, camForward));
                // The quad is longer along the motion.
                float stretch = lengthScale + speed * velocityScale / std::max(half * 2, 1e-4f);
                // Dividing by the size above keeps the speed part of the length independent of
                // size, and its floor avoids dividing by zero. Size 1 at speed 10 with the default
                // scales gives 2 + 10 x 0.05 = 2.5.
                up *= stretch;
            }
        }
        // Turns both axes within the quad's own plane. Stretch is left out because its axes
        // already follow the motion.
        if (p.rotation != 0 && renderMode != ParticleRenderMode::Stretch) {
            float a = glm::radians(p.rotation), c = std::cos(a), s = std::sin(a);
            Vector3 r2 = right * c + up * s, u2 = up * c - right * s;
            right = r2;
            up = u2;
        }
        const Vector3 centre = centres[i];
        const Color col = ps->ColorOf(p);
        const uint32_t base = static_cast<uint32_t>(vertices.size());
        vertices.push_back(centre - right * half - up * half);
        vertices.push_back(centre - right * half + up * half);
        vertices.push_back(centre + right * half + up * half);
        vertices.push_back(centre + right * half - up * half);
        uv.push_back({0, 0});
        uv.push_back({0, 1});
        uv.push_back({1, 1});
        uv.push_back({1, 0});
        for (int k = 0; k < 4; ++k) {
            normals.push_back(facing);
            colors.push_back(col);
        }
        // Two triangles share the diagonal from corner 0 to corner 2; the second quad, with base
        // 4, gets 4, 5, 6 and 4, 6, 7.
        for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) triangles.push_back(base + k);
    }
    out.SetSubMeshCount(1);
    out.SwapVertices(vertices);
    out.SwapNormals(normals);
    out.SwapUVs(uv);
    out.SwapColors(colors);
    out.SwapTriangles(triangles);
}

Bounds ParticleSystemRenderer::bounds() const {
    const ParticleSystem* ps = entity().GetComponent<ParticleSystem>();
    Vector3 origin = transform().position();
    if (!ps || ps->particleCount() == 0) return Bounds(origin, {0, 0, 0});
    Matrix4 toWorld = ps->SimulationToWorld();
    // Starts at the first particle, not at the entity, which may be far from particles simulated
    // in world space.
    Bounds b(Vector3(toWorld * Vector4(ps->particles()[0].position, 1)), {0, 0, 0});
    float biggest = 0;
    for (const Particle& p : ps->particles()) {
        b.Encapsulate(Vector3(toWorld * Vector4(p.position, 1)));
        biggest = std::max(biggest, ps->SizeOf(p));
    }
    b.extents += Vector3(biggest * 0.5f);
    return b;
}

void ParticleSystemRenderer::Collect(const Camera& camera, DrawList& out) {
    const ParticleSystem* ps = entity().GetComponent<ParticleSystem>();
    if (!ps || ps->particleCount() == 0) return;
    std::shared_ptr<Mesh>* slot = nullptr;
    for (auto& [cam, mesh] : meshes_)
        if (cam == &camera) slot = &mesh;
    // The camera's address is just a key. The mesh is refilled on each call, so nothing depends on
    // what an earlier build left in it.
    if (!slot) {
        if (meshes_.size() >= 8) meshes_.clear();  // cameras come and go; keep a few
        meshes_.emplace_back(&camera, std::make_shared<Mesh>());
        slot = &meshes_.back().second;
        (*slot)->name = "Particles";
    }
    BuildMesh(camera.transform().position(), camera.transform().rotation(), **slot);
    const Material* m = MaterialFor(0);
    if (!m) m = DefaultMaterial().get();
    out.push_back({slot->get(), 0, Matrix4(1.0f), m, sortingOrder, false});
}

}  // namespace engine
