/*
 * Turns pointer events on a touch zone into a stroke and, when the finger lifts, into the name
 * that was read. Begin and Extend store each point twice: in zone coordinates for the recogniser
 * and in window pixels for the size test. LoadData fills one recogniser shared by all inputs, and
 * until that is done End gives an empty name. Extend and End do nothing unless Begin has succeeded
 * first; ShowOutcome comes after End, once the caller knows whether the name was of use.
 */
#include "gestures/StrokeInput.h"

#include <algorithm>

#include "engine/core/Application.h"
#include "engine/core/Component.h"
#include "engine/core/FileSystem.h"
#include "engine/core/Routine.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/ui/PointerEventData.h"
#include "gestures/DollarRecognizer.h"
#include "gestures/GestureReader.h"
#include "gestures/RecognizerData.h"
#include "gestures/StrokeFeedback.h"
#include "gestures/TouchZoneStroke.h"
#include "sdk/UtilsSerialization.h"

namespace {

struct SharedTemplates {
    DollarRecognizer recognizer;
    bool loaded = false;
};

SharedTemplates& Shared() {
    static SharedTemplates shared;
    return shared;
}

// Reads the templates unless another game has meanwhile, then tells the input that asked.
engine::Routine ReadTemplates(std::function<void()> done) {
    const std::string path =
        engine::FileSystem::Join(engine::Application::streamingAssetsPath(), StrokeInput::FILE_NAME);
    co_await Nubrisk::Utils::GetStreamingAssetData<RecognizerData>(path, [](const RecognizerData& data) {
        SharedTemplates& shared = Shared();
        // Two inputs can each start a read before either has finished; the later result is
        // dropped, so InitData runs once.
        if (shared.loaded) return;
        shared.recognizer.InitData(data.Content);
        shared.loaded = true;
    });
    if (done) done();
}

}  // namespace

const DollarRecognizer& StrokeInput::Recognizer() {
    return Shared().recognizer;
}
bool StrokeInput::TemplatesLoaded() {
    return Shared().loaded;
}

void StrokeInput::LoadData(engine::Component& owner, std::function<void()> loaded) {
    if (Shared().loaded) {
        if (loaded) loaded();
        return;
    }
    // Only a finished read zeroes reading_. One stopped early leaves its id behind, so the id
    // counts only while its routine still runs.
    if (reading_ && engine::Routines::Get().IsRunning({reading_})) return;
    // The routine dies with its owner (which holds this input), so `this` outlives it.
    reading_ = owner
                   .StartRoutine(ReadTemplates([this, loaded = std::move(loaded)] {
                       reading_ = 0;
                       // The callback follows the await whether or not templates were stored, so
                       // the flag is asked again before reporting success.
                       if (Shared().loaded && loaded) loaded();
                   }))
                   .id;
}

bool StrokeInput::Begin(const engine::Entity* zone, const engine::PointerEventData& eventData,
                        engine::ParticleSystem* trail) {
    engine::Vector3 local;
    if (!TouchZoneStroke::ZonePoint(zone, eventData, true, local)) return false;
    down = true;
    window_.assign(1, {eventData.position.x, eventData.position.y});
    TouchZoneStroke::Begin(points, trail, local, feedback.Get());
    return true;
}

void StrokeInput::Extend(const engine::Entity* zone, const engine::PointerEventData& eventData,
                         engine::ParticleSystem* trail) {
    if (!down) return;
    engine::Vector3 local;
    // A move off the zone adds no point but leaves the stroke open; the next hit continues it.
    if (!TouchZoneStroke::ZonePoint(zone, eventData, false, local)) return;
    window_.emplace_back(eventData.position.x, eventData.position.y);
    TouchZoneStroke::Extend(points, trail, local, feedback.Get());
}

std::optional<std::string> StrokeInput::End(engine::ParticleSystem* trail, bool read) {
    if (!down) return std::nullopt;
    down = false;
    if (trail) trail->Stop();
    if (TooSmall(window_)) {
        // A tap or a jitter is no attempt at a digit: its trace just goes.
        if (StrokeFeedback* shown = feedback.Get()) shown->Show(StrokeFeedback::OUTCOME::NONE, "");
        return std::nullopt;
    }
    return read && Shared().loaded ? GestureReader::Read(Shared().recognizer, points) : std::string();
}

bool StrokeInput::TooSmall(const std::vector<glm::vec2>& windowPoints) {
    // Returning here also keeps front() below from being called on an empty list.
    if (windowPoints.size() < MIN_POINTS) return true;
    glm::vec2 lo = windowPoints.front(), hi = windowPoints.front();
    for (const glm::vec2& p : windowPoints) lo = glm::min(lo, p), hi = glm::max(hi, p);
    return std::max(hi.x - lo.x, hi.y - lo.y) < MIN_SIZE;
}

void StrokeInput::ShowOutcome(bool used, const std::string& glyph) {
    StrokeFeedback* shown = feedback.Get();
    if (!shown) return;
    if (used)
        shown->Show(StrokeFeedback::OUTCOME::USED, glyph);
    else
        shown->Show(glyph.empty() ? StrokeFeedback::OUTCOME::NOT_UNDERSTOOD : StrokeFeedback::OUTCOME::UNUSED,
                    glyph);
}
