/*
 * Builds a flat fan mesh for a cone of sight and answers whether a world position falls inside
 * that cone. UpdateMesh joins the points of GetRayCastPoints into triangles and refills the mesh,
 * making one first if there is none. The tests do not use the mesh: CheckHit compares bearings
 * with angle, and IsVisible adds the range and an obstacle raycast. A new range or angle therefore
 * counts in the tests at once, but shows in the fan only after UpdateMesh.
 */
#include "gameplay/FieldOfView.h"

#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Entity.h"
#include "engine/core/Fields.h"
#include "engine/core/LayerField.h"
#include "engine/core/Ray.h"
#include "engine/physics/Physics.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"

using engine::Vector3;

ZP_COMPONENT(FieldOfView, "Gameplay.FieldOfView") {
    type.Field("meshFilter", &FieldOfView::meshFilter);
    type.Field("meshRenderer", &FieldOfView::meshRenderer);
    type.Field("range", &FieldOfView::range);
    type.Field("angle", &FieldOfView::angle);
    type.Field("count", &FieldOfView::count);
    type.Field("obstacleMask", &FieldOfView::obstacleMask);
    type.Method("UpdateMesh", &FieldOfView::UpdateMesh);
    type.Method("ClearMesh", &FieldOfView::ClearMesh);
}

void FieldOfView::Awake() {
    if (!meshFilter) meshFilter = GetComponent<engine::MeshFilter>();
    if (!meshRenderer) meshRenderer = GetComponent<engine::MeshRenderer>();
    if (engine::MeshFilter* filter = meshFilter.Get()) {
        // A mesh given in data is adopted as it stands and need not match range and angle. A later
        // UpdateMesh rewrites that same mesh, so anything else sharing it changes too.
        if (filter->sharedMesh)
            mesh = filter->sharedMesh;
        else
            UpdateMesh();
    }
}

void FieldOfView::SetupFOV(float newRange, float newAngle) {
    range = newRange;
    angle = newAngle;
}

void FieldOfView::GenerateMesh() {
    mesh = std::make_shared<engine::Mesh>();
    mesh->name = "FieldOfView";
    if (engine::MeshFilter* filter = meshFilter.Get()) filter->sharedMesh = mesh;
}

std::vector<Vector3> FieldOfView::GetRayCastPoints() const {
    std::vector<Vector3> points;
    // At least one triangle, so the division by n below holds for a count of 0 or less.
    const int n = std::max(count, 1);
    points.reserve(n + 2);
    points.push_back({0, 0, 0});
    // The mesh lies in this entity's space, so the arc opens along the local forward (the entity's own
    // rotation turns it with the guard).
    for (int i = 0; i <= n; ++i) {
        // Spreads n + 1 directions evenly around forward: angle 90 with n = 3 gives -45, -15, 15
        // and 45 degrees.
        float degrees = angle / n * i - angle / 2;
        points.push_back(glm::angleAxis(glm::radians(degrees), Vector3{0, 1, 0}) * Vector3{0, 0, 1} * range);
    }
    return points;
}

void FieldOfView::UpdateMesh() {
    if (!mesh) GenerateMesh();
    std::vector<Vector3> vertices = GetRayCastPoints();
    // The origin and the arc's closing point are the two extra vertices, so a count of 10 gives 12
    // vertices and 10 triangles. There are at least 3 vertices, so the subtraction cannot wrap.
    const uint32_t n = static_cast<uint32_t>(vertices.size() - 2);
    std::vector<uint32_t> triangles;
    triangles.reserve(n * 3);
    for (uint32_t k = 0; k < n; ++k) {
        // Vertex 0 is the origin, so k = 0 gives the triangle 1, 2, 0. Swapping the order would
        // turn the faces over.
        triangles.push_back(k + 1);
        triangles.push_back(k + 2);
        triangles.push_back(0);
    }
    std::vector<Vector3> normals(vertices.size(), Vector3{0, 1, 0});
    // Emptied first, because after a drop in count the old triangles would index past the shorter
    // vertex list.
    mesh->Clear();
    mesh->SetVertices(std::move(vertices));
    mesh->SetNormals(std::move(normals));
    mesh->SetTriangles(std::move(triangles));
    mesh->RecalculateBounds();
}

void FieldOfView::ClearMesh() {
    // With both handles released, the next UpdateMesh makes a new mesh and attaches it to the
    // filter.
    mesh.reset();
    if (engine::MeshFilter* filter = meshFilter.Get()) filter->sharedMesh = nullptr;
}

bool FieldOfView::CheckHit(Vector3 position) const {
    Vector3 local = transform().InverseTransformPoint(position);
    // This caps the cone at 180 degrees, whatever angle says, and keeps phi between 0 and 180.
    if (local.z <= 0) return false;
    // Bearing in the horizontal plane from the local right (0) through forward (90) to the left (180).
    float phi = std::atan2(local.z, local.x) * 57.29578f;
    // With angle 90 the limit is 45: local (1, 0, 2) has phi of about 63.4, which is 26.6 off
    // forward and inside, while (2, 0, 1) is 63.4 off and outside.
    return std::abs(phi - 90) < angle * 0.5f;
}

bool FieldOfView::IsVisible(Vector3 position) const {
    Vector3 eye = transform().position();
    Vector3 flat{position.x - eye.x, 0, position.z - eye.z};
    // Height is left out of the distance, so a target on a ledge counts by its ground distance;
    // one exactly at range is still in.
    if (glm::length(flat) > range || !CheckHit(position)) return false;
    if (obstacleMask.value == 0) return true;
    Vector3 toTarget = position - eye;
    float distance = glm::length(toTarget);
    if (distance <= 0) return true;
    engine::RaycastHit hit;
    // The ray does follow the height difference, and it ends at the target's distance so that a
    // wall behind the target does not hide it.
    return !engine::Physics::Raycast(eye, toTarget / distance, hit, distance, obstacleMask.value,
                                     engine::QueryTriggerInteraction::Ignore);
}
