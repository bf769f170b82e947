#pragma once
// Plays a list of steps on an animator, one every interval seconds, for showcase scenes and the sandbox. A
// step is one or more actions separated by ";", optionally ending in "~seconds" to hold it longer:
//   "walk"                         fire the trigger
//   "play:Idle"                    jump to a state at its start
//   "bool:HitGround=0"             set a bool (or "float:Speed=2")
//   "send:SetZombie=1"             call a named operation on the animator's entity (with an argument)
//   "send:Hips/Torso/ArmR/Gun/Muzzle>Play"   ... or on a part below it
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

class Animator;

class AnimatorTriggerCycle : public Component {
public:
    Ref<Animator> animator;  // null: the one on this entity
    std::vector<std::string> steps;
    float interval = 1.5f;
    float startDelay = 0;
    bool loop = true;

    void Update() override;
    // Runs one step's actions now (bad actions are logged and skipped).
    void RunStep(const std::string& step);

private:
    // One action of a step, parsed once (steps run every interval; parsing them again would allocate).
    struct Action {
        enum class Kind { Hold, Send, Trigger, Play, Bool, Float, BadHold, Unknown } kind = Kind::Unknown;
        std::string text;  // as written, for warnings
        std::string path;  // Send: the part below the animator's entity ("" for the entity itself)
        std::string name;
        MethodArg arg;
        double number = 0;
    };
    static std::vector<Action> Parse(const std::string& step);
    void Run(const std::vector<Action>& actions);

    std::vector<std::vector<Action>> parsed_;
    std::vector<std::string> parsedFrom_;  // the steps parsed_ was made from
    float ticker_ = 0;
    float hold_ = 0;
    size_t next_ = 0;
    bool begun_ = false;
};

}  // namespace engine
