#pragma once
// An image in memory (RGBA, 8 bits a channel, row 0 at the bottom like texture coordinates), uploaded to the
// graphics card when drawn. Loaded from PNG/JPEG, decoded from downloaded bytes, or generated.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

namespace engine {

class Texture2D final : public Texture {
public:
    Texture2D(int width, int height, Color fill = Color::Clear());  // sides clamped to 1..8192

    // "Textures/Zombie" (assets folder, extension optional), or a built-in ("Builtin/White", "Builtin/Black",
    // "Builtin/Noise", "Builtin/BlobShadow", "Builtin/Ring", "Builtin/Disc"). Cached by path; null with an error
    // line when missing or unreadable.
    static std::shared_ptr<Texture2D> Load(std::string_view path);
    static std::shared_ptr<Texture2D> FromFile(const std::string& file, std::string* error = nullptr);
    // Decodes PNG or JPEG bytes (downloaded images); null with *error set when they are not an image or when
    // their header gives a side above `maxSide` (read before decoding: a small file can claim a huge image).
    // Safe off the main thread: nothing reaches the graphics card before the texture is drawn.
    static std::shared_ptr<Texture2D> FromImageBytes(const void* data, size_t size,
                                                     std::string* error = nullptr, int maxSide = 8192);
    static std::shared_ptr<Texture2D> Builtin(std::string_view name);

    // Smooth value noise in [0, 1] (grey, opaque), tileable; the dissolve effect's default.
    static std::shared_ptr<Texture2D> Noise(int size, uint32_t seed, float cellsPerSide = 8);

    Color GetPixel(int x, int y) const;  // clamped to the edges
    void SetPixel(int x, int y, Color c);
    void Fill(Color c);
    // Replaces a block of pixels (RGBA bytes, rows bottom-up); parts outside the texture are dropped.
    void SetPixels32(int x, int y, int w, int h, const uint8_t* rgba);
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    // Marks the pixels changed so the next frame uploads them.
    void Apply();
    uint64_t version() const { return version_; }
    // Rows changed since the last upload ([dirtyBegin, dirtyEnd)); backends use them for partial uploads.
    int dirtyBegin() const { return dirtyBegin_; }
    int dirtyEnd() const { return dirtyEnd_; }
    void ClearDirty();

    std::vector<uint8_t> EncodeToPNG() const;

private:
    std::vector<uint8_t> pixels_;
    uint64_t version_;
    int dirtyBegin_ = 0, dirtyEnd_ = 0;
};

}  // namespace engine
