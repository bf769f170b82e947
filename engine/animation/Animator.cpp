/*
 * Runs a controller's layered state machines and writes the resulting pose onto the entity's
 * parts. A registry hooked to the world's animation pass calls Advance on the enabled animators.
 * Advance picks transitions, moves the clocks, collects clip events, applies the pose and then
 * sends the events, in that order. The controller is bound lazily: nearly every public call goes
 * through EnsureBound, which reads each part's rest values. params_ runs parallel to the
 * controller's parameters, layers_ to its layers, and parts_ and pose_ to its bindings, so an
 * index taken from the controller is valid here only while that controller is the bound one.
 */
#include "engine/animation/Animator.h"

#include "engine/animation/AnimatableProperty.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Entity.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace engine {

ZP_COMPONENT(Animator, "Animator") {
    type.Field("runtimeAnimatorController", &Animator::runtimeAnimatorController);
    type.Field("speed", &Animator::speed);
    type.Field("keepAnimatorStateOnDisable", &Animator::keepAnimatorStateOnDisable);
    type.Field("fireEvents", &Animator::fireEvents);
    type.Field("unscaledTime", &Animator::unscaledTime);
}

namespace {

// The animators that run this frame, in the order they were enabled. Slots of disabled ones are emptied and
// the list is compacted after the frame's pass, so enabling and disabling from an event is safe.
class AnimatorRegistry {
public:
    // The registry is allocated once and never freed, so an animator destroyed late in shutdown
    // can still call Remove on it.
    static AnimatorRegistry& Get() {
        static AnimatorRegistry* r = new AnimatorRegistry();
        return *r;
    }
    void Add(Animator* a) {
        a->registryIndex_ = list_.size();
        list_.push_back(a);
    }
    // Does nothing for an animator that is not listed: its index is SIZE_MAX, which fails the
    // range test. OnDisable and OnDestroy can therefore both call it. The slot is emptied and not
    // erased, because Run may be walking the list by index at this moment.
    void Remove(Animator* a) {
        if (a->registryIndex_ < list_.size() && list_[a->registryIndex_] == a) {
            list_[a->registryIndex_] = nullptr;
            holes_ = true;
        }
        a->registryIndex_ = SIZE_MAX;
    }

private:
    AnimatorRegistry() {
        World::Get().onAnimation.Add([this] { Run(); });
        World::Get().onReset.Add([this] {
            // Animators that outlive the reset must forget their slots first. Otherwise a later
            // Remove would look up an old index in the newly filled list.
            for (Animator* a : list_)
                if (a) a->registryIndex_ = SIZE_MAX;
            list_.clear();
            holes_ = false;
            AnimatorController::ClearCache();
            AnimationClip::ClearCache();
        });
    }
    void Run() {
        // The count is taken before the pass, so an animator enabled by an event handler is
        // appended behind it and first advances in the next frame.
        size_t count = list_.size();
        for (size_t i = 0; i < count; ++i)
            if (Animator* a = list_[i]; a && !IsTimeHeld(a->entity()))
                a->Advance(a->unscaledTime ? Time::unscaledDeltaTime : Time::deltaTime);
        if (!holes_) return;
        list_.erase(std::remove(list_.begin(), list_.end(), nullptr), list_.end());
        // Compacting shifts the entries, and Remove finds an animator by its stored index, so
        // every index is written again.
        for (size_t i = 0; i < list_.size(); ++i) list_[i]->registryIndex_ = i;
        holes_ = false;
    }
    std::vector<Animator*> list_;
    bool holes_ = false;
};

Quaternion FromEuler(Vector3 degrees) {
    return math::Euler(degrees);
}

}  // namespace

// ---- binding ----

bool Animator::EnsureBound() const {
    // Compares against the public field, so assigning runtimeAnimatorController directly also
    // takes effect, at the next call that needs the binding. The const_cast lets const queries
    // such as GetBool or HasState trigger that binding.
    if (dirty_ || bound_ != runtimeAnimatorController) const_cast<Animator*>(this)->Bind();
    return bound_ != nullptr;
}

void Animator::SetController(AnimatorControllerAsset controller) {
    runtimeAnimatorController = std::move(controller);
    EnsureBound();
}

// Puts back the values read by Bind. Parts that have been destroyed since, or that were never
// found, are skipped. It pairs parts_ with the bindings of bound_, so it must run while bound_ is
// still the controller those parts were read for.
void Animator::RestoreRestPose() {
    if (!bound_) return;
    for (size_t b = 0; b < parts_.size() && b < bound_->bindings.size(); ++b) {
        Entity* e = parts_[b].entity.Get();
        if (!e) continue;
        Transform& t = e->transform();
        switch (bound_->bindings[b].property) {
            case AnimatedProperty::Position:
                t.localPosition = parts_[b].restPosition;
                break;
            case AnimatedProperty::Rotation:
                t.localRotation = parts_[b].restRotation;
                break;
            case AnimatedProperty::Scale:
                t.localScale = parts_[b].restScale;
                break;
            case AnimatedProperty::Active:
                // SetActive is called only on a real change, because it runs the part's enable and
                // disable callbacks.
                if (e->activeSelf() != (parts_[b].restValue.x >= 0.5f))
                    e->SetActive(parts_[b].restValue.x >= 0.5f);
                break;
            case AnimatedProperty::Component:
                if (Component* c = parts_[b].component.Get())
                    bound_->bindings[b].target->set(*c, parts_[b].restValue);
                break;
        }
    }
}

void Animator::Bind() {
    // The old controller's pose must not leak into the new one's rest values.
    if (bound_ != runtimeAnimatorController) RestoreRestPose();
    // Assigned only after the restore above, which still needs the old controller's bindings to
    // know what each entry of parts_ means.
    bound_ = runtimeAnimatorController;
    dirty_ = false;
    parts_.clear();
    if (!bound_) {
        params_.clear();
        layers_.clear();
        return;
    }
    // Sized up front so that entry b belongs to binding b even when a part is missing. A missing
    // part keeps an empty entity reference, and the restore and apply loops pass over it.
    parts_.resize(bound_->bindings.size());
    for (size_t b = 0; b < bound_->bindings.size(); ++b) {
        const std::string& path = bound_->bindings[b].path;
        Entity* e = path.empty() ? &entity() : entity().Find(path);
        if (!e) {
            Warn("part:" + path, "Animator on " + entity().name() + ": controller " + bound_->name +
                                     " animates a part \"" + path + "\" the model does not have");
            continue;
        }
        parts_[b] = {e,
                     e->transform().localPosition,
                     e->transform().localRotation,
                     e->transform().localScale,
                     {},
                     Vector4{e->activeSelf() ? 1.0f : 0.0f, 0, 0, 0}};
        const AnimatorBinding& binding = bound_->bindings[b];
        if (binding.property == AnimatedProperty::Component) {
            Component* c = AnimatableProperties::FindComponent(*e, binding.componentType);
            if (!c) {
                Warn("component:" + path + ":" + binding.componentType,
                     "Animator on " + entity().name() + ": controller " + bound_->name + " animates " +
                         binding.componentType + "." + binding.target->name + " of \"" + path +
                         "\", which has no " + binding.componentType);
                continue;
            }
            parts_[b].component = c;
            parts_[b].restValue = binding.target->get(*c);
        }
    }
    pose_.assign(parts_.size(), Pose{});
    scratchA_.assign(parts_.size(), Pose{});
    scratchB_.assign(parts_.size(), Pose{});
    ResetMachine();
}

// Reads the rest values again without losing the machine's progress. Bind ends in ResetMachine,
// which would return every layer to its default state, so parameters and layers are copied out
// first. They go back only if the same controller was bound again, since their indices mean
// nothing in another one.
void Animator::Rebind() {
    RestoreRestPose();
    AnimatorControllerAsset keep = bound_;
    std::vector<float> params = params_;
    std::vector<LayerRun> layers = layers_;
    bound_ = nullptr;  // forces a fresh read of the parts, then the machine's state is put back
    Bind();
    if (bound_ == keep) {
        params_ = std::move(params);
        layers_ = std::move(layers);
    }
}

void Animator::ResetMachine() {
    params_.clear();
    layers_.clear();
    events_.clear();
    if (!bound_) return;
    // Triggers start unset whatever default the controller gives; the other types take their
    // default value.
    for (const AnimatorParameter& p : bound_->parameters)
        params_.push_back(p.type == AnimatorParameterType::Trigger ? 0.0f : p.defaultValue);
    layers_.resize(bound_->layers.size());
    for (size_t l = 0; l < layers_.size(); ++l) {
        layers_[l].weight = bound_->layers[l].weight;
        Enter(layers_[l].playing, static_cast<int>(l), bound_->layers[l].defaultState, 0);
    }
}

void Animator::OnEnable() {
    // OnDisable only sets the flag, and the reset itself waits until here. Until then a disabled
    // animator still reports the state it stopped in.
    if (resetOnEnable_) {
        resetOnEnable_ = false;
        if (EnsureBound()) ResetMachine();
    }
    AnimatorRegistry::Get().Add(this);
}

void Animator::OnDisable() {
    AnimatorRegistry::Get().Remove(this);
    if (!keepAnimatorStateOnDisable) resetOnEnable_ = true;
}

void Animator::OnDestroy() {
    AnimatorRegistry::Get().Remove(this);
}

// Logs a line once per key for this animator. Many of these problems would otherwise repeat every
// frame, so a new warning needs a key that tells its cause apart from the others.
void Animator::Warn(const std::string& key, const std::string& line) const {
    if (std::find(warned_.begin(), warned_.end(), key) != warned_.end()) return;
    warned_.push_back(key);
    Log::Warning(line);
}

// ---- parameters ----

int Animator::Param(std::string_view name, AnimatorParameterType type, const char* op) const {
    if (!EnsureBound()) {
        Warn(std::string("nocontroller:") + op, "Animator on " + entity().name() + ": " + op + "(\"" +
                                                    std::string(name) + "\") without a controller");
        return -1;
    }
    int i = bound_->FindParameter(name);
    if (i < 0) {
        Warn("param:" + std::string(name), "Animator on " + entity().name() + ": parameter \"" +
                                               std::string(name) + "\" does not exist in " + bound_->name);
        return -1;
    }
    if (bound_->parameters[i].type != type) {
        Warn("type:" + std::string(name), "Animator on " + entity().name() + ": " + op + " on parameter \"" +
                                              std::string(name) + "\" of another type");
        return -1;
    }
    return i;
}

void Animator::SetTrigger(std::string_view name) {
    // The trigger stays at 1 until a transition that tests it begins, ResetTrigger clears it, or
    // the machine is reset. It can therefore wait several frames, for example until a running
    // cross-fade ends.
    if (int i = Param(name, AnimatorParameterType::Trigger, "SetTrigger"); i >= 0) params_[i] = 1;
}
void Animator::ResetTrigger(std::string_view name) {
    if (int i = Param(name, AnimatorParameterType::Trigger, "ResetTrigger"); i >= 0) params_[i] = 0;
}
void Animator::SetBool(std::string_view name, bool value) {
    if (int i = Param(name, AnimatorParameterType::Bool, "SetBool"); i >= 0) params_[i] = value ? 1.0f : 0.0f;
}
bool Animator::GetBool(std::string_view name) const {
    int i = Param(name, AnimatorParameterType::Bool, "GetBool");
    return i >= 0 && params_[i] != 0;
}
void Animator::SetFloat(std::string_view name, float value) {
    if (int i = Param(name, AnimatorParameterType::Float, "SetFloat"); i >= 0) params_[i] = value;
}
float Animator::GetFloat(std::string_view name) const {
    int i = Param(name, AnimatorParameterType::Float, "GetFloat");
    return i >= 0 ? params_[i] : 0.0f;
}
void Animator::SetInteger(std::string_view name, int value) {
    // All parameters are stored as floats, which hold whole numbers exactly only up to 16777216;
    // 16777217 would read back as 16777216.
    if (int i = Param(name, AnimatorParameterType::Int, "SetInteger"); i >= 0)
        params_[i] = static_cast<float>(value);
}
int Animator::GetInteger(std::string_view name) const {
    int i = Param(name, AnimatorParameterType::Int, "GetInteger");
    return i >= 0 ? static_cast<int>(params_[i]) : 0;
}
bool Animator::HasParameter(std::string_view name) const {
    return EnsureBound() && bound_->FindParameter(name) >= 0;
}

// ---- states and layers ----

void Animator::Enter(Playback& p, int layer, int state, float normalizedTime) const {
    const AnimatorState& s = bound_->layers[layer].states[state];
    p.state = state;
    p.time = static_cast<double>(normalizedTime) * s.length;
    p.prevTime = p.time;
    p.fromStart = normalizedTime == 0;
}

bool Animator::HasState(int layer, std::string_view state) const {
    return EnsureBound() && bound_->FindState(layer, state) >= 0;
}

void Animator::Play(std::string_view state, int layer, float normalizedTime) {
    if (!EnsureBound()) {
        Warn("nocontroller:Play", "Animator on " + entity().name() + ": Play(\"" + std::string(state) +
                                      "\") without a controller");
        return;
    }
    int found = -1;
    // A negative layer means the first layer, in order, that has a state of this name.
    if (layer < 0) {
        for (int l = 0; l < static_cast<int>(bound_->layers.size()) && found < 0; ++l)
            if (bound_->FindState(l, state) >= 0) layer = l, found = bound_->FindState(l, state);
    } else {
        found = bound_->FindState(layer, state);
    }
    if (found < 0) {
        Warn("state:" + std::string(state), "Animator on " + entity().name() + ": Play: no state \"" +
                                                std::string(state) + "\" in " + bound_->name);
        return;
    }
    LayerRun& run = layers_[layer];
    bool same = !run.inTransition && run.playing.state == found;
    run.inTransition = false;
    // The new epoch makes DispatchEvents drop events already collected for this layer, so events
    // of the state being left do not fire after Play.
    ++run.epoch;
    // Negative infinity asks for the state without a restart: if it is already playing outside a
    // transition it carries on, otherwise it starts at 0. Positive infinity and NaN also become 0
    // below.
    if (std::isinf(normalizedTime) && normalizedTime < 0) {
        if (same) return;
        normalizedTime = 0;
    }
    if (!std::isfinite(normalizedTime)) normalizedTime = 0;
    Enter(run.playing, layer, found, normalizedTime);
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    AnimatorStateInfo info;
    if (!EnsureBound() || layer < 0 || layer >= static_cast<int>(layers_.size())) return info;
    const LayerRun& run = layers_[layer];
    // Begin makes the destination the playing state at once and keeps the old one in fading.
    // During a cross-fade the current state is thus the fading one, and GetNextAnimatorStateInfo
    // reports the playing one. The normalized time is not wrapped: 2.25 is a quarter into the
    // third loop.
    const Playback& p = run.inTransition ? run.fading : run.playing;
    const AnimatorState& s = bound_->layers[layer].states[p.state];
    return {s.name, static_cast<float>(p.time / s.length), s.length, s.speed, s.loop};
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
    AnimatorStateInfo info;
    if (!EnsureBound() || layer < 0 || layer >= static_cast<int>(layers_.size()) ||
        !layers_[layer].inTransition)
        return info;
    const Playback& p = layers_[layer].playing;
    const AnimatorState& s = bound_->layers[layer].states[p.state];
    return {s.name, static_cast<float>(p.time / s.length), s.length, s.speed, s.loop};
}

bool Animator::IsInTransition(int layer) const {
    return EnsureBound() && layer >= 0 && layer < static_cast<int>(layers_.size()) &&
           layers_[layer].inTransition;
}

int Animator::layerCount() const {
    return EnsureBound() ? static_cast<int>(layers_.size()) : 0;
}

float Animator::GetLayerWeight(int layer) const {
    if (!EnsureBound() || layer < 0 || layer >= static_cast<int>(layers_.size())) return 0;
    return layers_[layer].weight;
}

void Animator::SetLayerWeight(int layer, float weight) {
    if (!EnsureBound() || layer <= 0 || layer >= static_cast<int>(layers_.size()))
        return;  // the base counts fully
    layers_[layer].weight = std::clamp(weight, 0.0f, 1.0f);
}

// ---- the machine ----

bool Animator::ConditionsHold(const AnimatorTransition& t) const {
    for (const AnimatorCondition& c : t.conditions) {
        float v = params_[c.parameter];
        bool ok = false;
        switch (c.mode) {
            case AnimatorConditionMode::If:
                ok = v != 0;
                break;
            case AnimatorConditionMode::IfNot:
                ok = v == 0;
                break;
            case AnimatorConditionMode::Greater:
                ok = v > c.threshold;
                break;
            case AnimatorConditionMode::Less:
                ok = v < c.threshold;
                break;
            case AnimatorConditionMode::Equals:
                ok = v == c.threshold;
                break;
            case AnimatorConditionMode::NotEqual:
                ok = v != c.threshold;
                break;
        }
        if (!ok) return false;
    }
    return true;
}

const AnimatorTransition* Animator::FindTransition(int layer) {
    const AnimatorLayer& L = bound_->layers[layer];
    const Playback& p = layers_[layer].playing;
    const AnimatorState& s = L.states[p.state];
    // Clock positions in lengths of the state, after and before its last step. Both are needed to
    // notice an exit point that was jumped over within one frame.
    double n1 = p.time / s.length, n0 = p.prevTime / s.length;
    auto exitReached = [&](const AnimatorTransition& t) {
        if (!t.hasExitTime) return true;
        // Example for a loop with exit time 0.75: a step from 0.7 to 1.1 ends at fraction 0.1,
        // below 0.75, but floor(0.35) = 0 exceeds floor(-0.05) = -1, so the exit counts as passed.
        // Without the second test a long frame could miss it.
        double e = t.exitTime;
        // On a looping state an exit time below 1 comes round every cycle.
        if (s.loop && e < 1) return n1 - std::floor(n1) >= e || std::floor(n1 - e) > std::floor(n0 - e);
        // The clock is not clamped when a state ends, so exit times above 1 work too: 1.5 on a 2
        // second state is reached after 3 seconds of state time.
        return n1 >= e;
    };
    // Any-state transitions are tried before the state's own, and within each list the first match
    // wins, so the order in the controller is a priority. The self check keeps a condition that
    // stays true from restarting the state every frame.
    for (const AnimatorTransition& t : L.anyStateTransitions) {
        if (t.destination == p.state && !t.canTransitionToSelf) continue;
        if (ConditionsHold(t) && exitReached(t)) return &t;
    }
    for (const AnimatorTransition& t : s.transitions)
        if (ConditionsHold(t) && exitReached(t)) return &t;
    return nullptr;
}

void Animator::Begin(int layer, const AnimatorTransition& t) {
    // A trigger is spent by the transition that used it.
    for (const AnimatorCondition& c : t.conditions)
        if (bound_->parameters[c.parameter].type == AnimatorParameterType::Trigger) params_[c.parameter] = 0;
    LayerRun& run = layers_[layer];
    ++run.epoch;
    if (t.duration > 0) {
        // The copy must be made before Enter overwrites playing with the destination.
        run.fading = run.playing;
        run.inTransition = true;
        run.elapsed = 0;
        run.duration = t.duration;
    } else {
        run.inTransition = false;
    }
    Enter(run.playing, layer, t.destination, t.offset);
}

void Animator::Step(Playback& p, int layer, double seconds) {
    const AnimatorState& s = bound_->layers[layer].states[p.state];
    p.prevTime = p.time;
    p.time += seconds * s.speed;
    // A paused step leaves fromStart set, so an event at time 0 is not lost when the first frames
    // have no elapsed time.
    if (p.time != p.prevTime) {
        if (fireEvents && s.clip && !s.clip->events.empty()) CollectEvents(s, p, layer);
        p.fromStart = false;
    }
}

void Animator::CollectEvents(const AnimatorState& s, const Playback& p, int layer) {
    const auto& evs = s.clip->events;
    const double L = s.length;
    const uint32_t epoch = layers_[layer].epoch;
    const double t0 = p.prevTime, t1 = p.time;
    const bool forward = t1 > t0;
    // An event at t fires when the clock passes it: t0 < t <= t1 going forward (t0 <= t on a fresh start),
    // t1 <= t < t0 going backward.
    auto inRange = [&](double t) {
        if (forward) return (p.fromStart ? t >= t0 : t > t0) && t <= t1;
        return t >= t1 && t < t0;
    };
    auto push = [&](const AnimationEvent& e) { events_.push_back({&e, s.clip.get(), layer, epoch}); };
    // Going backward, the events are walked from last to first, so handlers run in the order the
    // clock passes them.
    if (!s.loop) {
        if (forward)
            for (const AnimationEvent& e : evs) {
                if (inRange(e.time)) push(e);
            }
        else
            for (size_t i = evs.size(); i-- > 0;)
                if (inRange(evs[i].time)) push(evs[i]);
        return;
    }
    // Looping: every cycle the clock passes fires the clip's events again, capped against absurd frame steps.
    constexpr long kMaxCycles = 64;
    // Cycle numbers of both ends of the step. With a length of 1, a step from 0.9 to 1.1 covers
    // cycles 0 and 1: an event at 0.95 fires from cycle 0, and one at 0.05 fires from cycle 1, at
    // 1.05.
    long c0 = static_cast<long>(std::floor(std::min(t0, t1) / L));
    long c1 = static_cast<long>(std::floor(std::max(t0, t1) / L));
    if (c1 - c0 > kMaxCycles) {
        Warn("cycles", "Animator on " + entity().name() + ": one frame spans more than " +
                           std::to_string(kMaxCycles) + " loops of " + s.name +
                           "; later events of that frame are dropped");
        if (forward)
            c1 = c0 + kMaxCycles;
        else
            c0 = c1 - kMaxCycles;
    }
    if (forward) {
        for (long c = c0; c <= c1; ++c)
            for (const AnimationEvent& e : evs)
                if (inRange(c * L + e.time)) push(e);
    } else {
        for (long c = c1; c >= c0; --c)
            for (size_t i = evs.size(); i-- > 0;)
                if (inRange(c * L + evs[i].time)) push(evs[i]);
    }
}

Animator::Pose Animator::Rest(int b) const {
    const Part& part = parts_[b];
    switch (bound_->bindings[b].property) {
        case AnimatedProperty::Position:
            return {Vector4(part.restPosition, 0), {}};
        case AnimatedProperty::Rotation:
            return {Vector4{0}, part.restRotation};
        case AnimatedProperty::Scale:
            return {Vector4(part.restScale, 0), {}};
        case AnimatedProperty::Active:
        case AnimatedProperty::Component:
            return {part.restValue, {}};
    }
    return {};
}

// Overwrites only the values the clip has tracks for, so the caller must first fill out with rest
// values. A state without a clip leaves them all at rest.
void Animator::Sample(const AnimatorState& s, double time, std::vector<Pose>& out) const {
    if (!s.clip) return;
    double t = time;
    if (s.loop) {
        t = std::fmod(t, static_cast<double>(s.length));
        // fmod keeps the sign of its input, so a clock running backward needs this: -0.2 in a 0.8
        // second loop becomes 0.6.
        if (t < 0) t += s.length;
    } else {
        t = std::clamp(t, 0.0, static_cast<double>(s.length));
    }
    const auto& tracks = s.clip->tracks;
    for (size_t i = 0; i < tracks.size(); ++i) {
        int b = s.trackBindings[i];
        Vector4 v = tracks[i].Sample(static_cast<float>(t));
        if (tracks[i].property == AnimatedProperty::Rotation)
            out[b].q = FromEuler(Vector3(v));
        else
            out[b].v = v;
    }
}

void Animator::Blend(Pose& into, const Pose& from, int b, float w) const {
    const AnimatorBinding& binding = bound_->bindings[b];
    if (binding.property == AnimatedProperty::Rotation)
        into.q = glm::slerp(into.q, from.q, w);
    else if (binding.property == AnimatedProperty::Active ||
             (binding.target && binding.target->kind == PropertyKind::Bool))
        into.v = w >= 0.5f ? from.v : into.v;  // on/off values switch half-way through a cross-fade
    else
        into.v = into.v + (from.v - into.v) * w;
}

void Animator::ApplyPose() {
    const int n = static_cast<int>(parts_.size());
    for (size_t l = 0; l < layers_.size(); ++l) {
        const AnimatorLayer& L = bound_->layers[l];
        const LayerRun& run = layers_[l];
        // The base layer always counts fully, matching SetLayerWeight, which ignores layer 0.
        const float weight = l == 0 ? 1.0f : run.weight;
        if (weight <= 0) continue;
        // Values a state does not animate fall back to the rest pose, so nothing sticks from an earlier
        // state.
        const std::vector<int>* touched = &L.bindings;
        if (l == 0) {
            for (int b = 0; b < n; ++b) scratchA_[b] = Rest(b);
        } else {
            // Upper layers touch only their own bindings; the other scratch entries are leftovers
            // from earlier layers and must not be read. A binding that the layer lists but its
            // current state does not animate is pulled toward the rest value, not left to the
            // layers below.
            for (int b : *touched) scratchA_[b] = Rest(b);
        }
        Sample(L.states[run.playing.state], run.playing.time, scratchA_);
        if (run.inTransition && run.duration > 0) {
            // The share of the new state: 0.1 seconds into a 0.4 second fade gives 0.25, so the
            // old state still counts for three quarters.
            float w = std::clamp(run.elapsed / run.duration, 0.0f, 1.0f);
            if (l == 0)
                for (int b = 0; b < n; ++b) scratchB_[b] = Rest(b);
            else
                for (int b : *touched) scratchB_[b] = Rest(b);
            Sample(L.states[run.fading.state], run.fading.time, scratchB_);
            auto mix = [&](int b) {
                Pose p = scratchB_[b];
                Blend(p, scratchA_[b], b, w);
                scratchA_[b] = p;
            };
            if (l == 0)
                for (int b = 0; b < n; ++b) mix(b);
            else
                for (int b : *touched) mix(b);
        }
        if (l == 0) {
            for (int b = 0; b < n; ++b) pose_[b] = scratchA_[b];
        } else {
            // Mixes this layer over the result of those below: a value of 2 from below and 6 here
            // at weight 0.25 gives 3.
            for (int b : *touched) Blend(pose_[b], scratchA_[b], b, weight);
        }
    }
    // Written on every advance, so whatever else sets a bound value is overwritten while the
    // animator runs.
    for (int b = 0; b < n; ++b) {
        Entity* e = parts_[b].entity.Get();
        if (!e) continue;
        Transform& t = e->transform();
        switch (bound_->bindings[b].property) {
            case AnimatedProperty::Position:
                t.localPosition = Vector3(pose_[b].v);
                break;
            case AnimatedProperty::Rotation:
                t.localRotation = pose_[b].q;
                break;
            case AnimatedProperty::Scale:
                t.localScale = Vector3(pose_[b].v);
                break;
            case AnimatedProperty::Active:
                // Only a change is applied: activation runs the part's enable and disable callbacks.
                if (e->activeSelf() != (pose_[b].v.x >= 0.5f)) e->SetActive(pose_[b].v.x >= 0.5f);
                break;
            case AnimatedProperty::Component:
                if (Component* c = parts_[b].component.Get()) bound_->bindings[b].target->set(*c, pose_[b].v);
                break;
        }
    }
}

void Animator::DispatchEvents() {
    if (events_.empty()) return;
    std::vector<PendingEvent> events;
    // The list is taken over before any handler runs, since a handler may cause a ResetMachine,
    // which clears events_.
    events.swap(events_);
    Ref<Animator> self = this;
    AnimatorControllerAsset controller = bound_;  // keeps the clips alive while handlers run
    Entity& owner = entity();
    for (const PendingEvent& pe : events) {
        // A handler may disable or destroy this animator, swap its controller or Play another state.
        if (!self || !isActiveAndEnabled() || bound_ != controller || !fireEvents) break;
        // Play raised the layer's epoch after this event was collected, so the event belongs to
        // playback that has been replaced. Events of other layers still go out.
        if (layers_[pe.layer].epoch != pe.epoch) continue;
        if (owner.SendMessage(pe.event->function, pe.event->arg) == 0)
            Warn("event:" + pe.event->function, "Animation event " + pe.event->function + " of clip " +
                                                    pe.clip->name + " on " + owner.name() +
                                                    " has no receiver");
    }
}

void Animator::Advance(float dt) {
    if (!EnsureBound()) return;
    const double step = static_cast<double>(dt) * speed;
    for (int l = 0; l < static_cast<int>(layers_.size()); ++l) {
        LayerRun& run = layers_[l];
        // A transition is judged on the clock left by the previous frame, and none starts while
        // another is fading. Layers go in order, so a trigger spent by a lower layer is already
        // cleared when a higher one looks for it.
        if (!run.inTransition)
            if (const AnimatorTransition* t = FindTransition(l)) Begin(l, *t);
        // Events of the state being left still fire while it fades out.
        if (run.inTransition) Step(run.fading, l, step);
        Step(run.playing, l, step);
        if (run.inTransition) {
            // The absolute value lets fades finish when speed is negative. Fades follow speed as
            // well: at speed 2 a 0.4 second fade takes 0.2 seconds, and at 0 it stands still.
            run.elapsed += static_cast<float>(std::abs(step));
            if (run.elapsed >= run.duration) run.inTransition = false;
        }
    }
    ApplyPose();
    // Comes last because handlers may change the controller, the state or the animator itself, and
    // because they then see the parts in this frame's pose.
    DispatchEvents();
}

}  // namespace engine
