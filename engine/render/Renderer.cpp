/*
 * Registers a renderer's data fields and keeps it listed in RenderSystem while enabled. Materials
 * count as shared until material() or materials() swaps them for private copies that can be
 * edited, and owned_ records which ones are copies. MaterialFor picks the one to draw a sub-mesh
 * with.
 */
#include "engine/render/Renderer.h"

#include <algorithm>

#include "engine/render/AssetFields.h"
#include "engine/render/RenderSystem.h"

namespace engine {

ZP_COMPONENT(Renderer, "Renderer") {
    type.Field("materials", &Renderer::sharedMaterials);
    type.Field("castShadows", &Renderer::castShadows);
    type.Field("sortingOrder", &Renderer::sortingOrder);
}

void Renderer::OnEnable() {
    RenderSystem::Add(RenderSystem::Get().renderers, this);
}
void Renderer::OnDisable() {
    RenderSystem::Remove(RenderSystem::Get().renderers, this);
}

std::shared_ptr<Material> Renderer::sharedMaterial() const {
    return sharedMaterials.empty() ? nullptr : sharedMaterials.front();
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> m) {
    if (sharedMaterials.empty())
        sharedMaterials.push_back(std::move(m));
    else
        sharedMaterials.front() = std::move(m);
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> m) {
    sharedMaterials = std::move(m);
}

std::shared_ptr<Material> Renderer::material() {
    // The call below copies all slots, not just the first; this check keeps front() valid.
    if (sharedMaterials.empty()) return nullptr;
    return materials().front();
}

std::vector<std::shared_ptr<Material>> Renderer::materials() {
    // A slot is ours when it still holds the copy we made; anything assigned since is shared again.
    for (auto& m : sharedMaterials) {
        if (!m) continue;
        if (std::find(owned_.begin(), owned_.end(), m.get()) != owned_.end()) continue;
        // Copying per slot means a material used in two slots ends up as two separate copies. Null
        // slots stay null.
        m = std::make_shared<Material>(*m);
        m->name += " (Instance)";
        owned_.push_back(m.get());
    }
    // Forget copies no longer held, so a new material at the same address is not taken for ours.
    owned_.erase(std::remove_if(owned_.begin(), owned_.end(),
                                [&](const Material* p) {
                                    return std::none_of(sharedMaterials.begin(), sharedMaterials.end(),
                                                        [&](auto& m) { return m.get() == p; });
                                }),
                 owned_.end());
    return sharedMaterials;
}

const Material* Renderer::MaterialFor(int submesh) const {
    if (sharedMaterials.empty()) return nullptr;
    // Sub-meshes beyond the list reuse the last material: with two materials, 0, 1, 2 pick 0, 1,
    // 1. The empty check above keeps size() - 1 from wrapping.
    size_t i = std::min(static_cast<size_t>(std::max(0, submesh)), sharedMaterials.size() - 1);
    return sharedMaterials[i].get();
}

}  // namespace engine
