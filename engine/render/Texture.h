#pragma once
// Base of images a material or the UI can sample: Texture2D (pixels held in memory) and RenderTexture (drawn
// by a camera on the graphics card).
#include <string>

#include "engine/render/GpuSlot.h"

namespace engine {

enum class FilterMode { Point = 0, Bilinear = 1 };
enum class TextureWrapMode { Repeat = 0, Clamp = 1 };

class Texture {
public:
    virtual ~Texture() = default;
    int width() const { return width_; }
    int height() const { return height_; }

    std::string name;
    FilterMode filterMode = FilterMode::Bilinear;
    TextureWrapMode wrapMode = TextureWrapMode::Repeat;

    mutable GpuSlot gpu;  // backend internals

protected:
    Texture(int w, int h) : width_(w), height_(h) {}
    int width_ = 0;
    int height_ = 0;
};

}  // namespace engine
