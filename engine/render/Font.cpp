/*
 * Opens font faces through SDL2_ttf and answers questions about their coverage and spacing. Load
 * turns a name into a file and face and shares the font by name, while FromMemory builds an
 * unshared font from bytes. Measurements go through Handle, which opens one face per pixel size
 * and outline on first use and keeps it until the font is destroyed. Default and LastResort supply
 * fonts to fall back on. The caches have no locking, so calls must not overlap between threads.
 */
#include "engine/render/Font.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <map>
#include <unordered_map>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

const char* const kFontFolders[] = {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/truetype/noto",
                                    "/usr/share/fonts/truetype", "/usr/share/fonts/opentype/noto"};

bool InitTtf() {
    // Runs once: a failed start is logged a single time and not tried again.
    static bool ok = [] {
        if (TTF_WasInit() || TTF_Init() == 0) return true;
        Log::Error(std::string("Fonts: SDL2_ttf did not start: ") + TTF_GetError());
        return false;
    }();
    return ok;
}

constexpr const char* kExtensions[] = {".ttf", ".otf", ".ttc", ".otc"};

// Tries an absolute path as given, then the data folder, then the system folders, so a font
// shipped with the game wins over an installed one. The data folder is also tried with the bare
// name, for names that include their extension; the system folders only with an extension added.
// Empty when nothing matches.
std::string FindFontFile(std::string_view name) {
    // Passing an error code keeps an unreadable folder from throwing; it just counts as not found.
    std::error_code ec;
    fs::path given{std::string(name)};
    if (given.is_absolute() && fs::is_regular_file(given, ec)) return given.string();
    for (const char* ext : {"", ".ttf", ".otf", ".ttc", ".otc"}) {
        fs::path p = fs::path(Application::dataPath()) / (std::string(name) + ext);
        if (fs::is_regular_file(p, ec)) return p.string();
    }
    for (const char* folder : kFontFolders)
        for (const char* ext : kExtensions) {
            fs::path p = fs::path(folder) / (std::string(name) + ext);
            if (fs::is_regular_file(p, ec)) return p.string();
        }
    return {};
}

// std::less<> allows a lookup by string_view without building a string.
std::map<std::string, std::shared_ptr<Font>, std::less<>>& cache() {
    static std::map<std::string, std::shared_ptr<Font>, std::less<>> c;
    return c;
}

uint32_t NextFontId() {
    static uint32_t id = 0;
    // The first id is 1.
    return ++id;
}

// "Name#2" is face 2 of Name; a name without a valid "#N" is face 0.
std::pair<std::string_view, int> SplitFace(std::string_view name) {
    size_t hash = name.find_last_of('#');
    // Allows one to three digits after the '#': "Name#12" is face 12 of Name, while "Name#1234"
    // and "Name#" are taken whole as face 0.
    if (hash == std::string_view::npos || hash + 1 >= name.size() || name.size() - hash > 4) return {name, 0};
    int face = 0;
    for (char c : name.substr(hash + 1)) {
        if (c < '0' || c > '9') return {name, 0};
        face = face * 10 + (c - '0');
    }
    return {name.substr(0, hash), face};
}

}  // namespace

struct Font::Sizes {
    // A null entry records a face that failed to open, hence the check in the destructor.
    std::map<std::pair<int, int>, TTF_Font*> handles;  // (pixel size, outline)
    std::unordered_map<char32_t, bool> provided;
    std::unordered_map<uint64_t, float> advances;  // (size << 32 | codepoint)
    ~Sizes() {
        for (auto& [key, f] : handles)
            if (f) TTF_CloseFont(f);
    }
};

Font::Font(std::string name, std::string file, int faceIndex, std::vector<uint8_t> bytes)
    : name_(std::move(name)),
      file_(std::move(file)),
      faceIndex_(faceIndex),
      bytes_(std::move(bytes)),
      id_(NextFontId()),
      sizes_(std::make_unique<Sizes>()) {}

// Defined here because destroying sizes_ needs the complete Sizes type.
Font::~Font() = default;

// Only successes enter the cache, so a missing font is searched for and logged again on each
// request. The cache holds a shared pointer, which keeps a loaded font open after its users let
// go.
std::shared_ptr<Font> Font::Load(std::string_view name) {
    if (name.empty() || name == "Default") return Default();
    auto& c = cache();
    if (auto it = c.find(name); it != c.end()) return it->second;
    if (!InitTtf()) return nullptr;
    auto [fileName, face] = SplitFace(name);
    std::string file = FindFontFile(fileName);
    if (file.empty()) {
        Log::Error("Font " + std::string(name) + ": no such font file");
        return nullptr;
    }
    auto font = std::shared_ptr<Font>(new Font(std::string(name), file, face, {}));
    // Opening one size proves that the file is a font and has this face; the handle stays for the
    // coverage checks, which use the same size.
    if (!font->Handle(16)) {
        Log::Error("Font " + std::string(name) + ": face " + std::to_string(face) + " of " + file +
                   " cannot be opened: " + TTF_GetError());
        return nullptr;
    }
    c.emplace(std::string(name), font);
    return font;
}

// Each call makes a new font, outside the cache that Load uses. On failure it returns null and,
// when error is given, puts the reason there.
std::shared_ptr<Font> Font::FromMemory(std::string name, std::vector<uint8_t> bytes, int faceIndex,
                                       std::string* error) {
    auto fail = [&](std::string why) -> std::shared_ptr<Font> {
        if (error) *error = "font " + name + ": " + why;
        return nullptr;
    };
    if (!InitTtf()) return fail("SDL2_ttf did not start");
    if (faceIndex < 0) return fail("face " + std::to_string(faceIndex) + " does not exist");
    // The upper limit is there because Handle passes the size to SDL as an int.
    if (bytes.size() < 12 || bytes.size() > static_cast<size_t>(INT32_MAX)) return fail("not a font file");
    // The name is copied, not moved, since fail still reads it if the face does not open.
    auto font = std::shared_ptr<Font>(new Font(name, {}, faceIndex, std::move(bytes)));
    if (!font->Handle(16))
        return fail(std::string("not a font with face ") + std::to_string(faceIndex) + ": " + TTF_GetError());
    return font;
}

std::string Font::familyName() const {
    auto* f = static_cast<TTF_Font*>(Handle(16));
    const char* family = f ? TTF_FontFaceFamilyName(f) : nullptr;
    return family ? family : "";
}

std::shared_ptr<Font> Font::Default() {
    // The initialiser must not ask Load for "Default" or an empty name, which would enter this
    // function again while def is being set up.
    static std::shared_ptr<Font> def = [] {
        auto f = Load("DejaVuSans");
        if (!f)
            f = Load("NotoSans-Regular");
        else if (auto noto = Load("NotoSans-Regular"))
            f->fallbackFonts.push_back(noto);
        return f;
    }();
    return def;
}

const Font* Font::LastResort(char32_t cp) {
    // Script fonts are opened only when a character needs one.
    static const char* const kScripts[] = {
        "NotoSansSymbols-Regular",    "NotoSansSymbols2-Regular", "NotoSansMath-Regular",
        "NotoSansDevanagari-Regular", "NotoSansThai-Regular",     "NotoSansArabic-Regular",
        "NotoSansHebrew-Regular",     "NotoSansBengali-Regular",  "NotoSansTamil-Regular",
        "NotoSansKhmer-Regular",      "NotoSansLao-Regular",      "NotoSansMyanmar-Regular",
        "NotoSansGeorgian-Regular",   "NotoSansArmenian-Regular", "NotoSansEthiopic-Regular",
        "NotoSansCJK-Regular",        "NotoSansCJKsc-Regular",    "DejaVuSansMono"};
    static std::unordered_map<char32_t, const Font*> found;
    // Keeps the fonts alive, as found stores plain pointers to them.
    static std::vector<std::shared_ptr<Font>> opened;
    static size_t tried = 0;
    if (auto it = found.find(cp); it != found.end()) return it->second;
    const Font* hit = nullptr;
    for (auto& f : opened)
        if (f->HasGlyph(cp)) {
            hit = f.get();
            break;
        }
    // tried carries over between calls, so each script font is attempted once; those opened
    // earlier were searched above.
    while (!hit && tried < std::size(kScripts)) {
        std::string name = kScripts[tried++];
        // Skips fonts that are not installed before Load would log an error for them.
        if (FindFontFile(name).empty()) continue;
        if (auto f = Load(name)) {
            opened.push_back(f);
            if (f->HasGlyph(cp)) hit = f.get();
        }
    }
    // Misses are stored too. They are final, because a miss means the whole script list has been
    // tried.
    found[cp] = hit;
    return hit;
}

void* Font::Handle(int pixelSize, int outline) const {
    pixelSize = std::clamp(pixelSize, 1, 1000);
    // The outline is a setting of the open face, so outlined and plain text need separate handles.
    auto key = std::make_pair(pixelSize, outline);
    auto& handles = sizes_->handles;
    if (auto it = handles.find(key); it != handles.end()) return it->second;
    TTF_Font* f = nullptr;
    if (!bytes_.empty()) {
        // The bytes live as long as this font; SDL2_ttf reads them through the stream while the face is open.
        SDL_RWops* stream = SDL_RWFromConstMem(bytes_.data(), static_cast<int>(bytes_.size()));
        // The 1 hands the stream to SDL2_ttf, which closes it along with the face.
        if (stream) f = TTF_OpenFontIndexRW(stream, 1, pixelSize, faceIndex_);
    } else {
        f = TTF_OpenFontIndex(file_.c_str(), pixelSize, faceIndex_);
    }
    if (f) {
        TTF_SetFontKerning(f, 1);
        TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
        if (outline > 0) TTF_SetFontOutline(f, outline);
    }
    // Failures are stored as well, so a broken face is not reopened on each call.
    handles[key] = f;
    return f;
}

bool Font::HasGlyph(char32_t cp) const {
    auto& provided = sizes_->provided;
    if (auto it = provided.find(cp); it != provided.end()) return it->second;
    // Which characters a face has does not depend on its size, so one size answers for all.
    auto* f = static_cast<TTF_Font*>(Handle(16));
    bool has = f && TTF_GlyphIsProvided32(f, cp) != 0;
    provided[cp] = has;
    return has;
}

float Font::LineHeight(float size) const {
    auto* f = static_cast<TTF_Font*>(Handle(static_cast<int>(std::lround(size))));
    // Without a face the estimate is 1.2 times the size: 20 gives 24.
    return f ? static_cast<float>(TTF_FontLineSkip(f)) : size * 1.2f;
}

float Font::Ascent(float size) const {
    auto* f = static_cast<TTF_Font*>(Handle(static_cast<int>(std::lround(size))));
    return f ? static_cast<float>(TTF_FontAscent(f)) : size * 0.8f;
}

float Font::Advance(char32_t cp, float size) const {
    // Rounds and clamps just as Handle does, so the key names the size really opened: 24.3 and 24
    // share one entry.
    int px = std::clamp(static_cast<int>(std::lround(size)), 1, 1000);
    uint64_t key = (static_cast<uint64_t>(px) << 32) | cp;
    auto& adv = sizes_->advances;
    if (auto it = adv.find(key); it != adv.end()) return it->second;
    auto* f = static_cast<TTF_Font*>(Handle(px));
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    float a = 0;
    if (f && TTF_GlyphMetrics32(f, cp, &minx, &maxx, &miny, &maxy, &advance) == 0)
        a = static_cast<float>(advance);
    // A character without metrics is stored as 0, so it takes no width and is not looked up again.
    adv[key] = a;
    return a;
}

float Font::Kerning(char32_t left, char32_t right, float size) const {
    auto* f = static_cast<TTF_Font*>(Handle(static_cast<int>(std::lround(size))));
    // A left of 0 stands for no preceding character, as at the start of a line.
    if (!f || left == 0) return 0;
    int k = TTF_GetFontKerningSizeGlyphs32(f, left, right);
    return k > 0 || k < 0 ? static_cast<float>(k) : 0.0f;
}

}  // namespace engine
