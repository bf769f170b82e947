#pragma once
// Triangles with per-vertex positions, normals, texture coordinates and colours, built by code or generated
// (Primitives). Triangles are clockwise seen from the front, as the level data was authored; several index
// lists (sub-meshes) let one renderer use one material each.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Bounds.h"
#include "engine/core/Math.h"
#include "engine/render/GpuSlot.h"

namespace engine {

class Mesh {
public:
    Mesh();
    Mesh(const Mesh& other);
    Mesh& operator=(const Mesh& other);

    // A primitive by name ("Cube" or "Box", "Sphere", "Capsule", "Cylinder", "Plane", "Quad"; shared) or
    // "Meshes/Name" for assets/Meshes/Name.json ({"vertices": [[x,y,z]...], "triangles": [...], "normals",
    // "uv", "colors"}). Null with an error line when neither.
    static std::shared_ptr<Mesh> Load(std::string_view nameOrPath);

    std::string name;

    void SetVertices(std::vector<Vector3> v);
    void SetNormals(std::vector<Vector3> n);  // one per vertex, or empty
    void SetUVs(std::vector<Vector2> uv);     // one per vertex, or empty
    void SetColors(std::vector<Color> c);     // one per vertex, or empty (white)
    // Indices into the vertices, three per triangle. Refused with an error line (returns false) when the
    // count is not a multiple of three or an index is out of range.
    bool SetTriangles(std::vector<uint32_t> triangles, int submesh = 0);
    // The same, exchanging buffers: the mesh takes the caller's array and hands its old one back, so a mesh
    // rebuilt every frame cycles two sets of buffers instead of allocating new ones.
    void SwapVertices(std::vector<Vector3>& v);
    void SwapNormals(std::vector<Vector3>& n);
    void SwapUVs(std::vector<Vector2>& uv);
    void SwapColors(std::vector<Color>& c);
    bool SwapTriangles(std::vector<uint32_t>& triangles, int submesh = 0);
    void SetSubMeshCount(int count);
    void Clear();

    const std::vector<Vector3>& vertices() const { return vertices_; }
    const std::vector<Vector3>& normals() const { return normals_; }
    const std::vector<Vector2>& uv() const { return uv_; }
    const std::vector<Color>& colors() const { return colors_; }
    const std::vector<uint32_t>& GetTriangles(int submesh = 0) const;
    int subMeshCount() const { return static_cast<int>(submeshes_.size()); }
    size_t vertexCount() const { return vertices_.size(); }

    // Smooth normals from the triangles (area-weighted).
    void RecalculateNormals();
    void RecalculateBounds();
    const Bounds& bounds() const { return bounds_; }

    // Whether every array has the vertex count and every index is in range (drawing skips broken meshes).
    bool IsValid() const;

    uint64_t version() const { return version_; }
    mutable GpuSlot gpu;  // backend internals

private:
    void Touch() { version_ = NextAssetVersion(); }
    bool CheckTriangles(const std::vector<uint32_t>& triangles, int submesh) const;

    std::vector<Vector3> vertices_, normals_;
    std::vector<Vector2> uv_;
    std::vector<Color> colors_;
    std::vector<std::vector<uint32_t>> submeshes_;
    Bounds bounds_;
    uint64_t version_;
};

}  // namespace engine
