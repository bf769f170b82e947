#pragma once
// An animation state machine as data (assets/Animations/<Name>.json): parameters, layers of states that play
// clips, and transitions on named triggers and bools (or float/int comparisons), optionally after an exit
// time.
//
//   {"parameters": [{"name": "walk", "type": "trigger"},
//                   {"name": "HitGround", "type": "bool", "default": true}],
//    "layers": [{"name": "Base", "defaultState": "Idle",
//      "states": [{"name": "Idle", "clip": "Animations/Clips/Zombie/Idle"},
//                 {"name": "Bite", "clip": {...inline clip...}, "speed": 1.5,
//                  "transitions": [{"to": "Idle", "hasExitTime": true, "exitTime": 1, "duration": 0.1}]}],
//      "anyStateTransitions": [{"to": "Walk", "conditions": [{"param": "walk", "mode": "if"}],
//                               "duration": 0.1}]}]}
//
// Condition modes: "if" (trigger set / bool true), "ifNot" (bool false), "greater", "less", "equals",
// "notEqual" (float and int parameters, against "threshold"). A transition's "duration" is a cross-fade in
// seconds; "offset" the destination's start as normalised time. Any-state transitions are tried first; they
// restart the current state unless "canTransitionToSelf" is false.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/animation/AnimationClip.h"
#include "engine/core/Fields.h"

namespace engine {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };
enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Trigger;
    float defaultValue = 0;  // bools and triggers: 0 or 1
};

struct AnimatorCondition {
    int parameter = -1;
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0;
};

struct AnimatorTransition {
    int destination = -1;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;               // normalised; below 1 on a looping state it is tried on every cycle
    float duration = 0;               // seconds of cross-fade
    float offset = 0;                 // normalised start time of the destination
    bool canTransitionToSelf = true;  // any-state transitions only
};

// One animated value of the model: a part (path from the animator's entity) and which of its local values.
struct AnimatorBinding {
    std::string path;
    AnimatedProperty property = AnimatedProperty::Position;
    std::string componentType;                   // Component bindings: which component of the part
    const AnimatableProperty* target = nullptr;  // Component bindings: which of its values
};

struct AnimatorState {
    std::string name;
    std::shared_ptr<const AnimationClip> clip;  // null: an empty state that holds the rest pose
    float speed = 1;
    bool loop = false;
    float length = 1;                // seconds of one pass
    std::vector<int> trackBindings;  // per clip track: index into the controller's bindings
    std::vector<AnimatorTransition> transitions;
};

struct AnimatorLayer {
    std::string name;
    float weight = 1;  // the first layer always counts fully; later ones override by weight
    int defaultState = 0;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> anyStateTransitions;
    std::vector<int> bindings;  // every binding a clip of this layer animates
};

class AnimatorController {
public:
    std::string name;
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorLayer> layers;
    std::vector<AnimatorBinding> bindings;
    std::string path;  // the file it came from; empty for controllers built in code

    int FindParameter(std::string_view parameter) const;
    int FindState(int layer, std::string_view state) const;

    // Problems are logged with source; what is valid is kept. Null when the text holds no usable layer.
    static std::shared_ptr<AnimatorController> FromJson(const nlohmann::json& j, std::string_view source);
    static std::shared_ptr<AnimatorController> FromText(std::string_view text, std::string_view source);
    // assets/<path>.json ("Animations/Zombie"), cached; null with an error line when missing or unusable.
    static std::shared_ptr<const AnimatorController> Load(std::string_view path);
    static void ClearCache();
};

using AnimatorControllerAsset = std::shared_ptr<const AnimatorController>;

// Data files name a controller by its path: "runtimeAnimatorController": "Animations/Zombie".
template <>
struct FieldCodec<AnimatorControllerAsset> {
    static void Read(const nlohmann::json& j, AnimatorControllerAsset& out, LoadContext& ctx);
    static void Copy(const AnimatorControllerAsset& s, AnimatorControllerAsset& d, CloneContext&) { d = s; }
    static void Write(const AnimatorControllerAsset& v, nlohmann::json& j);
};

}  // namespace engine
