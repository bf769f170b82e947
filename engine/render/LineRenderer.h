#pragma once
// A strip through a list of points with a width and colour from start to end. By default the strip faces the
// camera; with alignment TransformZ it lies flat in the entity's xy plane (paths drawn on the ground).
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/PlainData.h"
#include "engine/render/Renderer.h"

namespace engine {

class Mesh;

enum class LineAlignment { View = 0, TransformZ = 1 };

class LineRenderer : public Renderer {
public:
    LineRenderer();
    ~LineRenderer() override;

    std::vector<Vector3> positions;
    bool useWorldSpace = true;  // false: positions are in the entity's local space
    bool loop = false;
    float startWidth = 0.1f, endWidth = 0.1f;
    Color startColor = Color::White(), endColor = Color::White();
    LineAlignment alignment = LineAlignment::View;

    int positionCount() const { return static_cast<int>(positions.size()); }
    void SetPositionCount(int n);
    void SetPosition(int index, Vector3 p);  // out of range: ignored with a warning
    Vector3 GetPosition(int index) const;
    void SetPositions(std::vector<Vector3> p) { positions = std::move(p); }
    void SetWidth(float w) { startWidth = endWidth = w; }
    void SetColor(Color c) { startColor = endColor = c; }

    // The strip as it would be drawn for camera (Camera::main() when null) into mesh, in world space
    // (or the entity's local space with useTransform).
    void BakeMesh(Mesh& mesh, const Camera* camera = nullptr, bool useTransform = false) const;

    Bounds bounds() const override;
    void Collect(const Camera& camera, DrawList& out) override;

private:
    std::shared_ptr<Mesh> strip_;
};

}  // namespace engine

ZP_ENUM(engine::LineAlignment, "LineAlignment") {
    e.Value("View", engine::LineAlignment::View);
    e.Value("TransformZ", engine::LineAlignment::TransformZ);
}
