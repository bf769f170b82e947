/*
 * Keeps the table that maps layer numbers to names, seeded from the constant project list.
 * Lookups, renames and mask building share the one mutable copy behind names(), and a hook on the
 * world's reset puts the project's names back.
 */
#include "engine/core/Layers.h"

#include <array>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {
namespace {

// The engine's usual first layers, then the game's own (the levels name them).
constexpr std::array<std::string_view, Layers::kCount> kProjectNames = [] {
    std::array<std::string_view, Layers::kCount> n{};
    n[0] = "Default";
    n[1] = "TransparentFX";
    n[2] = "Ignore Raycast";
    n[4] = "Water";
    n[5] = "UI";
    n[8] = "Ground";
    n[9] = "Bullet";
    n[10] = "Obstacle";
    n[11] = "Item";
    n[12] = "Brush";
    n[13] = "TouchZone";
    return n;
}();

std::array<std::string, Layers::kCount>& names() {
    static std::array<std::string, Layers::kCount> n = [] {
        std::array<std::string, Layers::kCount> out;
        for (int i = 0; i < Layers::kCount; ++i) out[i] = std::string(kProjectNames[i]);
        return out;
    }();
    return n;
}

bool Valid(int layer) {
    return layer >= 0 && layer < Layers::kCount;
}

// The bool exists only so that its initialiser registers the hook during static initialisation,
// before any function here needs to be called.
[[maybe_unused]] const bool hooked = [] {
    World::Get().onReset.Add([] { Layers::ResetNames(); });
    return true;
}();

}  // namespace

std::string Layers::LayerToName(int layer) {
    return Valid(layer) ? names()[layer] : std::string();
}

int Layers::NameToLayer(std::string_view name) {
    // Unnamed slots hold empty strings, so an empty name would match the first of them, layer 3 in
    // the project's table.
    if (name.empty()) return -1;
    // If two layers share a name, the lowest number wins.
    for (int i = 0; i < kCount; ++i)
        if (names()[i] == name) return i;
    return -1;
}

void Layers::SetLayerName(int layer, std::string_view name) {
    if (!Valid(layer)) {
        Log::Warning("Layers.SetLayerName: no layer " + std::to_string(layer));
        return;
    }
    names()[layer] = std::string(name);
}

int Layers::GetMask(std::initializer_list<std::string_view> list) {
    // "Bullet" (9) and "Item" (11) give 512 + 2048 = 2560.
    int mask = 0;
    for (auto name : list) {
        int layer = NameToLayer(name);
        if (layer < 0)
            Log::Warning("Layers.GetMask: no layer named \"" + std::string(name) + "\"");
        else
            mask |= 1 << layer;
    }
    return mask;
}

void Layers::ResetNames() {
    for (int i = 0; i < kCount; ++i) names()[i] = std::string(kProjectNames[i]);
}

}  // namespace engine
