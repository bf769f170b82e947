#pragma once
// A clip: keyframed tracks that move, turn and scale named parts of a model, and events at clip times that
// call named operations on the animated entity. Clips are read-only assets, shared by every animator that
// plays them.
//
//   {"length": 0.8, "loop": true,
//    "tracks": [{"path": "Body/ArmL", "property": "rotation", "keys": [[0, [30, 0, 0]], [0.4, [-30, 0,
//    0]]]}], "events": [{"time": 0.4, "function": "OnSpittingEvent"}]}
//
// "path" is "/"-separated from the animator's entity ("" is the entity itself); "property" is "position",
// "rotation" (local Euler degrees) or "scale"; keys are [time, [x, y, z]] or {"time": t, "value": [x, y, z]};
// "interpolation" is "linear" (default), "smooth" (eased between keys) or "step".
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

enum class AnimatedProperty { Position, Rotation, Scale };
enum class KeyInterpolation { Linear, Smooth, Step };

struct AnimationKey {
    float time = 0;
    Vector3 value{0, 0, 0};
};

struct AnimationTrack {
    std::string path;
    AnimatedProperty property = AnimatedProperty::Position;
    KeyInterpolation interpolation = KeyInterpolation::Linear;
    std::vector<AnimationKey> keys;  // sorted by time, at least one

    Vector3 Sample(float time) const;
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
