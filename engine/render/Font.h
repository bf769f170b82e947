#pragma once
// A TrueType font (SDL2_ttf) with fallbacks for glyphs it lacks. Measuring works without a display, so layout
// is the same in headless runs; glyph images are only made when something draws.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Font {
public:
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // By name: "DejaVuSans", "DejaVuSans-Bold", "NotoSans-Regular" ... (Debian's fonts folder), "Fonts/X"
    // (assets/Fonts/X.ttf) or a file path. Cached. Null with an error line when no such font can be opened.
    static std::shared_ptr<Font> Load(std::string_view name);
    // DejaVu Sans, falling back to Noto Sans, then to the script fonts of LastResort.
    static std::shared_ptr<Font> Default();
    // A script font of Debian's Noto family that has the character, opened on first need; null when none has.
    static const Font* LastResort(char32_t codepoint);

    const std::string& name() const { return name_; }
    const std::string& file() const { return file_; }

    // Tried in order for characters this font has no glyph for (then the default chain).
    std::vector<std::shared_ptr<Font>> fallbackFonts;

    bool HasGlyph(char32_t codepoint) const;
    // Metrics in pixels at a pixel size.
    float LineHeight(float size) const;  // distance between baselines
    float Ascent(float size) const;      // baseline below the line top
    float Advance(char32_t codepoint, float size) const;
    float Kerning(char32_t left, char32_t right, float size) const;

    // Engine internals: the SDL2_ttf handle at an integer pixel size (and outline), opened on demand.
    void* Handle(int pixelSize, int outline = 0) const;
    uint32_t id() const { return id_; }

private:
    Font(std::string name, std::string file);
    struct Sizes;
    std::string name_, file_;
    uint32_t id_;
    std::unique_ptr<Sizes> sizes_;
};

}  // namespace engine
