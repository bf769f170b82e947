#pragma once
// The default look of particle effects and trails: a transparent, double-sided sprite material.
#include <memory>
#include <string>

#include "engine/render/Material.h"
#include "engine/render/Texture2D.h"

namespace engine {

inline std::shared_ptr<Material> MakeEffectMaterial(const std::string& name,
                                                    const std::string& builtinTexture) {
    auto mat = std::make_shared<Material>("Sprite");
    mat->name = name;
    mat->SetMainTexture(Texture2D::Builtin(builtinTexture));
    mat->renderQueue = 3000;
    mat->doubleSided = true;
    return mat;
}

}  // namespace engine
