/*
 * Keeps a shader name, a flat list of named properties and a sorted keyword list, and fills them
 * from JSON files. Edits to any of the three pass through Touch, which takes a new version and
 * drops the cached snapshot, so holders of an older state can tell it is out of date. Load looks
 * in the cache first, then resolves and reads the file and hands its text to FromJson, which
 * builds the material with the same setters that other code uses.
 */
#include "engine/render/Material.h"

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>

#include "engine/core/FileSystem.h"
#include "engine/core/Log.h"
#include "engine/render/AssetCache.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"

namespace engine {

namespace detail {
std::shared_ptr<Texture> LoadAnyTexture(const std::string& path);
}

namespace {

AssetCache<Material>& cache() {
    // A local static is built on first use, so the cache does not depend on the order in which
    // globals are initialized.
    static AssetCache<Material> c;
    return c;
}

constexpr std::array<std::string_view, 4> kShaders = {"Lit", "Unlit", "Sprite", "Text"};

// Names the level data may use for the same shaders.
std::string_view CanonicalShader(std::string_view s) {
    if (s == "Standard" || s == "Diffuse" || s == "Dissolve" || s == "Legacy Shaders/Diffuse") return "Lit";
    if (s == "Unlit/Color" || s == "Unlit/Texture" || s == "Unlit/Transparent") return "Unlit";
    if (s == "UI" || s == "UI/Default" || s == "Sprites/Default") return "Sprite";
    if (s == "TextMeshPro/Distance Field" || s == "GUI/Text Shader") return "Text";
    // Unknown names pass through unchanged, and the search in kShaders then rejects them.
    return s;
}

// Writes out only on success. A false return is not an error in itself: the caller goes on to try
// a string as a texture path.
bool ReadVector(const nlohmann::json& j, Vector4& out) {
    if (j.is_string()) {
        // "#rrggbb" or "#rrggbbaa"
        std::string s = j.get<std::string>();
        if (s.size() != 7 && s.size() != 9) return false;
        if (s[0] != '#') return false;
        // Alpha starts at full, so "#ff8000" gives about (1, 0.5, 0, 1).
        unsigned v[4] = {0, 0, 0, 255};
        // One round for each pair of digits: 7 characters run i from 0 to 2, 9 characters from 0
        // to 3.
        for (size_t i = 0; i * 2 + 1 < s.size(); ++i) {
            try {
                // stoul throws on a pair it cannot read as a number, which becomes a plain false
                // here.
                v[i] = static_cast<unsigned>(std::stoul(s.substr(1 + i * 2, 2), nullptr, 16));
            } catch (...) {
                return false;
            }
        }
        out = {v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f};
        return true;
    }
    if (!j.is_array() || j.size() < 3 || j.size() > 4) return false;
    // Three numbers leave w at 1, so a colour given without alpha is opaque.
    Vector4 v{0, 0, 0, 1};
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) return false;
        v[static_cast<int>(i)] = j[i].get<float>();
    }
    out = v;
    return true;
}

}  // namespace

Material::Material(std::string_view shader) : version_(NextAssetVersion()) {
    SetShader(shader);
}

// The snapshot is not carried over and the version is fresh, so the copy counts as a separate
// asset. Textures are shared with the original, since only their pointers are copied.
Material::Material(const Material& o)
    : name(o.name),
      renderQueue(o.renderQueue),
      doubleSided(o.doubleSided),
      shader_(o.shader_),
      properties_(o.properties_),
      keywords_(o.keywords_),
      version_(NextAssetVersion()) {}

Material& Material::operator=(const Material& o) {
    // Self-assignment changes nothing, so the version and snapshot are kept.
    if (this == &o) return *this;
    name = o.name;
    renderQueue = o.renderQueue;
    doubleSided = o.doubleSided;
    shader_ = o.shader_;
    properties_ = o.properties_;
    keywords_ = o.keywords_;
    Touch();
    return *this;
}

bool Material::IsKnownShader(std::string_view shader) {
    auto c = CanonicalShader(shader);
    return std::find(kShaders.begin(), kShaders.end(), c) != kShaders.end();
}

// Stores the canonical name and not the alias: "UI/Default" is kept as "Sprite". Code comparing
// shader() therefore needs to know only the names in kShaders.
void Material::SetShader(std::string_view shader) {
    std::string_view c = CanonicalShader(shader);
    if (!IsKnownShader(c)) {
        Log::Error("Material " + name + ": unknown shader '" + std::string(shader) + "', using Lit");
        c = "Lit";
    }
    shader_ = std::string(c);
    Touch();
}

void Material::Touch() {
    version_ = NextAssetVersion();
    // Releases only this material's reference. Submissions that hold the old snapshot keep it
    // alive and unchanged.
    snapshot_.reset();
}

// The pointer leads into the property list, so adding a property may invalidate it.
const Material::Property* Material::Find(std::string_view property) const {
    for (auto& p : properties_)
        if (p.name == property) return &p;
    return nullptr;
}

// Finds or adds the property and returns it for the caller to fill in. Touching before the value
// is written works because the next snapshot is built only on demand. Use the reference at once: a
// later addition may move the list.
Material::Property& Material::Slot(std::string_view property, Property::Kind kind) {
    Touch();
    for (auto& p : properties_)
        if (p.name == property) {
            // A property can change kind. The value of the former kind stays behind, but the typed
            // getters compare kind first and give their default on a mismatch.
            p.kind = kind;
            return p;
        }
    properties_.push_back({std::string(property), kind, 0, {0, 0, 0, 0}, nullptr});
    return properties_.back();
}

void Material::SetColor(std::string_view property, Color c) {
    Slot(property, Property::Kind::Vector).vector = {c.r, c.g, c.b, c.a};
}

Color Material::GetColor(std::string_view property) const {
    const Property* p = Find(property);
    if (!p || p->kind != Property::Kind::Vector) return Color::White();
    return {p->vector.x, p->vector.y, p->vector.z, p->vector.w};
}

void Material::SetVector(std::string_view property, Vector4 v) {
    Slot(property, Property::Kind::Vector).vector = v;
}

Vector4 Material::GetVector(std::string_view property) const {
    const Property* p = Find(property);
    return p && p->kind == Property::Kind::Vector ? p->vector : Vector4{0, 0, 0, 0};
}

void Material::SetFloat(std::string_view property, float v) {
    Slot(property, Property::Kind::Float).number = v;
}

float Material::GetFloat(std::string_view property) const {
    const Property* p = Find(property);
    return p && p->kind == Property::Kind::Float ? p->number : 0.0f;
}

void Material::SetTexture(std::string_view property, std::shared_ptr<Texture> t) {
    Slot(property, Property::Kind::Texture).texture = std::move(t);
}

std::shared_ptr<Texture> Material::GetTexture(std::string_view property) const {
    const Property* p = Find(property);
    return p && p->kind == Property::Kind::Texture ? p->texture : nullptr;
}

std::shared_ptr<Texture> Material::mainTexture() const {
    // A "_MainTex" that is present but holds null also falls through to "_Texture".
    if (auto t = GetTexture("_MainTex")) return t;
    return GetTexture("_Texture");
}

void Material::SetTextureScale(std::string_view property, Vector2 scale) {
    std::string st = std::string(property) + "_ST";
    // Start from the stored pair so the offset survives, or from scale 1 and offset 0. Setting
    // scale (2, 3) on a fresh property stores (2, 3, 0, 0).
    Vector4 v = HasProperty(st) ? GetVector(st) : Vector4{1, 1, 0, 0};
    SetVector(st, {scale.x, scale.y, v.z, v.w});
}

void Material::SetTextureOffset(std::string_view property, Vector2 offset) {
    std::string st = std::string(property) + "_ST";
    // GetVector's zero for a missing entry would set the scale to 0 when only an offset is given,
    // hence the explicit default.
    Vector4 v = HasProperty(st) ? GetVector(st) : Vector4{1, 1, 0, 0};
    SetVector(st, {v.x, v.y, offset.x, offset.y});
}

Vector2 Material::GetTextureScale(std::string_view property) const {
    std::string st = std::string(property) + "_ST";
    if (!HasProperty(st)) return {1, 1};
    Vector4 v = GetVector(st);
    return {v.x, v.y};
}

Vector2 Material::GetTextureOffset(std::string_view property) const {
    // Needs no check for absence: the zero vector already means no offset.
    Vector4 v = GetVector(std::string(property) + "_ST");
    return {v.z, v.w};
}

bool Material::HasProperty(std::string_view property) const {
    return Find(property) != nullptr;
}

void Material::EnableKeyword(std::string_view keyword) {
    // Already enabled means no new version, so the current snapshot remains in use.
    if (IsKeywordEnabled(keyword)) return;
    keywords_.emplace_back(keyword);
    // Sorted, so the same set of keywords gives the same list whatever order they were enabled in.
    std::sort(keywords_.begin(), keywords_.end());
    Touch();
}

void Material::DisableKeyword(std::string_view keyword) {
    auto it = std::find(keywords_.begin(), keywords_.end(), keyword);
    if (it == keywords_.end()) return;
    keywords_.erase(it);
    Touch();
}

bool Material::IsKeywordEnabled(std::string_view keyword) const {
    return std::find(keywords_.begin(), keywords_.end(), keyword) != keywords_.end();
}

// Builds the copy on first demand and hands out that same one until Touch drops it. The copy
// carries its own version, which stays the same for as long as it is reused.
std::shared_ptr<const Material> Material::Snapshot() const {
    if (!snapshot_) snapshot_ = std::make_shared<const Material>(*this);
    return snapshot_;
}

std::shared_ptr<Material> Material::FromJson(std::string_view text, std::string_view source) {
    std::string where = "Material " + std::string(source);
    // With exceptions turned off, broken text parses to a discarded value, which fails the object
    // check below.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object()) {
        Log::Error(where + ": not a JSON object");
        return nullptr;
    }
    auto m = std::make_shared<Material>("Lit");
    m->name = std::string(source);
    if (auto it = j.find("shader"); it != j.end()) {
        if (it->is_string())
            m->SetShader(it->get<std::string>());
        else
            Log::Error(where + ": \"shader\" must be a text");
    }
    // Sprites and text are see-through by nature.
    if (m->shader() == "Sprite" || m->shader() == "Text") m->renderQueue = 3000;
    // Later keys win: an explicit queue replaces the shader's default, and "transparent" replaces
    // both. A queue of 2600 together with "transparent": true ends at 3000.
    if (auto it = j.find("renderQueue"); it != j.end() && it->is_number_integer())
        m->renderQueue = it->get<int>();
    if (auto it = j.find("transparent"); it != j.end() && it->is_boolean())
        m->renderQueue = it->get<bool>() ? 3000 : 2000;
    if (auto it = j.find("doubleSided"); it != j.end() && it->is_boolean()) m->doubleSided = it->get<bool>();

    // The JSON type picks the kind of property. Strings are tried as hex colours first, so
    // "#ff0000" is never looked up as a texture. An unreadable value is logged and that property
    // left as it was.
    auto readProperty = [&](const std::string& key, const nlohmann::json& v) {
        Vector4 vec;
        if (v.is_number()) {
            m->SetFloat(key, v.get<float>());
        } else if (ReadVector(v, vec)) {
            m->SetVector(key, vec);
        } else if (v.is_string()) {
            auto t = detail::LoadAnyTexture(v.get<std::string>());
            if (t)
                m->SetTexture(key, t);
            else
                Log::Error(where + ": property " + key + " names no texture '" + v.get<std::string>() + "'");
        } else {
            Log::Error(where + ": property " + key + " must be a number, colour, vector or texture path");
        }
    };
    if (auto it = j.find("color"); it != j.end()) readProperty("_Color", *it);
    if (auto it = j.find("mainTexture"); it != j.end()) readProperty("_MainTex", *it);
    // Read after the two shorthands, so a readable "_Color" in here replaces "color".
    if (auto it = j.find("properties"); it != j.end()) {
        if (it->is_object())
            for (auto& [key, v] : it->items()) readProperty(key, v);
        else
            Log::Error(where + ": \"properties\" must be an object");
    }
    if (auto it = j.find("keywords"); it != j.end()) {
        if (it->is_array()) {
            for (auto& k : *it)
                if (k.is_string())
                    m->EnableKeyword(k.get<std::string>());
                else
                    Log::Error(where + ": keywords must be texts");
        } else {
            Log::Error(where + ": \"keywords\" must be an array");
        }
    }
    return m;
}

// Callers asking for the same path share one material, so an edit through one reaches the others.
// Failures return before the cache is filled, and the next call tries the file again.
std::shared_ptr<Material> Material::Load(std::string_view path) {
    if (auto m = cache().Find(path)) return m;
    std::string file = ResolveAssetFile(path, {".json"});
    if (file.empty()) {
        Log::Error("Material " + std::string(path) + ": no such file");
        return nullptr;
    }
    auto text = FileSystem::ReadText(file);
    if (!text) {
        Log::Error("Material " + std::string(path) + ": cannot read " + file);
        return nullptr;
    }
    auto m = FromJson(*text, path);
    if (!m) return nullptr;
    m->name = std::string(path);
    cache().Put(path, m);
    return m;
}

}  // namespace engine
