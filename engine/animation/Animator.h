#pragma once
// Plays an AnimatorController on the entity's model: parameters, per-layer state machines, cross-fades, and
// animation events delivered as named operations (Entity::SendMessage) to the components of this entity.
// All animators advance once per frame after LateUpdate, in the order they were enabled; headless runs too.
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/AnimatorController.h"
#include "engine/core/Component.h"

namespace engine {

struct AnimatorStateInfo {
    std::string name;          // empty when there is no controller
    float normalizedTime = 0;  // passes so far: the integer part counts completed loops
    float length = 0;          // seconds of one pass at speed 1
    float speed = 1;
    bool loop = false;
    bool IsName(std::string_view n) const { return name == n; }
};

class Animator : public Component {
public:
    // The controller asset; assigning another one (here or with SetController) restarts the machine on it.
    AnimatorControllerAsset runtimeAnimatorController;
    float speed = 1;  // playback speed of every layer; 0 freezes the pose and the clock
    bool keepAnimatorStateOnDisable = false;  // otherwise re-enabling starts again from the default states
    bool fireEvents = true;
    bool unscaledTime = false;  // follow the real clock instead of the game's time scale

    void SetController(AnimatorControllerAsset controller);

    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    void SetInteger(std::string_view name, int value);
    int GetInteger(std::string_view name) const;
    bool HasParameter(std::string_view name) const;

    static constexpr float kKeepTime = -std::numeric_limits<float>::infinity();
    // Jumps to a state at once (no cross-fade). layer -1 takes the first layer that has the state; the
    // default time starts the state from the beginning unless it is already playing, where it continues.
    void Play(std::string_view state, int layer = -1, float normalizedTime = kKeepTime);
    bool HasState(int layer, std::string_view state) const;

    // The state a layer plays; during a cross-fade the one being left, and GetNextAnimatorStateInfo the one
    // being entered.
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer = 0) const;
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer = 0) const;
    bool IsInTransition(int layer = 0) const;
    int layerCount() const;
    float GetLayerWeight(int layer) const;
    void SetLayerWeight(int layer, float weight);

    // Finds the model parts again (after parts were added or renamed).
    void Rebind();
    // One frame of dt seconds: transitions, clocks, pose, then events. The frame loop calls it.
    void Advance(float dt);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    size_t registryIndex_ = SIZE_MAX;  // engine internals: slot in the frame loop's list

private:
    struct Playback {
        int state = -1;
        double time = 0;         // seconds into the state, unwrapped
        double prevTime = 0;     // before the last advance (exit times look at the crossing)
        bool fromStart = false;  // an event at time 0 fires on the first advance
    };
    struct LayerRun {
        Playback playing;  // the state entered last
        Playback fading;   // the state being left while inTransition
        bool inTransition = false;
        float elapsed = 0;
        float duration = 0;
        float weight = 1;
        uint32_t epoch = 0;  // changes when Play or a transition replaces the state
    };
    struct Part {
        Ref<Entity> entity;
        Vector3 restPosition{0};
        Quaternion restRotation{1, 0, 0, 0};
        Vector3 restScale{1};
        Ref<Component> component;  // Component bindings
        Vector4 restValue{0};      // Component and Active bindings
    };
    struct Pose {
        Vector4 v{0};  // position, scale (xyz), a component value, active (x)
        Quaternion q{1, 0, 0, 0};
    };
    struct PendingEvent {
        const AnimationEvent* event;
        const AnimationClip* clip;
        int layer;
        uint32_t epoch;
    };

    bool EnsureBound() const;
    void Bind();
    void RestoreRestPose();
    void ResetMachine();
    int Param(std::string_view name, AnimatorParameterType type, const char* op) const;
    void Warn(const std::string& key, const std::string& line) const;
    const AnimatorTransition* FindTransition(int layer);
    bool ConditionsHold(const AnimatorTransition& t) const;
    void Begin(int layer, const AnimatorTransition& t);
    void Enter(Playback& p, int layer, int state, float normalizedTime) const;
    void Step(Playback& p, int layer, double seconds);
    void CollectEvents(const AnimatorState& s, const Playback& p, int layer);
    void Sample(const AnimatorState& s, double time, std::vector<Pose>& out) const;
    Pose Rest(int binding) const;
    void ApplyPose();
    void DispatchEvents();
    void Blend(Pose& into, const Pose& from, int binding, float w) const;

    mutable AnimatorControllerAsset bound_;
    mutable bool dirty_ = true;
    mutable std::vector<float> params_;
    mutable std::vector<LayerRun> layers_;
    std::vector<Part> parts_;
    std::vector<Pose> pose_, scratchA_, scratchB_;
    std::vector<PendingEvent> events_;
    bool resetOnEnable_ = false;
    mutable std::vector<std::string> warned_;
};

}  // namespace engine
