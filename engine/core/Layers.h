#pragma once
// The project's one table of named layers (0 to 31). An entity's layer, a camera's culling mask, a picking
// event mask and the physics collision matrices all use these numbers; data may name them instead
// ("layer": "Bullet", "eventMask": ["Default", "Item"]; the codecs are in LayerField.h).
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

class Layers {
public:
    static constexpr int kCount = 32;
    static constexpr int kIgnoreRaycast = 2;

    // An unnamed or out-of-range layer reads as ""; an unknown name as -1.
    static std::string LayerToName(int layer);
    static int NameToLayer(std::string_view name);
    static void SetLayerName(int layer, std::string_view name);
    // Bit mask of the named layers; unknown names are skipped with a warning.
    static int GetMask(std::initializer_list<std::string_view> names);
    // Back to the project's names (World::Reset).
    static void ResetNames();
};

// A field that holds one layer number (read by name or number).
struct Layer {
    int value = 0;
    Layer(int v = 0) : value(v) {}
    operator int() const { return value; }
};

// A field that holds a set of layers, bit n for layer n (read as a list of names or a number).
struct LayerMask {
    int value = -1;
    LayerMask(int v = -1) : value(v) {}
    operator int() const { return value; }
    bool Contains(int layer) const { return layer >= 0 && layer < Layers::kCount && ((value >> layer) & 1); }
};

}  // namespace engine
