/*
 * Makes sprites from textures and converts them to and from JSON. A bare path goes through Load
 * and its cache, while an object with a texture and a rectangle makes a new sprite at each read.
 * Both routes end in the Create that takes a rectangle, which fits it to the texture; uv() later
 * turns those pixels into fractions of the texture.
 */
#include "engine/ui/Sprite.h"

#include <algorithm>

#include "engine/render/AssetCache.h"
#include "engine/render/AssetFields.h"
#include "engine/render/Texture.h"
#include "engine/ui/UIFields.h"

namespace engine {
namespace {

AssetCache<Sprite>& cache() {
    // Constructed at first use, so a load during static initialisation still finds a ready cache.
    static AssetCache<Sprite> c;
    return c;
}

}  // namespace

std::shared_ptr<Sprite> Sprite::Load(std::string_view path) {
    if (auto s = cache().Find(path)) return s;
    auto texture = detail::LoadAnyTexture(std::string(path));
    // A failure is not put in the cache, so the next Load of this path tries again.
    if (!texture) return nullptr;
    auto sprite = Create(texture);
    sprite->name = std::string(path);
    cache().Put(path, sprite);
    return sprite;
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture) {
    // A null texture gives an empty rectangle, and the sprite is still created.
    Rect whole{0, 0, texture ? static_cast<float>(texture->width()) : 0,
               texture ? static_cast<float>(texture->height()) : 0};
    return Create(std::move(texture), whole);
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, Rect r, std::string name) {
    auto s = std::make_shared<Sprite>();
    if (texture) {
        float w = static_cast<float>(texture->width()), h = static_cast<float>(texture->height());
        float x0 = std::clamp(r.x, 0.0f, w), y0 = std::clamp(r.y, 0.0f, h);
        // The far corner is clamped from x0 upward, so a size cannot turn negative. In a texture
        // 64 wide, x 50 with width 30 becomes 50..64, width 14.
        float x1 = std::clamp(r.x + r.width, x0, w), y1 = std::clamp(r.y + r.height, y0, h);
        r = {x0, y0, x1 - x0, y1 - y0};
    }
    s->texture_ = std::move(texture);
    s->rect_ = r;
    s->name = std::move(name);
    return s;
}

Rect Sprite::uv() const {
    // Falls back to the full range where the divisions below would have no texture or a zero size.
    if (!texture_ || texture_->width() <= 0 || texture_->height() <= 0) return {0, 0, 1, 1};
    float w = static_cast<float>(texture_->width()), h = static_cast<float>(texture_->height());
    return {rect_.x / w, rect_.y / h, rect_.width / w, rect_.height / h};
}

// A failed load leaves out null after the error, but JSON of an unexpected form leaves its
// previous value in place.
void FieldCodec<std::shared_ptr<Sprite>>::Read(const nlohmann::json& j, std::shared_ptr<Sprite>& out,
                                               LoadContext& ctx) {
    if (j.is_null()) {
        out = nullptr;
    } else if (j.is_string()) {
        out = Sprite::Load(j.get<std::string>());
        if (!out) ctx.Error("no sprite '" + j.get<std::string>() + "'");
    } else if (j.is_object() && j.contains("texture") && j["texture"].is_string()) {
        std::string path = j["texture"].get<std::string>();
        auto texture = detail::LoadAnyTexture(path);
        if (!texture) {
            ctx.Error("no texture '" + path + "' for a sprite");
            out = nullptr;
            return;
        }
        // The whole texture is the default when "rect" is absent.
        Rect r{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
        if (j.contains("rect")) FieldCodec<Rect>::Read(j["rect"], r, ctx);
        out = Sprite::Create(texture, r, path);
    } else {
        ctx.Error(
            "expected a texture path, {\"texture\": path, \"rect\": [x, y, w, h]} or null for a sprite");
    }
}

void FieldCodec<std::shared_ptr<Sprite>>::Write(const std::shared_ptr<Sprite>& v, nlohmann::json& j) {
    if (!v) {
        j = nullptr;
        return;
    }
    Rect r = v->rect();
    // The object form is written even for a sprite read from a bare path, so reading it back
    // bypasses Load's cache.
    j = {{"texture", v->texture() ? v->texture()->name : v->name}, {"rect", {r.x, r.y, r.width, r.height}}};
}

}  // namespace engine
