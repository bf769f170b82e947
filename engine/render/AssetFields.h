/*
 * Teaches the field system to read, copy and write shared pointers to render assets. Each codec's
 * Read passes its asset type's loader to ReadAsset, which deals with null, text and wrong JSON
 * types in one place; only materials add a case of their own, the inline object. Copy shares the
 * pointer and Write stores the asset's name, so neither duplicates asset contents.
 */
#pragma once
// Lets scene and template data name render assets by path, in a component's declaration:
//   type.Field("materials", &Renderer::sharedMaterials);   // ["Materials/Zombie", {"shader": "Unlit", ...}]
//   type.Field("font", &Text::font);                        // "DejaVuSans-Bold"
// A text is a path (Materials/..., Textures/..., RenderTextures/..., a primitive or Meshes/..., a font name);
// a material may also be written inline as an object. Copies of an entity share the asset.
#include <memory>
#include <string>

#include "engine/core/Fields.h"
#include "engine/render/Font.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture.h"
#include "engine/render/Texture2D.h"

namespace engine {

namespace detail {
// For fields of the base Texture type, where the path alone has to decide between an image and a
// render texture.
std::shared_ptr<Texture> LoadAnyTexture(const std::string& path);

// The three outcomes differ in what they leave in out: null clears it, a text replaces it with
// whatever load returns (null when loading failed, with an error logged in ctx), and any other
// JSON type reports an error and keeps the previous value, such as a component's default.
template <class T, class Load>
void ReadAsset(const nlohmann::json& j, std::shared_ptr<T>& out, LoadContext& ctx, Load load,
               const char* what) {
    if (j.is_null()) {
        out = nullptr;
    } else if (j.is_string()) {
        out = load(j.get<std::string>());
        if (!out) ctx.Error(std::string("no ") + what + " '" + j.get<std::string>() + "'");
    } else {
        ctx.Error(std::string("expected the path of a ") + what + " or null");
    }
}
}  // namespace detail

// Must be visible wherever a material field is registered, since the field system picks the codec
// by the member's exact type.
template <>
struct FieldCodec<std::shared_ptr<Material>> {
    static void Read(const nlohmann::json& j, std::shared_ptr<Material>& out, LoadContext& ctx) {
        if (j.is_object()) {
            // FromJson takes text, so the parsed object is turned back into a string; ctx.source()
            // goes along with it. The result is stored as it comes, without the error report that
            // ReadAsset makes for a null.
            out = Material::FromJson(j.dump(), ctx.source());
            return;
        }
        detail::ReadAsset(
            j, out, ctx, [](const std::string& p) { return Material::Load(p); }, "material");
    }
    static void Copy(const std::shared_ptr<Material>& s, std::shared_ptr<Material>& d, CloneContext&) {
        // Both entities now point to one material, so a property changed through one shows on the
        // other.
        d = s;
    }
    static void Write(const std::shared_ptr<Material>& v, nlohmann::json& j) {
        // Only the name is written, never the properties; no material becomes JSON null, which
        // Read turns back into an empty pointer.
        j = v ? nlohmann::json(v->name) : nlohmann::json(nullptr);
    }
};

// The field may hold either kind of texture, so the loader is LoadAnyTexture instead of one
// class's Load.
template <>
struct FieldCodec<std::shared_ptr<Texture>> {
    static void Read(const nlohmann::json& j, std::shared_ptr<Texture>& out, LoadContext& ctx) {
        detail::ReadAsset(j, out, ctx, detail::LoadAnyTexture, "texture");
    }
    static void Copy(const std::shared_ptr<Texture>& s, std::shared_ptr<Texture>& d, CloneContext&) { d = s; }
    static void Write(const std::shared_ptr<Texture>& v, nlohmann::json& j) {
        j = v ? nlohmann::json(v->name) : nlohmann::json(nullptr);
    }
};

// Narrower than the Texture codec: the path goes straight to Texture2D::Load, with no attempt at a
// render texture.
template <>
struct FieldCodec<std::shared_ptr<Texture2D>> {
    static void Read(const nlohmann::json& j, std::shared_ptr<Texture2D>& out, LoadContext& ctx) {
        detail::ReadAsset(
            j, out, ctx, [](const std::string& p) { return Texture2D::Load(p); }, "texture");
    }
    static void Copy(const std::shared_ptr<Texture2D>& s, std::shared_ptr<Texture2D>& d, CloneContext&) {
        d = s;
    }
    static void Write(const std::shared_ptr<Texture2D>& v, nlohmann::json& j) {
        j = v ? nlohmann::json(v->name) : nlohmann::json(nullptr);
    }
};

// Goes straight to RenderTexture::Load, so an image path is not tried as a Texture2D here.
template <>
struct FieldCodec<std::shared_ptr<RenderTexture>> {
    static void Read(const nlohmann::json& j, std::shared_ptr<RenderTexture>& out, LoadContext& ctx) {
        detail::ReadAsset(
            j, out, ctx, [](const std::string& p) { return RenderTexture::Load(p); }, "render texture");
    }
    static void Copy(const std::shared_ptr<RenderTexture>& s, std::shared_ptr<RenderTexture>& d,
                     CloneContext&) {
        d = s;
    }
    static void Write(const std::shared_ptr<RenderTexture>& v, nlohmann::json& j) {
        j = v ? nlohmann::json(v->name) : nlohmann::json(nullptr);
    }
};

// The lambda wraps Mesh::Load so that ReadAsset can call it with just the path.
template <>
struct FieldCodec<std::shared_ptr<Mesh>> {
    static void Read(const nlohmann::json& j, std::shared_ptr<Mesh>& out, LoadContext& ctx) {
        detail::ReadAsset(
            j, out, ctx, [](const std::string& p) { return Mesh::Load(p); }, "mesh");
    }
    static void Copy(const std::shared_ptr<Mesh>& s, std::shared_ptr<Mesh>& d, CloneContext&) { d = s; }
    static void Write(const std::shared_ptr<Mesh>& v, nlohmann::json& j) {
        j = v ? nlohmann::json(v->name) : nlohmann::json(nullptr);
    }
};

// Font::Load shares fonts by name, so fields naming the same font get the same object. The text
// may carry a face number, as in "Name#2", and "Default" or an empty text gives the default font.
template <>
struct FieldCodec<std::shared_ptr<Font>> {
    static void Read(const nlohmann::json& j, std::shared_ptr<Font>& out, LoadContext& ctx) {
        detail::ReadAsset(
            j, out, ctx, [](const std::string& p) { return Font::Load(p); }, "font");
    }
    static void Copy(const std::shared_ptr<Font>& s, std::shared_ptr<Font>& d, CloneContext&) { d = s; }
    static void Write(const std::shared_ptr<Font>& v, nlohmann::json& j) {
        j = v ? nlohmann::json(v->name()) : nlohmann::json(nullptr);
    }
};

}  // namespace engine
