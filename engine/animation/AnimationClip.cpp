/*
 * Reads animation clips from JSON and evaluates their tracks at a given time. Load answers from a
 * cache keyed by path; on a miss it parses the file and hands the document to FromJson, which
 * resolves what each track drives before reading its keys, because the target decides how a key
 * value must look. Faulty tracks, keys and events are logged and left out one by one, so the rest
 * of the clip survives. FromJson leaves each track's keys sorted and non-empty, which
 * AnimationTrack::Sample depends on.
 */
#include "engine/animation/AnimationClip.h"

#include "engine/animation/AnimatableProperty.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/core/FileSystem.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

using nlohmann::json;

namespace {

// How a track's key values read, by what the track drives.
enum class ValueKind { Vector3, Number, Color, Bool };

// Demands exactly `count` numbers and leaves the later components as they were, which ReadColor
// uses to keep a preset alpha. A failure part-way can leave earlier components written, so the
// result must be dropped on false.
bool ReadNumbers(const json& j, Vector4& out, size_t count) {
    if (!j.is_array() || j.size() != count) return false;
    for (size_t i = 0; i < count; ++i) {
        if (!j[i].is_number()) return false;
        out[static_cast<int>(i)] = j[i].get<float>();
    }
    return true;
}

int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool ReadColor(const json& j, Vector4& out) {
    if (j.is_string()) {
        const std::string& t = j.get_ref<const std::string&>();
        if ((t.size() != 7 && t.size() != 9) || t[0] != '#') return false;
        // Alpha starts at 1, so the form without alpha digits is opaque. "#ff8000" gives 255 / 255
        // = 1, 128 / 255 = about 0.502, and 0. The length test above guarantees that t[i + 1]
        // exists for each pair.
        out = {0, 0, 0, 1};
        for (size_t i = 1, k = 0; i < t.size(); i += 2, ++k) {
            int hi = Hex(t[i]), lo = Hex(t[i + 1]);
            if (hi < 0 || lo < 0) return false;
            out[static_cast<int>(k)] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        return true;
    }
    // Preset for the three-number form, which does not write w.
    out.w = 1;
    return ReadNumbers(j, out, 4) || (j.is_array() && j.size() == 3 && ReadNumbers(j, out, 3));
}

bool ReadValue(const json& j, ValueKind kind, Vector4& out) {
    switch (kind) {
        case ValueKind::Vector3:
            return ReadNumbers(j, out, 3);
        case ValueKind::Number:
            if (j.is_number()) {
                out.x = j.get<float>();
                return true;
            }
            // A number may also be written as an array of one, such as [0.5].
            return ReadNumbers(j, out, 1);
        case ValueKind::Bool:
            if (j.is_boolean()) {
                out.x = j.get<bool>() ? 1.0f : 0.0f;
                return true;
            }
            if (j.is_number()) {
                // Any number but zero counts as on, so 0.2 is stored as 1 and passes the 0.5
                // threshold used when the value is applied.
                out.x = j.get<float>() != 0 ? 1.0f : 0.0f;
                return true;
            }
            return false;
        case ValueKind::Color:
            return ReadColor(j, out);
    }
    return false;
}

// Accepts the pair form and the object form. On false the key may be half filled, and FromJson
// discards it.
bool ReadKey(const json& j, ValueKind kind, AnimationKey& key) {
    if (j.is_array() && j.size() == 2 && j[0].is_number()) {
        key.time = j[0].get<float>();
        return ReadValue(j[1], kind, key.value);
    }
    if (j.is_object() && j.contains("time") && j["time"].is_number() && j.contains("value")) {
        key.time = j["time"].get<float>();
        return ReadValue(j["value"], kind, key.value);
    }
    return false;
}

const char* Expected(ValueKind kind) {
    switch (kind) {
        case ValueKind::Vector3:
            return "[time, [x, y, z]]";
        case ValueKind::Number:
            return "[time, number]";
        case ValueKind::Bool:
            return "[time, true|false]";
        case ValueKind::Color:
            return "[time, [r, g, b, a]] or [time, \"#rrggbb\"]";
    }
    return "[time, value]";
}

// The transparent std::less<> lets Load search with a string_view without building a string first.
std::map<std::string, std::shared_ptr<const AnimationClip>, std::less<>>& cache() {
    static std::map<std::string, std::shared_ptr<const AnimationClip>, std::less<>> c;
    return c;
}

}  // namespace

// Needs at least one key. Times before the first key or after the last hold that key's value;
// between them the two neighbouring keys are mixed.
Vector4 AnimationTrack::Sample(float time) const {
    if (keys.size() == 1 || time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // Finds the first key later than `time`. The two returns above rule out both ends, so `next`
    // and `next - 1` are valid. With keys at 0, 0.5, 0.5 and 1, time 0.5 picks the second of the
    // equal pair as `a`, so two keys at one time make a clean jump.
    auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                 [](float t, const AnimationKey& k) { return t < k.time; });
    const AnimationKey& b = *next;
    const AnimationKey& a = *(next - 1);
    if (interpolation == KeyInterpolation::Step) return a.value;
    float span = b.time - a.time;
    float u = span > 0 ? (time - a.time) / span : 1.0f;
    // Eases with zero slope at both keys: u = 0.25 becomes 0.0625 * 2.5 = 0.15625, while 0, 0.5
    // and 1 keep their values.
    if (interpolation == KeyInterpolation::Smooth) u = u * u * (3 - 2 * u);
    // Rotation keys are still Euler degrees here and mix axis by axis, so going from 350 to 10
    // turns back through 180 instead of passing 360.
    return a.value + (b.value - a.value) * u;
}

std::shared_ptr<AnimationClip> AnimationClip::FromJson(const json& j, std::string_view source) {
    auto fail = [&](const std::string& what) { Log::Error("Clip " + std::string(source) + ": " + what); };
    if (!j.is_object()) {
        fail("not a JSON object");
        return nullptr;
    }
    auto clip = std::make_shared<AnimationClip>();
    // json::value throws when the member exists with an unsuitable type, so a caller other than
    // Load must be ready for an exception.
    clip->name = j.value("name", std::string(source));
    clip->loop = j.value("loop", false);
    // Latest key time over the tracks that are kept; it supplies the length when the file gives
    // none.
    float lastKey = 0;
    if (j.contains("tracks")) {
        if (!j["tracks"].is_array())
            fail("\"tracks\" is not an array");
        else
            for (const json& tj : j["tracks"]) {
                AnimationTrack track;
                if (!tj.is_object() || !tj.contains("keys") || !tj["keys"].is_array()) {
                    fail("a track has no \"keys\" array");
                    continue;
                }
                track.path = tj.value("path", std::string());
                std::string property = tj.value("property", std::string("position"));
                std::string type = tj.contains("type") && tj["type"].is_string()
                                       ? tj["type"].get<std::string>()
                                       : std::string();
                // Naming the transform explicitly means the same as giving no type, so both
                // spellings reach the built-in property names below.
                if (type == "Transform") type.clear();
                ValueKind kind = ValueKind::Vector3;
                if (type.empty()) {
                    if (property == "position")
                        track.property = AnimatedProperty::Position;
                    else if (property == "rotation")
                        track.property = AnimatedProperty::Rotation;
                    else if (property == "scale")
                        track.property = AnimatedProperty::Scale;
                    else if (property == "active") {
                        track.property = AnimatedProperty::Active;
                        kind = ValueKind::Bool;
                    } else {
                        fail("track " + track.path + " animates unknown property \"" + property +
                             "\" (without a \"type\": position, rotation, scale or active)");
                        continue;
                    }
                } else {
                    // Checked apart from the property, so the log tells a misspelled type from a
                    // misspelled property and can list the choices for the latter.
                    if (!TypeRegistry::Find(type)) {
                        fail("track " + track.path + " names no component type \"" + type + "\"");
                        continue;
                    }
                    track.target = AnimatableProperties::Find(type, property);
                    if (!track.target) {
                        fail("track " + track.path + ": " + type + " has no animatable property \"" +
                             property + "\" (it has: " + AnimatableProperties::NamesOf(type) + ")");
                        continue;
                    }
                    track.property = AnimatedProperty::Component;
                    track.componentType = type;
                    kind = track.target->kind == PropertyKind::Color  ? ValueKind::Color
                           : track.target->kind == PropertyKind::Bool ? ValueKind::Bool
                                                                      : ValueKind::Number;
                }
                std::string interp = tj.value("interpolation", std::string("linear"));
                if (interp == "smooth")
                    track.interpolation = KeyInterpolation::Smooth;
                else if (interp == "step")
                    track.interpolation = KeyInterpolation::Step;
                else if (interp != "linear")
                    fail("track " + track.path + ": unknown interpolation " + interp);
                // On/off values have no in-between.
                if (kind == ValueKind::Bool) track.interpolation = KeyInterpolation::Step;
                for (const json& kj : tj["keys"]) {
                    AnimationKey key;
                    // A time that is not finite would upset both the sort below and the spans that
                    // Sample divides by.
                    if (ReadKey(kj, kind, key) && std::isfinite(key.time))
                        track.keys.push_back(key);
                    else
                        fail("track " + track.path + " " + property + " has a malformed key (expected " +
                             Expected(kind) + ")");
                }
                if (track.keys.empty()) {
                    fail("track " + track.path + " has no keys");
                    continue;
                }
                // Stable, so keys at the same time stay in file order: the first ends the incoming
                // stretch and the last starts the outgoing one.
                std::stable_sort(
                    track.keys.begin(), track.keys.end(),
                    [](const AnimationKey& a, const AnimationKey& b) { return a.time < b.time; });
                lastKey = std::max(lastKey, track.keys.back().time);
                clip->tracks.push_back(std::move(track));
            }
    }
    if (j.contains("length") && j["length"].is_number())
        clip->length = j["length"].get<float>();
    else
        clip->length = lastKey;
    // Written as a negation so that NaN is caught along with zero and negative lengths.
    if (!(clip->length > 0) || !std::isfinite(clip->length)) {
        if (j.contains("length")) fail("\"length\" must be a positive number of seconds; using 1");
        // Keeps the length above zero. A clip without "length" whose single key sits at 0 arrives
        // here with 0 and becomes 1 second long.
        clip->length = lastKey > 0 ? lastKey : 1.0f;
    }
    if (j.contains("events")) {
        if (!j["events"].is_array())
            fail("\"events\" is not an array");
        else
            for (const json& ej : j["events"]) {
                if (!ej.is_object() || !ej.contains("time") || !ej["time"].is_number() ||
                    !ej.contains("function") || !ej["function"].is_string()) {
                    fail("an event needs a \"time\" and a \"function\"");
                    continue;
                }
                AnimationEvent ev;
                ev.time = ej["time"].get<float>();
                ev.function = ej["function"].get<std::string>();
                // Needs the final length, so events are read after it is settled; std::clamp also
                // requires its upper bound not to lie below 0.
                if (ev.time < 0 || ev.time > clip->length) {
                    fail("event " + ev.function + " at " + std::to_string(ev.time) +
                         " s lies outside the clip; clamped");
                    ev.time = std::clamp(ev.time, 0.0f, clip->length);
                }
                // Booleans travel as the number 1 or 0. An event with no usable "arg" is still
                // kept, with the default argument.
                if (ej.contains("arg")) {
                    const json& a = ej["arg"];
                    if (a.is_string())
                        ev.arg = {a.get<std::string>(), 0, true};
                    else if (a.is_number())
                        ev.arg = {std::string(), a.get<double>(), true};
                    else if (a.is_boolean())
                        ev.arg = {std::string(), a.get<bool>() ? 1.0 : 0.0, true};
                    else
                        fail("event " + ev.function + ": \"arg\" must be a text or a number");
                }
                clip->events.push_back(std::move(ev));
            }
        // Animator::CollectEvents walks this order forwards or in reverse. Events at the same time
        // keep their file order.
        std::stable_sort(clip->events.begin(), clip->events.end(),
                         [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    }
    return clip;
}

std::shared_ptr<const AnimationClip> AnimationClip::Load(std::string_view path) {
    auto& c = cache();
    // A cached clip is returned without looking at the file, so edits on disk show up only after
    // ClearCache.
    if (auto it = c.find(path); it != c.end()) return it->second;
    std::string file = FileSystem::Join(Application::dataPath(), std::string(path) + ".json");
    std::string error;
    auto text = FileSystem::ReadText(file, &error);
    if (!text) {
        Log::Error("Clip " + std::string(path) + " not found (" + error + ")");
        return nullptr;
    }
    // The last two arguments turn off exceptions, so a syntax error comes back as a discarded
    // value, and allow comments in the file.
    json doc = json::parse(*text, nullptr, false, true);
    if (doc.is_discarded()) {
        Log::Error("Clip " + file + ": not valid JSON");
        return nullptr;
    }
    std::shared_ptr<const AnimationClip> clip;
    // Catches members of the wrong type. The clip then stays null and is not cached, so a later
    // Load tries the file again.
    try {
        clip = FromJson(doc, path);
    } catch (const std::exception& e) {
        Log::Error("Clip " + file + ": malformed data: " + e.what());
    }
    if (clip) c[std::string(path)] = clip;
    return clip;
}

// Drops just the cache's own references: a clip still held elsewhere lives on, and the next Load
// of its path builds a separate object.
void AnimationClip::ClearCache() {
    cache().clear();
}

}  // namespace engine
