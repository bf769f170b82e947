/*
 * Creates render textures from a size or from a small JSON asset, and reads their pixels back
 * through the active backend. Load checks the cache first and stores what it builds, so callers
 * naming the same path share one texture.
 */
#include "engine/render/RenderTexture.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/FileSystem.h"
#include "engine/core/Log.h"
#include "engine/render/AssetCache.h"
#include "engine/render/RenderSystem.h"

namespace engine {
namespace {

AssetCache<RenderTexture>& cache() {
    static AssetCache<RenderTexture> c;
    return c;
}

constexpr int kMaxSide = 8192;

}  // namespace

// Sizes are clamped rather than refused here: 0 becomes 1 and 9000 becomes 8192.
RenderTexture::RenderTexture(int width, int height, int depth)
    : Texture(std::clamp(width, 1, kMaxSide), std::clamp(height, 1, kMaxSide)), depth_(depth) {
    wrapMode = TextureWrapMode::Clamp;
}

std::shared_ptr<RenderTexture> RenderTexture::Load(std::string_view path) {
    if (auto t = cache().Find(path)) return t;
    std::string file = ResolveAssetFile(path, {".json"});
    std::string what = "Render texture " + std::string(path);
    if (file.empty()) {
        Log::Error(what + ": no such file");
        return nullptr;
    }
    auto text = FileSystem::ReadText(file);
    // Parsing without exceptions yields a discarded value on bad JSON, and an unreadable file
    // yields null; neither is an object, so one check covers both.
    nlohmann::json j = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
    if (!j.is_object()) {
        Log::Error(what + ": " + file + " is not a JSON object");
        return nullptr;
    }
    auto number = [&](const char* key, int fallback) {
        auto it = j.find(key);
        return it != j.end() && it->is_number() ? it->get<int>() : fallback;
    };
    // A missing or non-numeric size falls back to 0, which the range check rejects.
    int w = number("width", 0), h = number("height", 0);
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) {
        Log::Error(what + ": width and height must be numbers in 1.." + std::to_string(kMaxSide));
        return nullptr;
    }
    auto t = std::make_shared<RenderTexture>(w, h, number("depth", 24));
    if (j.contains("filter") && j["filter"] == "point") t->filterMode = FilterMode::Point;
    t->name = std::string(path);
    cache().Put(path, t);
    return t;
}

std::optional<std::vector<uint8_t>> RenderTexture::ReadPixels() const {
    return RenderSystem::Get().backend().ReadPixels(*this);
}

}  // namespace engine
