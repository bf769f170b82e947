/*
 * Builds RGBA textures in memory from image files, image bytes or generated patterns, and tracks
 * which rows need uploading. Loading by path goes through a shared cache, then file lookup,
 * decoding and a flip to bottom-row-first order; built-in names share the same cache under a
 * prefix. Pixel writes through SetPixel and Fill change only the bytes, so a batch of them has to
 * end with Apply, which marks every row dirty and takes a new version. SetPixels32 does that
 * bookkeeping itself, for just the rows it touched.
 */
#include "engine/render/Texture2D.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/core/Application.h"
#include "engine/core/FileSystem.h"
#include "engine/core/Log.h"
#include "engine/render/AssetCache.h"

namespace engine {
namespace {

// Built on the first call, so it does not depend on the order in which globals are initialised.
AssetCache<Texture2D>& cache() {
    static AssetCache<Texture2D> c;
    return c;
}

// At this limit a square texture takes 8192 * 8192 * 4 bytes, 256 MiB.
constexpr int kMaxSide = 8192;

uint8_t ToByte(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// Repeatable value for a grid point: the same x, y and seed give the same result. The arithmetic
// is unsigned so that overflow wraps. Only the low 24 bits are kept, which a float holds exactly,
// so the result spans 0 to 1 with both ends included.
float Hash(int x, int y, uint32_t seed) {
    uint32_t h =
        static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xffffff) / static_cast<float>(0xffffff);
}

// Value noise on a grid that wraps at `cells`, so the texture tiles.
float ValueNoise(float x, float y, int cells, uint32_t seed) {
    int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    float fx = x - x0, fy = y - y0;
    auto at = [&](int i, int j) {
        // The double modulo also wraps negative indices: with 8 cells, 8 becomes 0 and -1 becomes
        // 7.
        return Hash(((i % cells) + cells) % cells, ((j % cells) + cells) % cells, seed);
    };
    // The curve is flat at 0 and 1, so neighbouring cells meet without a visible crease.
    auto smooth = [](float t) { return t * t * (3 - 2 * t); };
    float sx = smooth(fx), sy = smooth(fy);
    float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return a + (b - a) * sy;
}

}  // namespace

// Tries the path exactly as given, then with each extension in list order, so the first match
// wins. Relative paths start at the data folder. Returns an empty string when nothing matches.
std::string ResolveAssetFile(std::string_view path, std::initializer_list<const char*> extensions) {
    namespace fs = std::filesystem;
    fs::path base = fs::path(std::string(path)).is_absolute()
                        ? fs::path(std::string(path))
                        : fs::path(Application::dataPath()) / std::string(path);
    // Passing an error code makes the file checks report failure as "not a file" instead of
    // throwing.
    std::error_code ec;
    if (fs::is_regular_file(base, ec)) return base.string();
    for (const char* ext : extensions) {
        fs::path p = base;
        // Appends rather than replaces, so a name with a dot in it, such as "wall.v2", becomes
        // "wall.v2.png".
        p += ext;
        if (fs::is_regular_file(p, ec)) return p.string();
    }
    return {};
}

Texture2D::Texture2D(int width, int height, Color fill)
    : Texture(std::clamp(width, 1, kMaxSide), std::clamp(height, 1, kMaxSide)), version_(NextAssetVersion()) {
    // Sized from the clamped members, not the arguments: a width of 0 still gets one column.
    pixels_.resize(static_cast<size_t>(width_) * height_ * 4);
    Fill(fill);
}

std::shared_ptr<Texture2D> Texture2D::FromImageBytes(const void* data, size_t size, std::string* error,
                                                     int maxSide) {
    // The constructor clamps sides to kMaxSide, so a larger image would no longer match the rows
    // copied below.
    maxSide = std::min(maxSide, kMaxSide);
    int w = 0, h = 0, n = 0;
    // stb_image takes the length as an int, hence the upper bound.
    if (!data || size == 0 || size > static_cast<size_t>(INT32_MAX)) {
        if (error) *error = "no image data";
        return nullptr;
    }
    // Look at the size first: a small file can claim a huge image.
    if (!stbi_info_from_memory(static_cast<const stbi_uc*>(data), static_cast<int>(size), &w, &h, &n)) {
        if (error) *error = std::string("not a PNG or JPEG image (") + stbi_failure_reason() + ")";
        return nullptr;
    }
    if (w <= 0 || h <= 0 || w > maxSide || h > maxSide) {
        if (error) *error = "image of " + std::to_string(w) + "x" + std::to_string(h) + " is too large";
        return nullptr;
    }
    // The final 4 forces RGBA output whatever the file holds; n still reports the file's own
    // channel count.
    stbi_uc* decoded =
        stbi_load_from_memory(static_cast<const stbi_uc*>(data), static_cast<int>(size), &w, &h, &n, 4);
    if (!decoded) {
        if (error) *error = std::string("not a PNG or JPEG image (") + stbi_failure_reason() + ")";
        return nullptr;
    }
    auto t = std::make_shared<Texture2D>(w, h);
    // Images store the top row first; textures keep the bottom row first, like their coordinates.
    const size_t row = static_cast<size_t>(w) * 4;
    for (int y = 0; y < h; ++y) std::copy_n(decoded + (h - 1 - y) * row, row, t->pixels_.data() + y * row);
    stbi_image_free(decoded);
    t->Apply();
    return t;
}

std::shared_ptr<Texture2D> Texture2D::FromFile(const std::string& file, std::string* error) {
    auto bytes = FileSystem::ReadAll(file, error);
    if (!bytes) return nullptr;
    std::string why;
    auto t = FromImageBytes(bytes->data(), bytes->size(), &why);
    if (!t && error) *error = file + ": " + why;
    return t;
}

std::shared_ptr<Texture2D> Texture2D::Noise(int size, uint32_t seed, float cellsPerSide) {
    size = std::max(1, size);
    // The cell count must be whole for the pattern to meet itself at the edges, so 8.5 is cut to
    // 8.
    int cells = std::max(1, static_cast<int>(cellsPerSide));
    auto t = std::make_shared<Texture2D>(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Maps pixels to grid units: with size 256 and 8 cells, pixel 48 lands at 1.5, halfway
            // between two grid points.
            float u = static_cast<float>(x) / size * cells, v = static_cast<float>(y) / size * cells;
            // Two octaves: broad blobs with a ragged edge.
            float n =
                0.7f * ValueNoise(u, v, cells, seed) + 0.3f * ValueNoise(u * 2, v * 2, cells * 2, seed + 17);
            uint8_t b = ToByte(n);
            uint8_t* p = &t->pixels_[(static_cast<size_t>(y) * size + x) * 4];
            p[0] = p[1] = p[2] = b;
            p[3] = 255;
        }
    t->Apply();
    return t;
}

// An unknown name returns null before anything is cached.
std::shared_ptr<Texture2D> Texture2D::Builtin(std::string_view name) {
    std::string key = "Builtin/" + std::string(name);
    if (auto t = cache().Find(key)) return t;
    std::shared_ptr<Texture2D> t;
    if (name == "White") {
        t = std::make_shared<Texture2D>(4, 4, Color::White());
    } else if (name == "Black") {
        t = std::make_shared<Texture2D>(4, 4, Color::Black());
    } else if (name == "Noise") {
        t = Noise(256, 7);
    } else if (name == "BlobShadow") {
        // Soft round spot, opaque in the middle: a quad under a character.
        const int s = 64;
        t = std::make_shared<Texture2D>(s, s);
        for (int y = 0; y < s; ++y)
            for (int x = 0; x < s; ++x) {
                // Samples at pixel centres, which keeps the shape symmetric: for 64 pixels the
                // range is -0.984 to 0.984.
                float dx = (x + 0.5f) / s * 2 - 1, dy = (y + 0.5f) / s * 2 - 1;
                float r = std::sqrt(dx * dx + dy * dy);
                // Fully opaque up to radius 0.55, then falling to zero at 1; the next step smooths
                // that ramp.
                float a = std::clamp((1.0f - r) / 0.45f, 0.0f, 1.0f);
                t->SetPixel(x, y, {1, 1, 1, a * a * (3 - 2 * a)});
            }
        t->wrapMode = TextureWrapMode::Clamp;
        t->Apply();
    } else if (name == "Ring" || name == "Disc") {
        // Anti-aliased white shapes for world signs and progress rings (tinted by the sprite's colour).
        const int s = 128;
        // One edge is one pixel wide in these -1..1 units. The disc's inner radius of -1 keeps the
        // second factor below at 1, so only its outer rim fades.
        const float inner = name == "Ring" ? 0.68f : -1.0f, outer = 0.96f, edge = 2.0f / s;
        t = std::make_shared<Texture2D>(s, s);
        for (int y = 0; y < s; ++y)
            for (int x = 0; x < s; ++x) {
                float dx = (x + 0.5f) / s * 2 - 1, dy = (y + 0.5f) / s * 2 - 1;
                float r = std::sqrt(dx * dx + dy * dy);
                float a =
                    std::clamp((outer - r) / edge, 0.0f, 1.0f) * std::clamp((r - inner) / edge, 0.0f, 1.0f);
                t->SetPixel(x, y, {1, 1, 1, a});
            }
        t->wrapMode = TextureWrapMode::Clamp;
        t->Apply();
    } else {
        return nullptr;
    }
    t->name = key;
    cache().Put(key, t);
    return t;
}

std::shared_ptr<Texture2D> Texture2D::Load(std::string_view path) {
    if (path.starts_with("Builtin/")) {
        // Drops the 8 characters of "Builtin/"; Builtin adds them back for its cache key.
        auto t = Builtin(path.substr(8));
        if (!t) Log::Error("Texture " + std::string(path) + ": no such built-in texture");
        return t;
    }
    if (auto t = cache().Find(path)) return t;
    std::string file = ResolveAssetFile(path, {".png", ".jpg", ".jpeg"});
    if (file.empty()) {
        Log::Error("Texture " + std::string(path) + ": no such file under " + Application::dataPath());
        return nullptr;
    }
    std::string error;
    auto t = FromFile(file, &error);
    if (!t) {
        Log::Error("Texture " + std::string(path) + ": " + error);
        return nullptr;
    }
    t->name = std::string(path);
    // Keyed by the path as passed, not the resolved file. Failures are not stored, so a later call
    // looks for the file again.
    cache().Put(path, t);
    return t;
}

Color Texture2D::GetPixel(int x, int y) const {
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Texture2D::SetPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    p[0] = ToByte(c.r);
    p[1] = ToByte(c.g);
    p[2] = ToByte(c.b);
    p[3] = ToByte(c.a);
}

void Texture2D::Fill(Color c) {
    uint8_t v[4] = {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
    for (size_t i = 0; i < pixels_.size(); i += 4) std::copy_n(v, 4, &pixels_[i]);
}

// Source offsets use the full w even when columns are clipped, so the rest stays aligned: with x =
// -2 and w = 4, source columns 2 and 3 land in columns 0 and 1.
void Texture2D::SetPixels32(int x, int y, int w, int h, const uint8_t* rgba) {
    if (!rgba) return;
    for (int row = 0; row < h; ++row) {
        int ty = y + row;
        if (ty < 0 || ty >= height_) continue;
        for (int col = 0; col < w; ++col) {
            int tx = x + col;
            if (tx < 0 || tx >= width_) continue;
            std::copy_n(rgba + (static_cast<size_t>(row) * w + col) * 4, 4,
                        &pixels_[(static_cast<size_t>(ty) * width_ + tx) * 4]);
        }
        // Equal bounds mean nothing is dirty, so the first row sets the start instead of being
        // compared with the leftover 0. After a clear, writing rows 10 to 12 gives [10, 13);
        // adding row 3 widens it to [3, 13).
        dirtyBegin_ = dirtyBegin_ == dirtyEnd_ ? ty : std::min(dirtyBegin_, ty);
        dirtyEnd_ = std::max(dirtyEnd_, ty + 1);
    }
    version_ = NextAssetVersion();
}

void Texture2D::Apply() {
    dirtyBegin_ = 0;
    dirtyEnd_ = height_;
    version_ = NextAssetVersion();
}

void Texture2D::ClearDirty() {
    // Equal bounds are the empty state that SetPixels32 tests for.
    dirtyBegin_ = dirtyEnd_ = 0;
}

std::vector<uint8_t> Texture2D::EncodeToPNG() const {
    std::vector<uint8_t> out;
    const int stride = width_ * 4;
    // PNG rows run top-down: start at the last row and step backwards.
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size) {
            // The lambda must capture nothing to convert to the C callback, so the output vector
            // arrives through ctx. Data is appended, which also works if it comes in several
            // chunks.
            auto* v = static_cast<std::vector<uint8_t>*>(ctx);
            v->insert(v->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        },
        &out, width_, height_, 4, pixels_.data() + static_cast<size_t>(height_ - 1) * stride, -stride);
    return out;
}

}  // namespace engine
