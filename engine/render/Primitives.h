#pragma once
// Generated meshes with the level editor's sizes: a unit cube, a sphere of diameter 1, a capsule and a
// cylinder 2 high and 1 wide (along y), a 10 x 10 plane facing up (xz) and a 1 x 1 quad facing -z (xy).
#include <memory>
#include <optional>
#include <string_view>

namespace engine {

class Mesh;

enum class PrimitiveType { Sphere = 0, Capsule = 1, Cylinder = 2, Cube = 3, Plane = 4, Quad = 5 };

class Primitives {
public:
    // A new mesh each call (safe to edit).
    static std::shared_ptr<Mesh> Create(PrimitiveType type);
    // One shared mesh per type (do not edit).
    static std::shared_ptr<Mesh> Shared(PrimitiveType type);
    // "Cube"/"Box", "Sphere", "Capsule", "Cylinder", "Plane", "Quad" (case-insensitive).
    static std::optional<PrimitiveType> Parse(std::string_view name);

    static std::shared_ptr<Mesh> Box(float sx, float sy, float sz);
    // Low-poly by default: the game's look, and vertices are what the software renderer pays for.
    static std::shared_ptr<Mesh> Sphere(float radius, int segments = 16, int rings = 12);
    static std::shared_ptr<Mesh> Capsule(float radius, float height, int segments = 16, int rings = 4);
    static std::shared_ptr<Mesh> Cylinder(float radius, float height, int segments = 16);
    static std::shared_ptr<Mesh> Plane(float size, int subdivisions = 10);
    static std::shared_ptr<Mesh> Quad(float size = 1);
};

}  // namespace engine
