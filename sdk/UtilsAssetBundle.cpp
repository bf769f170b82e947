/*
 * Opens a bundle's bytes and hands out the fonts, materials and raw bytes inside. Loading from a
 * file ends in the in-memory path, where ReadDirectory checks every entry before an object exists,
 * so later code uses offsets and sizes without testing them again. Fonts and materials are cached
 * by lowered name, and the cache is asked before Find. The entry list outlives Unload, so Contains
 * and GetAllAssetNames still answer afterwards.
 */
#include "sdk/UtilsAssetBundle.h"

#include "engine/core/FileSystem.h"
#include "engine/render/Font.h"
#include "engine/render/Material.h"
#include "sdk/Logger.h"

namespace Nubrisk::Utils {
namespace {

constexpr std::string_view TAG = "[AssetBundle]";

}  // namespace

AssetBundle::AssetBundle(std::vector<uint8_t> bytes, std::string name,
                         std::vector<BundleFormat::Entry> entries)
    : bytes_(std::move(bytes)), name_(std::move(name)), entries_(std::move(entries)) {}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromFile(const std::string& path, std::string* error) {
    std::string why;
    auto bytes = engine::FileSystem::ReadAll(path, &why);
    if (!bytes) {
        if (error) *error = "Bundle " + path + " cannot be read: " + why;
        return nullptr;
    }
    return LoadFromMemory(std::move(*bytes), path, error);
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromMemory(std::vector<uint8_t> bytes, std::string name,
                                                         std::string* error) {
    std::string why;
    // A directory with no assets is refused as an error, so an empty list here can only mean
    // failure and needs no separate flag.
    auto entries = BundleFormat::ReadDirectory(bytes, &why);
    if (entries.empty()) {
        if (error) *error = "Bundle " + name + " " + why;
        return nullptr;
    }
    // The constructor is private, which rules out std::make_shared. Entries hold offsets, not
    // pointers, so moving the bytes leaves them valid.
    return std::shared_ptr<AssetBundle>(
        new AssetBundle(std::move(bytes), std::move(name), std::move(entries)));
}

bool AssetBundle::Contains(std::string_view assetName) const {
    std::string key = BundleFormat::LowerName(assetName);
    for (const auto& e : entries_)
        if (e.name == key) return true;
    return false;
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
    std::vector<std::string> names;
    for (const auto& e : entries_) names.push_back(e.name);
    return names;
}

const BundleFormat::Entry* AssetBundle::Find(std::string_view assetName, BundleFormat::AssetKind kind) {
    std::string key = BundleFormat::LowerName(assetName);
    std::string where = "Bundle " + name_ + ": ";
    // Tested before the search because the entries remain after Unload while the bytes they
    // describe are gone.
    if (unloaded()) {
        Logger::Error(where + "unloaded; \"" + key + "\" cannot be taken from it any more", TAG);
        return nullptr;
    }
    for (const auto& e : entries_) {
        if (e.name != key) continue;
        // Names are unique in a bundle, so the first match settles the result and a wrong kind
        // ends the search.
        if (e.kind == kind) return &e;
        Logger::Error(where + "\"" + key + "\" is a " + BundleFormat::KindName(e.kind) + ", not a " +
                          BundleFormat::KindName(kind),
                      TAG);
        return nullptr;
    }
    Logger::Error(where + "no " + BundleFormat::KindName(kind) + " named \"" + key + "\"", TAG);
    return nullptr;
}

std::shared_ptr<engine::Font> AssetBundle::LoadFont(std::string_view assetName) {
    std::string key = BundleFormat::LowerName(assetName);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    const BundleFormat::Entry* e = Find(key, BundleFormat::AssetKind::Font);
    if (!e) return nullptr;
    std::vector<uint8_t> file(bytes_.begin() + e->offset, bytes_.begin() + e->offset + e->size);
    std::string why;
    auto font = engine::Font::FromMemory(key, std::move(file), e->faceIndex, &why);
    if (!font) {
        Logger::Error("Bundle " + name_ + ": " + why, TAG);
        return nullptr;
    }
    std::string ownMaterial = key + " material";
    // Contains is asked first because LoadMaterial logs an error for a missing name, and a font
    // without its own material is normal. "NotoSansCJKjp" looks for "notosanscjkjp material".
    if (Contains(ownMaterial)) font->material = LoadMaterial(ownMaterial);
    // Stored only on success, so a font that failed is tried, and logged, again at the next call.
    fonts_[key] = font;
    return font;
}

std::shared_ptr<engine::Material> AssetBundle::LoadMaterial(std::string_view assetName) {
    std::string key = BundleFormat::LowerName(assetName);
    if (auto it = materials_.find(key); it != materials_.end()) return it->second;
    const BundleFormat::Entry* e = Find(key, BundleFormat::AssetKind::Material);
    if (!e) return nullptr;
    // A view into the bundle's own bytes, not a copy; it is valid only until Unload.
    std::string_view json(reinterpret_cast<const char*>(bytes_.data()) + e->offset, e->size);
    // The material reader logs what it cannot read and keeps the rest.
    auto material = engine::Material::FromJson(json, name_ + ":" + key);
    if (!material) {
        Logger::Error("Bundle " + name_ + ": \"" + key + "\" is not a material", TAG);
        return nullptr;
    }
    material->name = key;
    materials_[key] = material;
    return material;
}

std::optional<std::vector<uint8_t>> AssetBundle::LoadBytes(std::string_view assetName) {
    const BundleFormat::Entry* e = Find(assetName, BundleFormat::AssetKind::Bytes);
    if (!e) return std::nullopt;
    return std::vector<uint8_t>(bytes_.begin() + e->offset, bytes_.begin() + e->offset + e->size);
}

void AssetBundle::Unload() {
    // clear() alone keeps the capacity, so shrink_to_fit asks for the memory back. Clearing the
    // maps drops only the bundle's share of each font and material.
    bytes_.clear();
    bytes_.shrink_to_fit();
    fonts_.clear();
    materials_.clear();
}

}  // namespace Nubrisk::Utils
