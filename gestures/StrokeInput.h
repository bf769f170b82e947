#pragma once
// The drawing games' input: a stroke on a touch zone with the trail following the finger, read by the digit
// recogniser with the shipped templates. The templates are loaded once per process and shared by every game
// that draws, so a level load or a replay finds them there; loading again while they load, or once they are
// there, does nothing. A stroke too small to be a digit (a tap, a jitter) is not read at all.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

class DollarRecognizer;
class StrokeFeedback;

namespace engine {
class Component;
class Entity;
class ParticleSystem;
struct PointerEventData;
}  // namespace engine

class StrokeInput {
public:
    // Smaller than this across (the larger side of its box, in window pixels) or with fewer points, a stroke is
    // no digit.
    static constexpr float MIN_SIZE = 20.0f;
    static constexpr size_t MIN_POINTS = 5;
    static constexpr const char* FILE_NAME = "numbers.dat";

    // Makes sure the shared templates are there: `loaded` runs once they are (at once when they already are).
    // The read runs as a routine of `owner`; a call while this input's read is under way does nothing (one
    // stopped with its owner's routines is started again).
    void LoadData(engine::Component& owner, std::function<void()> loaded);
    // The shared recogniser (empty until the templates are loaded).
    static const DollarRecognizer& Recognizer();
    static bool TemplatesLoaded();

    // The finger goes down on `zone`: a new stroke, the trail starts there. False when it misses the zone.
    bool Begin(const engine::Entity* zone, const engine::PointerEventData& eventData,
               engine::ParticleSystem* trail);
    // The finger moves: one more point while a stroke is under way; the trail follows.
    void Extend(const engine::Entity* zone, const engine::PointerEventData& eventData,
                engine::ParticleSystem* trail);
    // The finger lifts: the trail stops and the stroke is read. Nothing (no value) when no stroke was under way
    // or it is too small to be a digit; otherwise the name read, "" when not understood (or `read` is false).
    std::optional<std::string> End(engine::ParticleSystem* trail, bool read = true);
    // Whether a stroke of these window points is too small to be a digit.
    static bool TooSmall(const std::vector<glm::vec2>& windowPoints);
    // What came of the stroke just read, for the player to see: `used` when it did something, `glyph` the
    // digit it went by (when unused, the name read; "" for a stroke not understood).
    void ShowOutcome(bool used, const std::string& glyph);

    // Shows the stroke as it is drawn and what came of it; none shows nothing.
    engine::Ref<StrokeFeedback> feedback;
    bool down = false;
    std::vector<glm::vec2> points;  // in the touch zone's frame

private:
    std::vector<glm::vec2> window_;  // the same points in window pixels
    uint64_t reading_ = 0;           // the routine reading the templates for this input, while it runs
};
