#pragma once
// A shader with named properties ("_Color", "_Amount", "_DissolveTex", "_Texture_ST" ...) and keywords
// ("ENABLE_DISSOLVE"). Materials are shared by default: a renderer's material() hands out the renderer's own
// copy.
//
// Built-in shaders: "Lit" (directional light + ambient), "Unlit", "Sprite" (unlit, alpha-blended, for UI and
// billboards) and "Text". Every one honours ENABLE_DISSOLVE with "_DissolveTex", "_Amount" (0 whole, 1 gone),
// "_EdgeColor" and "_EdgeWidth", and a main texture "_MainTex" (or "_Texture") with its scale and offset
// "<name>_ST" = (scale x, scale y, offset x, offset y).
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Texture;

class Material {
public:
    explicit Material(std::string_view shader = "Lit");
    Material(const Material& other);
    Material& operator=(const Material& other);

    // "Materials/Zombie" names assets/Materials/Zombie.json; cached (shared). Null with an error line on
    // failure.
    static std::shared_ptr<Material> Load(std::string_view path);
    // Reads a material from its JSON text; errors are logged with source and the readable parts kept.
    static std::shared_ptr<Material> FromJson(std::string_view json, std::string_view source);
    static bool IsKnownShader(std::string_view shader);

    std::string name;
    const std::string& shader() const { return shader_; }
    void SetShader(std::string_view shader);  // unknown names fall back to "Lit" with an error line

    void SetColor(std::string_view property, Color c);
    Color GetColor(std::string_view property) const;  // white when absent
    void SetVector(std::string_view property, Vector4 v);
    Vector4 GetVector(std::string_view property) const;  // zero when absent
    void SetFloat(std::string_view property, float v);
    float GetFloat(std::string_view property) const;  // 0 when absent
    void SetTexture(std::string_view property, std::shared_ptr<Texture> t);
    std::shared_ptr<Texture> GetTexture(std::string_view property) const;
    // Scale and offset live in "<property>_ST", as the shaders read them.
    void SetTextureScale(std::string_view property, Vector2 scale);
    void SetTextureOffset(std::string_view property, Vector2 offset);
    Vector2 GetTextureScale(std::string_view property) const;  // (1, 1) when absent
    Vector2 GetTextureOffset(std::string_view property) const;
    bool HasProperty(std::string_view property) const;

    // "_Color" and "_MainTex".
    Color color() const { return GetColor("_Color"); }
    void SetColor(Color c) { SetColor("_Color", c); }
    std::shared_ptr<Texture> mainTexture() const;  // "_MainTex", else "_Texture"
    void SetMainTexture(std::shared_ptr<Texture> t) { SetTexture("_MainTex", std::move(t)); }

    void EnableKeyword(std::string_view keyword);
    void DisableKeyword(std::string_view keyword);
    bool IsKeywordEnabled(std::string_view keyword) const;
    const std::vector<std::string>& keywords() const { return keywords_; }

    // 2000 opaque geometry; from 2500 on the material is transparent: blended, drawn back to front.
    int renderQueue = 2000;
    bool transparent() const { return renderQueue >= 2500; }
    bool doubleSided = false;

    // Changes with every edit (and differs between copies).
    uint64_t version() const { return version_; }
    // An unchanging copy of the current state, reused until the material changes; per-frame submissions keep
    // one so that later edits in the same frame do not reach stamps already submitted.
    std::shared_ptr<const Material> Snapshot() const;

    struct Property {
        std::string name;
        enum class Kind { Float, Vector, Texture } kind = Kind::Float;
        float number = 0;
        Vector4 vector{0, 0, 0, 0};
        std::shared_ptr<Texture> texture;
    };
    const std::vector<Property>& properties() const { return properties_; }
    const Property* Find(std::string_view property) const;

private:
    Property& Slot(std::string_view property, Property::Kind kind);
    void Touch();

    std::string shader_;
    std::vector<Property> properties_;
    std::vector<std::string> keywords_;
    uint64_t version_;
    mutable std::shared_ptr<const Material> snapshot_;
};

}  // namespace engine
