#pragma once
// A fading strip behind a moving entity: it drops a point whenever the entity has moved minVertexDistance and
// forgets points older than time seconds. The newest end has startWidth and startColor.
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Renderer.h"

namespace engine {

class Mesh;

class TrailRenderer : public Renderer {
public:
    TrailRenderer();
    ~TrailRenderer() override;

    float time = 0.5f;  // seconds a point stays
    float minVertexDistance = 0.05f;
    float startWidth = 0.2f, endWidth = 0;
    Color startColor = Color::White();
    Color endColor{1, 1, 1, 0};
    bool emitting = true;
    bool autodestruct = false;  // destroy the entity once its trail has faded away

    void Clear();
    int positionCount() const { return static_cast<int>(points_.size()); }
    Vector3 GetPosition(int index) const;  // 0 is the oldest
    void AddPosition(Vector3 world);

    // The strip for a view (world space); the entity's current position ends it while emitting.
    void BuildMesh(Vector3 cameraPosition, Mesh& out) const;

    void OnEnable() override;
    void LateUpdate() override;
    Bounds bounds() const override;
    void Collect(const Camera& camera, DrawList& out) override;

    static std::shared_ptr<Material> DefaultMaterial();

private:
    struct Point {
        Vector3 position;
        double born;
    };
    std::vector<Point> points_;
    bool hadPoints_ = false;
    std::shared_ptr<Mesh> strip_;
};

}  // namespace engine
