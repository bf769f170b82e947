/*
 * Builds animator controllers from JSON and keeps the loaded ones in a cache keyed by asset path.
 * Load reads the text, FromText parses it, and FromJson hands the document to a Reader that fills
 * the controller: parameters first, then one layer at a time. Inside a layer, states come before
 * transitions, since a transition names its destination and must end up holding an index. A bad
 * item is usually logged and dropped while the rest loads; a value of the wrong JSON type or a
 * result with no layers yields null. At the bottom, the field codec stores a controller as its
 * path and reads it back through Load.
 */
#include "engine/animation/AnimatorController.h"

#include <algorithm>
#include <map>

#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/core/FileSystem.h"
#include "engine/core/Log.h"

namespace engine {

using nlohmann::json;

namespace {

// A function-local static, so the map is built on first use whatever the order of static
// initialisation. The std::less<> comparator lets Load search with a string_view without making a
// string first.
std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>>& cache() {
    static std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>> c;
    return c;
}

// Returns the controller-wide slot for what a track animates, adding one if no earlier track has
// the same path, property, target and component type. Two clips that move the same property of the
// same part therefore share one index. Slots are only appended, so indices already handed out stay
// valid.
int BindingIndex(AnimatorController& c, const AnimationTrack& track) {
    for (size_t i = 0; i < c.bindings.size(); ++i)
        if (c.bindings[i].property == track.property && c.bindings[i].path == track.path &&
            c.bindings[i].target == track.target && c.bindings[i].componentType == track.componentType)
            return static_cast<int>(i);
    c.bindings.push_back({track.path, track.property, track.componentType, track.target});
    return static_cast<int>(c.bindings.size() - 1);
}

// Fills one controller that it holds by reference and does not own. Call Parameters before Layer,
// because conditions are resolved to parameter indices as they are read. The source string serves
// only log lines and the labels of inline clips.
class Reader {
public:
    Reader(AnimatorController& c, std::string_view source) : c_(c), source_(source) {}

    void Fail(const std::string& what) const { Log::Error("Animator controller " + source_ + ": " + what); }

    void Parameters(const json& list) {
        if (!list.is_array()) {
            Fail("\"parameters\" is not an array");
            return;
        }
        for (const json& pj : list) {
            if (!pj.is_object() || !pj.contains("name") || !pj["name"].is_string()) {
                Fail("a parameter has no \"name\"");
                continue;
            }
            AnimatorParameter p;
            p.name = pj["name"].get<std::string>();
            // A missing type means trigger. An unknown word skips just this parameter, and any
            // condition that names it then fails as undeclared.
            std::string type = pj.value("type", std::string("trigger"));
            if (type == "trigger")
                p.type = AnimatorParameterType::Trigger;
            else if (type == "bool")
                p.type = AnimatorParameterType::Bool;
            else if (type == "float")
                p.type = AnimatorParameterType::Float;
            else if (type == "int")
                p.type = AnimatorParameterType::Int;
            else {
                Fail("parameter " + p.name + " has unknown type \"" + type + "\"");
                continue;
            }
            // The default is kept as a float whatever the declared type: true becomes 1, false 0,
            // and an int is converted. A value of another kind is logged, but the parameter is
            // still added with the default it was constructed with.
            if (pj.contains("default")) {
                const json& d = pj["default"];
                if (d.is_boolean())
                    p.defaultValue = d.get<bool>() ? 1.0f : 0.0f;
                else if (d.is_number())
                    p.defaultValue = d.get<float>();
                else
                    Fail("parameter " + p.name + ": \"default\" must be a bool or a number");
            }
            // The first declaration wins. Names have to be unique because FindParameter stops at
            // the first match.
            if (c_.FindParameter(p.name) >= 0) {
                Fail("parameter " + p.name + " is declared twice");
                continue;
            }
            c_.parameters.push_back(std::move(p));
        }
    }

    // Destinations are names until every state of the layer is known.
    struct Pending {
        // List and index are stored instead of a pointer to the transition, because a later
        // push_back may reallocate the list. The list itself stays put: no state is added to the
        // layer once its transitions are being read.
        std::vector<AnimatorTransition>* list;
        size_t index;
        std::string to;
        std::string from;
    };

    // Appends one transition to out and queues its destination name for ResolvePending. On a
    // logged failure it returns false and leaves out untouched. One bad condition drops the whole
    // transition, since keeping it without that test would let it fire more easily than the file
    // asks.
    bool Transition(const json& tj, std::vector<AnimatorTransition>& out, const std::string& from) {
        if (!tj.is_object() || !tj.contains("to") || !tj["to"].is_string()) {
            Fail("a transition of " + from + " has no \"to\" state");
            return false;
        }
        AnimatorTransition t;
        t.hasExitTime = tj.value("hasExitTime", false);
        t.exitTime = tj.value("exitTime", 1.0f);
        // A negative duration is clamped, so -0.2 becomes 0.
        t.duration = std::max(0.0f, tj.value("duration", 0.0f));
        t.offset = tj.value("offset", 0.0f);
        t.canTransitionToSelf = tj.value("canTransitionToSelf", true);
        if (tj.contains("conditions")) {
            if (!tj["conditions"].is_array()) {
                Fail("\"conditions\" of a transition of " + from + " is not an array");
                return false;
            }
            for (const json& cj : tj["conditions"]) {
                if (!cj.is_object() || !cj.contains("param") || !cj["param"].is_string()) {
                    Fail("a condition of " + from + " has no \"param\"");
                    return false;
                }
                std::string param = cj["param"].get<std::string>();
                AnimatorCondition cond;
                // Conditions keep the index, not the name, so the parameter list must not be
                // reordered after this.
                cond.parameter = c_.FindParameter(param);
                if (cond.parameter < 0) {
                    Fail("transition " + from + " -> " + tj["to"].get<std::string>() +
                         " tests undeclared parameter " + param);
                    return false;
                }
                std::string mode = cj.value("mode", std::string("if"));
                static const std::pair<const char*, AnimatorConditionMode> modes[] = {
                    {"if", AnimatorConditionMode::If},
                    {"ifNot", AnimatorConditionMode::IfNot},
                    {"greater", AnimatorConditionMode::Greater},
                    {"less", AnimatorConditionMode::Less},
                    {"equals", AnimatorConditionMode::Equals},
                    {"notEqual", AnimatorConditionMode::NotEqual}};
                bool known = false;
                for (auto& [n, m] : modes)
                    if (mode == n) cond.mode = m, known = true;
                if (!known) {
                    Fail("condition on " + param + " has unknown mode \"" + mode + "\"");
                    return false;
                }
                auto type = c_.parameters[cond.parameter].type;
                bool numeric = type == AnimatorParameterType::Float || type == AnimatorParameterType::Int;
                bool flag =
                    cond.mode == AnimatorConditionMode::If || cond.mode == AnimatorConditionMode::IfNot;
                // Float and int parameters need a comparing mode, bool and trigger need a flag
                // mode, so the pair is wrong when both booleans agree. A float with "if" gives
                // true == true and is refused; a bool with "greater" gives false == false and is
                // refused. The second test also refuses "ifNot" on a trigger.
                if (numeric == flag ||
                    (type == AnimatorParameterType::Trigger && cond.mode != AnimatorConditionMode::If)) {
                    Fail("condition mode \"" + mode + "\" does not suit parameter " + param);
                    return false;
                }
                cond.threshold = cj.value("threshold", 0.0f);
                t.conditions.push_back(cond);
            }
        }
        if (t.conditions.empty() && !t.hasExitTime) {
            Fail("transition " + from + " -> " + tj["to"].get<std::string>() +
                 " has neither conditions nor an exit time; it would fire every frame and is ignored");
            return false;
        }
        out.push_back(std::move(t));
        // Queued after the push, so size() - 1 is the slot of the transition just added.
        pending_.push_back({&out, out.size() - 1, tj["to"].get<std::string>(), from});
        return true;
    }

    // Turns the queued names into state indices and must run before another layer is appended: the
    // queue points at lists inside this layer, which may move when the layer vector grows. Within
    // one list the queue holds rising indices. If entry 1 of 0, 1, 2 is bad, entry 2 is already
    // settled when the erase shifts it down to 1.
    void ResolvePending(AnimatorLayer& layer, int layerIndex) {
        // Remove the ones that name no state, back to front so indices stay valid.
        for (size_t i = pending_.size(); i-- > 0;) {
            auto& [list, index, to, from] = pending_[i];
            int dest = c_.FindState(layerIndex, to);
            if (dest < 0) {
                Fail("transition " + from + " -> " + to + " names no state of layer " + layer.name);
                list->erase(list->begin() + static_cast<long>(index));
            } else {
                (*list)[index].destination = dest;
            }
        }
        pending_.clear();
    }

    // Fills the layer the caller has just appended, so layerIndex must be that of the last one. If
    // no state survives, it returns with the states empty and the caller removes the layer.
    void Layer(const json& lj, int layerIndex) {
        AnimatorLayer& layer = c_.layers.back();
        layer.name = lj.value("name", "Layer " + std::to_string(layerIndex));
        // The first layer has weight 1 whatever the file says; later ones default to 1.
        layer.weight = layerIndex == 0 ? 1.0f : lj.value("weight", 1.0f);
        if (!lj.contains("states") || !lj["states"].is_array() || lj["states"].empty()) {
            Fail("layer " + layer.name + " has no \"states\"");
            return;
        }
        // States first (transitions refer to them by name), then transitions.
        for (const json& sj : lj["states"]) {
            if (!sj.is_object() || !sj.contains("name") || !sj["name"].is_string()) {
                Fail("a state of layer " + layer.name + " has no \"name\"");
                continue;
            }
            AnimatorState s;
            s.name = sj["name"].get<std::string>();
            if (c_.FindState(layerIndex, s.name) >= 0) {
                Fail("state " + s.name + " appears twice in layer " + layer.name);
                continue;
            }
            // A state whose clip is absent or failed to load is still kept, so transitions to it
            // resolve. It then has no bindings, a length of 1 second, and does not loop unless the
            // file says so.
            if (sj.contains("clip")) {
                const json& cj = sj["clip"];
                if (cj.is_string())
                    s.clip = AnimationClip::Load(cj.get<std::string>());
                else if (cj.is_object())
                    s.clip = AnimationClip::FromJson(cj, source_ + ":" + s.name);
                else if (!cj.is_null())
                    Fail("state " + s.name + ": \"clip\" must be a path or a clip object");
            }
            s.speed = sj.value("speed", 1.0f);
            // The state's own "loop" overrides the clip's flag, so states sharing a clip can
            // differ.
            s.loop = sj.value("loop", s.clip ? s.clip->loop : false);
            s.length = s.clip ? s.clip->length : 1.0f;
            // Gives one entry per track in track order, so trackBindings[i] belongs to
            // clip->tracks[i].
            if (s.clip)
                for (const AnimationTrack& track : s.clip->tracks)
                    s.trackBindings.push_back(BindingIndex(c_, track));
            layer.states.push_back(std::move(s));
        }
        if (layer.states.empty()) return;
        for (size_t i = 0; i < layer.states.size(); ++i) {
            const json* sj = nullptr;
            for (const json& candidate : lj["states"])
                if (candidate.is_object() && candidate.value("name", std::string()) == layer.states[i].name)
                    sj = &candidate;
            if (!sj || !sj->contains("transitions")) continue;
            if (!(*sj)["transitions"].is_array()) {
                Fail("\"transitions\" of " + layer.states[i].name + " is not an array");
                continue;
            }
            for (const json& tj : (*sj)["transitions"])
                Transition(tj, layer.states[i].transitions, layer.states[i].name);
        }
        if (lj.contains("anyStateTransitions")) {
            if (lj["anyStateTransitions"].is_array())
                for (const json& tj : lj["anyStateTransitions"])
                    Transition(tj, layer.anyStateTransitions, "Any State");
            else
                Fail("\"anyStateTransitions\" of layer " + layer.name + " is not an array");
        }
        ResolvePending(layer, layerIndex);
        // State 0 is the default when the key is missing. A value that is not a string, or names
        // no state, is logged and also leaves 0.
        layer.defaultState = 0;
        if (lj.contains("defaultState")) {
            int d = lj["defaultState"].is_string()
                        ? c_.FindState(layerIndex, lj["defaultState"].get<std::string>())
                        : -1;
            if (d < 0)
                Fail("default state of layer " + layer.name + " names no state; using " +
                     layer.states[0].name);
            else
                layer.defaultState = d;
        }
        // Collects every binding that some state of this layer animates, once each in order of
        // first use. States with bindings 0, 1 and 1, 2 give the layer 0, 1, 2.
        for (const AnimatorState& s : layer.states)
            for (int b : s.trackBindings)
                if (std::find(layer.bindings.begin(), layer.bindings.end(), b) == layer.bindings.end())
                    layer.bindings.push_back(b);
    }

private:
    AnimatorController& c_;
    std::string source_;
    std::vector<Pending> pending_;
};

}  // namespace

// Linear search for an exact, case-sensitive name; -1 when there is none.
int AnimatorController::FindParameter(std::string_view parameter) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == parameter) return static_cast<int>(i);
    return -1;
}

// An out-of-range layer, negative ones included, gives -1 just like an unknown name, so callers
// need no check of their own.
int AnimatorController::FindState(int layer, std::string_view state) const {
    if (layer < 0 || layer >= static_cast<int>(layers.size())) return -1;
    const auto& states = layers[layer].states;
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == state) return static_cast<int>(i);
    return -1;
}

std::shared_ptr<AnimatorController> AnimatorController::FromJson(const json& j, std::string_view source) {
    auto c = std::make_shared<AnimatorController>();
    Reader reader(*c, source);
    if (!j.is_object()) {
        reader.Fail("not a JSON object");
        return nullptr;
    }
    c->name = j.value("name", std::string(source));
    // The JSON library's value() uses the fallback only for a missing key; a present value of the
    // wrong type throws. A "duration" given as text thus ends here and rejects the whole
    // controller, unlike the problems that Fail logs and skips.
    try {
        if (j.contains("parameters")) reader.Parameters(j["parameters"]);
        if (!j.contains("layers") || !j["layers"].is_array()) {
            reader.Fail("no \"layers\" array");
            return nullptr;
        }
        // The index counts kept layers, not positions in the file. If the first entry has no
        // usable states it is popped, and the second entry becomes layer 0, with the fixed weight
        // of 1.
        for (const json& lj : j["layers"]) {
            c->layers.emplace_back();
            reader.Layer(lj, static_cast<int>(c->layers.size() - 1));
            if (c->layers.back().states.empty()) c->layers.pop_back();
        }
    } catch (const std::exception& e) {
        reader.Fail(std::string("malformed data: ") + e.what());
        return nullptr;
    }
    if (c->layers.empty()) {
        reader.Fail("no usable layer");
        return nullptr;
    }
    return c;
}

std::shared_ptr<AnimatorController> AnimatorController::FromText(std::string_view text,
                                                                 std::string_view source) {
    // The arguments mean no callback, no exceptions and comments allowed. A syntax error therefore
    // shows up as a discarded value, tested below.
    json doc = json::parse(text, nullptr, false, true);
    if (doc.is_discarded()) {
        Log::Error("Animator controller " + std::string(source) + ": not valid JSON");
        return nullptr;
    }
    return FromJson(doc, source);
}

// The path is relative to the data folder and has no extension; ".json" is added here. Later calls
// with the same path return the same shared instance. Failures are not cached, so the next call
// reads the file again.
std::shared_ptr<const AnimatorController> AnimatorController::Load(std::string_view path) {
    auto& c = cache();
    if (auto it = c.find(path); it != c.end()) return it->second;
    std::string file = FileSystem::Join(Application::dataPath(), std::string(path) + ".json");
    std::string error;
    auto text = FileSystem::ReadText(file, &error);
    if (!text) {
        Log::Error("Animator controller " + std::string(path) + " not found (" + error + ")");
        return nullptr;
    }
    auto controller = FromText(*text, path);
    if (!controller) return nullptr;
    // Set before the controller is shared as const, because Write saves this path and Read passes
    // it back to Load.
    controller->path = std::string(path);
    c[std::string(path)] = controller;
    return controller;
}

// Only the cache's references go. Controllers still held elsewhere live on, and the next Load of
// their path reads the file and makes a separate instance.
void AnimatorController::ClearCache() {
    cache().clear();
}

// Null clears the field, and a path that fails to load leaves it null and reports an error. A
// value of another kind reports an error and leaves out as it was.
void FieldCodec<AnimatorControllerAsset>::Read(const json& j, AnimatorControllerAsset& out,
                                               LoadContext& ctx) {
    if (j.is_null()) {
        out = nullptr;
    } else if (j.is_string()) {
        out = AnimatorController::Load(j.get<std::string>());
        if (!out) ctx.Error("animator controller " + j.get<std::string>() + " could not be loaded");
    } else {
        ctx.Error("expected the path of an animator controller (\"Animations/Name\") or null");
    }
}

void FieldCodec<AnimatorControllerAsset>::Write(const AnimatorControllerAsset& v, json& j) {
    if (v)
        j = v->path;
    else
        j = nullptr;
}

}  // namespace engine
