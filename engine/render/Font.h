#pragma once
// A TrueType or OpenType font (SDL2_ttf), one face of a file or of a collection (.ttc), read from a file or
// from bytes in memory (a font bundle's), with fallbacks for glyphs it lacks. Measuring works without a
// display, so layout is the same in headless runs; glyph images are only made when something draws.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Material;

class Font {
public:
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // By name: "DejaVuSans", "DejaVuSans-Bold", "NotoSans-Regular" ... (Debian's fonts folders), "Fonts/X"
    // (assets/Fonts/X.ttf) or a file path; "#N" after the name picks face N of a collection
    // ("NotoSansCJK-Regular#2" is Noto Sans CJK SC). Cached. Null with an error line when no such font can be
    // opened.
    static std::shared_ptr<Font> Load(std::string_view name);
    // Face faceIndex of a font file held in memory; not cached by name. Null with a reason in *error when the
    // bytes are not a font or the face does not exist.
    static std::shared_ptr<Font> FromMemory(std::string name, std::vector<uint8_t> bytes, int faceIndex,
                                            std::string* error = nullptr);
    // DejaVu Sans, falling back to Noto Sans, then to the script fonts of LastResort.
    static std::shared_ptr<Font> Default();
    // A script font of Debian's Noto family that has the character, opened on first need; null when none has.
    static const Font* LastResort(char32_t codepoint);

    const std::string& name() const { return name_; }
    const std::string& file() const { return file_; }  // empty for a font in memory
    int faceIndex() const { return faceIndex_; }
    std::string familyName() const;  // as the face names itself ("Noto Sans CJK JP")

    // Tried in order, each with its own fallbacks, for characters this font has no glyph for (then the
    // default chain).
    std::vector<std::shared_ptr<Font>> fallbackFonts;
    // The material texts in this font use by default (a bundle font's own material); null for plain text.
    std::shared_ptr<Material> material;

    bool HasGlyph(char32_t codepoint) const;
    // Metrics in pixels at a pixel size.
    float LineHeight(float size) const;  // distance between baselines
    float Ascent(float size) const;      // baseline below the line top
    float Advance(char32_t codepoint, float size) const;
    float Kerning(char32_t left, char32_t right, float size) const;

    // The SDL2_ttf handle at an integer pixel size and outline (pixels), opened on demand; for the glyph
    // atlas.
    void* Handle(int pixelSize, int outline = 0) const;
    uint32_t id() const { return id_; }

private:
    Font(std::string name, std::string file, int faceIndex, std::vector<uint8_t> bytes);
    struct Sizes;
    std::string name_, file_;
    int faceIndex_ = 0;
    std::vector<uint8_t> bytes_;  // the whole font file when read from memory
    uint32_t id_;
    std::unique_ptr<Sizes> sizes_;
};

}  // namespace engine
