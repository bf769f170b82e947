#pragma once
// Base of everything a camera draws. Materials are shared assets; material() gives this renderer its own copy
// (made on first use, kept after), so changing it changes this renderer only.
#include <memory>
#include <vector>

#include "engine/core/Bounds.h"
#include "engine/core/Component.h"
#include "engine/render/DrawItem.h"

namespace engine {

class Camera;
class Material;

class Renderer : public Component {
public:
    std::vector<std::shared_ptr<Material>> sharedMaterials;  // one per sub-mesh; data field "materials"
    bool castShadows = false;  // a flat shadow on the ground plane along the light (RenderSettings)
    int sortingOrder = 0;      // among transparent draws: higher later, before distance

    std::shared_ptr<Material> sharedMaterial() const;
    void SetSharedMaterial(std::shared_ptr<Material> m);
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> m);
    // This renderer's own copy of the first material (the others: materials()).
    std::shared_ptr<Material> material();
    std::vector<std::shared_ptr<Material>> materials();

    // World-space extents (used for sorting transparent draws).
    virtual Bounds bounds() const = 0;
    // Adds this renderer's draws for a camera.
    virtual void Collect(const Camera& camera, DrawList& out) = 0;

    void OnEnable() override;
    void OnDisable() override;

protected:
    // Material i, or the last one when there are fewer materials than sub-meshes; null when none.
    const Material* MaterialFor(int submesh) const;

private:
    std::vector<const Material*> owned_;  // which sharedMaterials entries are this renderer's copies
};

}  // namespace engine
