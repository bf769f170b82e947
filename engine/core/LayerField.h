#pragma once
// Layers and layer masks in data, by name or by number (names from the one table in Layers.h):
//
//   "layer": "Bullet"                      (or 9)
//   "cullingMask": ["Default", "Item"]     (or -1 for every layer, 2049 for the same two)
//   "eventMask": []                        (no layer)
//
// A component declares such a field with Layer or LayerMask (Layers.h); they convert as plain ints.
#include <nlohmann/json.hpp>

#include "engine/core/Fields.h"
#include "engine/core/Layers.h"

namespace engine {

// A layer given as a number or a name; an unknown name or a number out of 0..31 is an error that keeps out.
inline bool ReadLayer(const nlohmann::json& j, int& out, LoadContext& ctx) {
    if (j.is_number_integer()) {
        int v = j.get<int>();
        if (v >= 0 && v < Layers::kCount) {
            out = v;
            return true;
        }
        ctx.Error("layer " + std::to_string(v) + " is not 0 to 31");
    } else if (j.is_string()) {
        int v = Layers::NameToLayer(j.get<std::string>());
        if (v >= 0) {
            out = v;
            return true;
        }
        ctx.Error("no layer named \"" + j.get<std::string>() + "\"");
    } else {
        ctx.Error("expected a layer name or number");
    }
    return false;
}

template <>
struct FieldCodec<Layer> {
    static void Read(const nlohmann::json& j, Layer& out, LoadContext& ctx) { ReadLayer(j, out.value, ctx); }
    static void Copy(const Layer& s, Layer& d, CloneContext&) { d = s; }
    static void Write(const Layer& v, nlohmann::json& j) { j = v.value; }
};

template <>
struct FieldCodec<LayerMask> {
    static void Read(const nlohmann::json& j, LayerMask& out, LoadContext& ctx) {
        if (j.is_number_integer()) {
            out.value = static_cast<int>(j.get<int64_t>());
            return;
        }
        if (!j.is_array()) {
            ctx.Error("expected a list of layer names or a mask number");
            return;
        }
        int mask = 0;
        for (const nlohmann::json& item : j) {
            int layer = 0;
            if (ReadLayer(item, layer, ctx)) mask |= 1 << layer;
        }
        out.value = mask;
    }
    static void Copy(const LayerMask& s, LayerMask& d, CloneContext&) { d = s; }
    static void Write(const LayerMask& v, nlohmann::json& j) { j = v.value; }
};

}  // namespace engine
