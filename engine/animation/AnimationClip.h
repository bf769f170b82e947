#pragma once
// A clip: keyframed tracks that move, turn and scale named parts of a model or drive values of their
// components (a view's fade, a widget's colour, a ring's fill, whether a part is shown), and events at clip
// times that call named operations on the animated entity. Clips are read-only assets, shared by every
// animator that plays them.
//
//   {"length": 0.8, "loop": true,
//    "tracks": [
//      {"path": "Body/ArmL", "property": "rotation", "keys": [[0, [30, 0, 0]], [0.4, [-30, 0, 0]]]},
//      {"path": "Panel", "type": "CanvasGroup", "property": "alpha", "keys": [[0, 0], [0.25, 1]]},
//      {"path": "Panel/Title", "type": "Text", "property": "color", "keys": [[0, "#ffffff00"], [0.3, [1, 1, 1, 1]]]},
//      {"path": "Ring", "type": "Image", "property": "fillAmount", "interpolation": "smooth",
//       "keys": [[0, 0], [0.8, 1]]},
//      {"path": "Hint", "property": "active", "keys": [[0, false], [0.5, true]]}],
//    "events": [{"time": 0.4, "function": "OnSpittingEvent"}]}
//
// "path" is "/"-separated from the animator's entity ("" is the entity itself). Without "type", "property"
// is "position", "rotation" (local Euler degrees) or "scale" (keys [time, [x, y, z]]), or "active" (keys
// [time, true|false]; always stepped). With "type" (a registered component type: "CanvasGroup", "Graphic",
// "Image", "Text", "SpriteRenderer"...), "property" names one of its animatable values (AnimatableProperty.h):
// numbers (CanvasGroup alpha, Image fillAmount, Graphic alpha), colours (Graphic color, as [r, g, b, a] in
// 0..1, [r, g, b] or "#rrggbb[aa]") or on/off values (CanvasGroup interactable; stepped). A type or property
// that does not exist is an error line naming what exists, and the track is left out. Keys are [time, value]
// or {"time": t, "value": v}; "interpolation" is "linear" (default), "smooth" (eased between keys) or
// "step". Values a state's clip does not animate go back to what they were when the animator bound them.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

struct AnimatableProperty;

// What a track drives: a transform value, the part's active state, or a component value (`target`).
enum class AnimatedProperty { Position, Rotation, Scale, Active, Component };
enum class KeyInterpolation { Linear, Smooth, Step };

struct AnimationKey {
    float time = 0;
    Vector4 value{0, 0, 0, 0};  // xyz for transforms; x for numbers and on/off (1/0); rgba for colours
};

struct AnimationTrack {
    std::string path;
    AnimatedProperty property = AnimatedProperty::Position;
    std::string componentType;                   // Component tracks: the type named in data ("Text")
    const AnimatableProperty* target = nullptr;  // Component tracks
    KeyInterpolation interpolation = KeyInterpolation::Linear;
    std::vector<AnimationKey> keys;  // sorted by time, at least one

    Vector4 Sample(float time) const;
};

struct AnimationEvent {
    float time = 0;
    std::string function;
    MethodArg arg;
};

class AnimationClip {
public:
    std::string name;
    float length = 1;  // seconds; the last key's time when the file gives none
    bool loop = false;
    std::vector<AnimationTrack> tracks;
    std::vector<AnimationEvent> events;  // sorted by time

    // Reads a clip; problems are logged with source and the clip keeps what was valid. Null when nothing
    // usable.
    static std::shared_ptr<AnimationClip> FromJson(const nlohmann::json& j, std::string_view source);
    // assets/<path>.json, cached; null (with an error line) when missing or malformed.
    static std::shared_ptr<const AnimationClip> Load(std::string_view path);
    static void ClearCache();
};

}  // namespace engine
