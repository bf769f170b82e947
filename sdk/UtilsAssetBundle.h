#pragma once
// A loaded asset bundle (format in sdk/UtilsBundleFormat.h): named fonts, materials and plain bytes read on
// demand from the bundle's bytes. Names are looked up with ASCII letters in lower case, so "NotoSansCJKjp"
// finds "notosanscjkjp".
//
// A font's own material is the bundle's material named after the font followed by " material"; a font
// taken twice is the same font, so fallbacks set on it stay. Unload forgets the bundle's bytes; the fonts
// and materials already taken keep working (each holds what it needs).
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/UtilsBundleFormat.h"

namespace engine {
class Font;
class Material;
}  // namespace engine

namespace Nubrisk::Utils {

class AssetBundle {
public:
    // Null with the reason in *error when the file is missing or is not a sound bundle.
    static std::shared_ptr<AssetBundle> LoadFromFile(const std::string& path, std::string* error);
    static std::shared_ptr<AssetBundle> LoadFromMemory(std::vector<uint8_t> bytes, std::string name,
                                                       std::string* error);

    const std::string& name() const { return name_; }
    bool Contains(std::string_view assetName) const;
    std::vector<std::string> GetAllAssetNames() const;

    // Null with an error line (tag "[AssetBundle]") when the bundle has no such asset, it is of another
    // kind, its bytes are not readable as one, or the bundle was unloaded.
    std::shared_ptr<engine::Font> LoadFont(std::string_view assetName);
    std::shared_ptr<engine::Material> LoadMaterial(std::string_view assetName);
    std::optional<std::vector<uint8_t>> LoadBytes(std::string_view assetName);

    void Unload();
    bool unloaded() const { return bytes_.empty(); }

private:
    AssetBundle(std::vector<uint8_t> bytes, std::string name, std::vector<BundleFormat::Entry> entries);
    const BundleFormat::Entry* Find(std::string_view assetName, BundleFormat::AssetKind kind);

    std::vector<uint8_t> bytes_;
    std::string name_;
    std::vector<BundleFormat::Entry> entries_;
    std::map<std::string, std::shared_ptr<engine::Font>, std::less<>> fonts_;
    std::map<std::string, std::shared_ptr<engine::Material>, std::less<>> materials_;
};

}  // namespace Nubrisk::Utils
