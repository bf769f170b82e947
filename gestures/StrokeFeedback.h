#pragma once
// What the player sees of a stroke on a touch zone: the whole stroke as drawn, kept until it has been read, and
// then what came of it: the digit read popping up where it was drawn (bright when it did something, greyed
// when nothing could use it) or a "not understood" cue. A stroke that did nothing also plays a short miss
// sound. It lives under the touch zone (its local frame is the zone's); the stroke input feeds it the points
// and the game tells it the outcome.
#include <cstdint>
#include <string>

#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class CanvasGroup;
class Entity;
class LineRenderer;
class Text;
}  // namespace engine

class StrokeFeedback : public engine::Component {
public:
    enum class OUTCOME : int32_t { NONE = 0, USED = 1, UNUSED = 2, NOT_UNDERSTOOD = 3 };
    // The id of the cue's caption in the localisation files.
    static constexpr const char* NOT_UNDERSTOOD_TEXT = "STROKE_NOT_UNDERSTOOD";

    // Scene.
    engine::Ref<engine::LineRenderer> strokeLine;  // in this entity's plane
    engine::Ref<engine::Entity> pop;               // placed on the stroke and scaled as it pops
    engine::Ref<engine::CanvasGroup> popGroup;
    engine::Ref<engine::Text> popGlyph;
    engine::Ref<engine::Text> popCaption;
    engine::Color drawColor{1, 1, 1, 0.9f};
    engine::Color usedColor{0.55f, 1, 0.45f, 1};
    engine::Color unusedColor{0.75f, 0.75f, 0.75f, 1};
    engine::Color notUnderstoodColor{1, 0.35f, 0.3f, 1};
    float fadeTime = 0.35f;  // the read stroke fades out over this
    float popTime = 0.9f;    // the pop shows this long, fading over its last third

    // A new stroke at `local` (the zone's frame): the previous stroke goes; its pop plays on.
    void Begin(glm::vec2 local);
    void Extend(glm::vec2 local);
    // The stroke has been read: `glyph` is what the game made of it (the digit it used or read); ignored for
    // NOT_UNDERSTOOD, which shows "?" and its caption.
    void Show(OUTCOME outcome, const std::string& glyph);

    // Read-only view of what shows (tests, screenshots).
    OUTCOME Outcome() const { return outcome_; }
    bool StrokeShown() const;
    bool PopShown() const;
    int StrokePoints() const;

    void Awake() override;
    void Update() override;

private:
    void ShowLine(bool shown);
    void ShowPop(bool shown);
    // A caption drawn near the screen's side moves inwards with its pop so that it reads whole.
    void KeepCaptionOnScreen();
    void AnimateLine(float since);
    void AnimatePop(float since);

    OUTCOME outcome_ = OUTCOME::NONE;  // of the stroke shown (NONE while one is drawn)
    OUTCOME popOutcome_ = OUTCOME::NONE;
    bool drawing_ = false;
    float lineSince_ = 0;               // seconds since the stroke was read
    float popSince_ = 0;                // seconds since the pop began
    glm::vec2 low_{0, 0}, high_{0, 0};  // the stroke's bounding box
    glm::vec2 popAt_{0, 0};
    float popWidth_ = 0;
    engine::Vector3 popScale_{1, 1, 1};
    engine::Color lineColor_{1, 1, 1, 1};
};
