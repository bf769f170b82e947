#pragma once
// Which layers collide with which: one symmetric 32 x 32 matrix (everything collides by default), kept by the
// 3D and the 2D physics each. The version changes whenever the matrix does, so worlds know to refilter.
#include <array>
#include <string_view>

#include "engine/core/Layers.h"

namespace engine {

class LayerMatrix {
public:
    LayerMatrix() { Reset(); }

    // A layer out of 0..31 is refused with a warning naming `who`.
    void Ignore(int layer1, int layer2, bool ignore, std::string_view who);
    bool Ignored(int layer1, int layer2) const;
    unsigned MaskOf(int layer) const { return Valid(layer) ? rows_[layer] : ~0u; }  // bit j: collides with j
    unsigned version() const { return version_; }
    void Reset();

private:
    static bool Valid(int layer) { return layer >= 0 && layer < Layers::kCount; }
    std::array<unsigned, Layers::kCount> rows_;
    unsigned version_ = 0;
};

}  // namespace engine
