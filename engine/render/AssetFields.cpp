/*
 * Picks the texture class for a path by which file exists under the assets folder; an image wins
 * over a .json render texture.
 */
#include "engine/render/AssetFields.h"

#include "engine/render/AssetCache.h"

namespace engine::detail {

std::shared_ptr<Texture> LoadAnyTexture(const std::string& path) {
    if (path.starts_with("Builtin/") || !ResolveAssetFile(path, {".png", ".jpg", ".jpeg"}).empty())
        return Texture2D::Load(path);
    if (!ResolveAssetFile(path, {".json"}).empty()) return RenderTexture::Load(path);
    return Texture2D::Load(path);  // logs what is missing
}

std::string AssetName(const Texture* t) {
    // An unset texture gives an empty name.
    return t ? t->name : std::string();
}

}  // namespace engine::detail
