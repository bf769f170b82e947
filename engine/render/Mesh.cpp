/*
 * Holds vertex data as parallel arrays plus one index list for each sub-mesh, and takes a new
 * version on every change. The array setters accept any length, while triangle indices are checked
 * on entry against the vertices present at that moment, so vertices must be set first. IsValid
 * checks the whole for agreement. Load tries primitive names, then the cache, then a JSON file,
 * which it feeds through the same setters.
 */
#include "engine/render/Mesh.h"

#include <nlohmann/json.hpp>

#include "engine/core/FileSystem.h"
#include "engine/core/Log.h"
#include "engine/render/AssetCache.h"
#include "engine/render/Primitives.h"

namespace engine {
namespace {

AssetCache<Mesh>& cache() {
    static AssetCache<Mesh> c;
    return c;
}

// Lets GetTriangles return a reference even for a sub-mesh that does not exist.
const std::vector<uint32_t> kNoTriangles;

// Takes the first N numbers of each item and ignores the rest: [1, 2, 3, 9] fills a Vector3 with
// 1, 2, 3. After a failure out may hold the items read so far.
template <class V, int N>
bool ReadArray(const nlohmann::json& j, std::vector<V>& out) {
    if (!j.is_array()) return false;
    out.clear();
    for (auto& item : j) {
        if (!item.is_array() || item.size() < N) return false;
        V v{};
        for (int i = 0; i < N; ++i) {
            if (!item[i].is_number()) return false;
            v[i] = item[i].get<float>();
        }
        out.push_back(v);
    }
    return true;
}

}  // namespace

// At least one sub-mesh exists at all times; Clear and SetSubMeshCount keep to this as well.
Mesh::Mesh() : submeshes_(1), version_(NextAssetVersion()) {}

Mesh::Mesh(const Mesh& o)
    : name(o.name),
      vertices_(o.vertices_),
      normals_(o.normals_),
      uv_(o.uv_),
      colors_(o.colors_),
      submeshes_(o.submeshes_),
      bounds_(o.bounds_),
      version_(NextAssetVersion()) {}

Mesh& Mesh::operator=(const Mesh& o) {
    if (this == &o) return *this;
    name = o.name;
    vertices_ = o.vertices_;
    normals_ = o.normals_;
    uv_ = o.uv_;
    colors_ = o.colors_;
    submeshes_ = o.submeshes_;
    bounds_ = o.bounds_;
    Touch();
    return *this;
}

// Bounds follow the vertices at once. Normals, UVs, colours and triangles stay as they were.
void Mesh::SetVertices(std::vector<Vector3> v) {
    vertices_ = std::move(v);
    RecalculateBounds();
    Touch();
}

void Mesh::SetNormals(std::vector<Vector3> n) {
    normals_ = std::move(n);
    Touch();
}

void Mesh::SetUVs(std::vector<Vector2> uv) {
    uv_ = std::move(uv);
    Touch();
}

void Mesh::SetColors(std::vector<Color> c) {
    colors_ = std::move(c);
    Touch();
}

bool Mesh::CheckTriangles(const std::vector<uint32_t>& triangles, int submesh) const {
    // The message is only built on failure: meshes rebuilt every frame come through here.
    auto what = [&] { return "Mesh " + name + ": "; };
    if (submesh < 0) {
        Log::Error(what() + "negative sub-mesh index");
        return false;
    }
    if (triangles.size() % 3 != 0) {
        Log::Error(what() + "triangle list length " + std::to_string(triangles.size()) +
                   " is not a multiple of 3");
        return false;
    }
    const size_t n = vertices_.size();
    for (uint32_t i : triangles)
        if (i >= n) {
            Log::Error(what() + "triangle index " + std::to_string(i) + " is out of range (" +
                       std::to_string(n) + " vertices)");
            return false;
        }
    return true;
}

bool Mesh::SetTriangles(std::vector<uint32_t> triangles, int submesh) {
    // The parameter ends up holding the replaced list, which is freed on return.
    return SwapTriangles(triangles, submesh);
}

// On success the caller's vector receives the former list, whose storage it can refill. On failure
// both sides stay unchanged.
bool Mesh::SwapTriangles(std::vector<uint32_t>& triangles, int submesh) {
    if (!CheckTriangles(triangles, submesh)) return false;
    // Grows as far as the index needs: setting sub-mesh 3 on a mesh with one makes four, with
    // empty lists in between.
    if (static_cast<size_t>(submesh) >= submeshes_.size()) submeshes_.resize(submesh + 1);
    submeshes_[submesh].swap(triangles);
    Touch();
    return true;
}

// Trades buffers with the caller instead of copying, so a mesh rebuilt often can alternate between
// two allocations. The other Swap calls work the same way.
void Mesh::SwapVertices(std::vector<Vector3>& v) {
    vertices_.swap(v);
    RecalculateBounds();
    Touch();
}

void Mesh::SwapNormals(std::vector<Vector3>& n) {
    normals_.swap(n);
    Touch();
}

void Mesh::SwapUVs(std::vector<Vector2>& uv) {
    uv_.swap(uv);
    Touch();
}

void Mesh::SwapColors(std::vector<Color>& c) {
    colors_.swap(c);
    Touch();
}

// Counts below 1 become 1. Shrinking drops the last lists, growing adds empty ones.
void Mesh::SetSubMeshCount(int count) {
    if (submeshes_.size() != static_cast<size_t>(std::max(1, count))) submeshes_.resize(std::max(1, count));
    Touch();
}

void Mesh::Clear() {
    vertices_.clear();
    normals_.clear();
    uv_.clear();
    colors_.clear();
    submeshes_.resize(1);  // cleared, not freed: meshes rebuilt every frame keep their capacity
    submeshes_[0].clear();
    bounds_ = {};
    Touch();
}

const std::vector<uint32_t>& Mesh::GetTriangles(int submesh) const {
    if (submesh < 0 || static_cast<size_t>(submesh) >= submeshes_.size()) return kNoTriangles;
    return submeshes_[submesh];
}

// Adds each triangle's cross product to its three corners, then normalizes. The product's length
// is twice the triangle's area, so larger triangles pull the shared normal further their way.
void Mesh::RecalculateNormals() {
    std::vector<Vector3> n(vertices_.size(), Vector3{0, 0, 0});
    for (auto& list : submeshes_)
        for (size_t i = 0; i + 2 < list.size(); i += 3) {
            uint32_t a = list[i], b = list[i + 1], c = list[i + 2];
            // The vertices may have been replaced by a shorter list since the indices were
            // checked.
            if (a >= n.size() || b >= n.size() || c >= n.size()) continue;
            // Clockwise front faces: (b - a) x (c - a) points out of the front.
            Vector3 f = glm::cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
            n[a] += f;
            n[b] += f;
            n[c] += f;
        }
    for (auto& v : n) {
        float len = glm::length(v);
        // A vertex in no triangle, or one whose normals cancel out, has no direction of its own
        // and gets straight up.
        v = len > 1e-12f ? v / len : Vector3{0, 1, 0};
    }
    normals_ = std::move(n);
    Touch();
}

// Takes no new version itself; the vertex setters do that after calling it.
void Mesh::RecalculateBounds() {
    if (vertices_.empty()) {
        bounds_ = {};
        return;
    }
    // Starting from a real vertex keeps the origin out: x values of 2 and 5 give 2 to 5, where
    // starting at zero would give 0 to 5.
    Vector3 lo = vertices_[0], hi = vertices_[0];
    for (auto& v : vertices_) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    bounds_.SetMinMax(lo, hi);
}

// Normals, UVs and colours are optional, but when present must have one entry per vertex.
bool Mesh::IsValid() const {
    size_t n = vertices_.size();
    if ((!normals_.empty() && normals_.size() != n) || (!uv_.empty() && uv_.size() != n) ||
        (!colors_.empty() && colors_.size() != n))
        return false;
    for (auto& list : submeshes_) {
        if (list.size() % 3 != 0) return false;
        for (uint32_t i : list)
            if (i >= n) return false;
    }
    return true;
}

std::shared_ptr<Mesh> Mesh::Load(std::string_view nameOrPath) {
    if (auto type = Primitives::Parse(nameOrPath)) return Primitives::Shared(*type);
    if (auto m = cache().Find(nameOrPath)) return m;
    std::string what = "Mesh " + std::string(nameOrPath) + ": ";
    std::string file = ResolveAssetFile(nameOrPath, {".json"});
    if (file.empty()) {
        Log::Error(what + "not a primitive name and no such file");
        return nullptr;
    }
    auto text = FileSystem::ReadText(file);
    // An unreadable file and broken JSON both end up as a value that is not an object, so one
    // check covers both.
    nlohmann::json j = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
    if (!j.is_object()) {
        Log::Error(what + file + " is not a JSON object");
        return nullptr;
    }
    auto m = std::make_shared<Mesh>();
    m->name = std::string(nameOrPath);
    std::vector<Vector3> v3;
    std::vector<Vector2> v2;
    std::vector<Vector4> v4;
    if (!j.contains("vertices") || !ReadArray<Vector3, 3>(j["vertices"], v3)) {
        Log::Error(what + "\"vertices\" must be an array of [x, y, z]");
        return nullptr;
    }
    // Passed as a copy because v3 is reused for the normals. The vertex count set here is the
    // length the other arrays must match.
    m->SetVertices(v3);
    if (j.contains("normals")) {
        // An optional array that does not fit is logged and left out while the mesh still loads;
        // bad vertices or triangles reject the whole mesh.
        if (ReadArray<Vector3, 3>(j["normals"], v3) && v3.size() == m->vertexCount())
            m->SetNormals(v3);
        else
            Log::Error(what + "\"normals\" ignored: one [x, y, z] per vertex expected");
    }
    if (j.contains("uv")) {
        if (ReadArray<Vector2, 2>(j["uv"], v2) && v2.size() == m->vertexCount())
            m->SetUVs(v2);
        else
            Log::Error(what + "\"uv\" ignored: one [u, v] per vertex expected");
    }
    if (j.contains("colors")) {
        if (ReadArray<Vector4, 4>(j["colors"], v4) && v4.size() == m->vertexCount()) {
            std::vector<Color> c;
            for (auto& v : v4) c.push_back({v.x, v.y, v.z, v.w});
            m->SetColors(c);
        } else {
            Log::Error(what + "\"colors\" ignored: one [r, g, b, a] per vertex expected");
        }
    }
    std::vector<uint32_t> tris;
    // A missing key gives an empty list and so a mesh without triangles. The const reference keeps
    // the returned temporary alive for the loop.
    const auto& t = j.value("triangles", nlohmann::json::array());
    for (auto& i : t) {
        // Turns away negative and fractional numbers before the conversion to an unsigned index.
        if (!i.is_number_unsigned()) {
            Log::Error(what + "\"triangles\" must hold vertex indices");
            return nullptr;
        }
        tris.push_back(i.get<uint32_t>());
    }
    if (!m->SetTriangles(tris)) return nullptr;
    // Must follow SetTriangles, since the normals are computed from the triangles. This also
    // covers normals that were ignored above.
    if (m->normals().empty()) m->RecalculateNormals();
    cache().Put(nameOrPath, m);
    return m;
}

}  // namespace engine
