/*
 * Pointer down, drag and up collect one stroke in `points`, and the release runs recognition on it
 * and sets the label text. The points stay until the next press, so SavePattern names the stroke
 * that was last drawn. A template goes both to the recogniser, which uses it at once, and to
 * `data`, the only part SaveData writes.
 */
#include "gestures/TemplateRecorder.h"

#include "engine/core/FileSystem.h"
#include "engine/core/Log.h"
#include "gestures/TemplateText.h"
#include "sdk/UtilsSerialization.h"

DollarRecognizer& TemplateRecorder::Recognizer() {
    if (!_recognizer) _recognizer = std::make_unique<DollarRecognizer>();
    return *_recognizer;
}

void TemplateRecorder::Begin(bool templateFileExists) {
    // With a file present, isReady stays as it is until OnDataLoaded sets it.
    if (!templateFileExists) isReady = true;
    sampleText.clear();
}

void TemplateRecorder::OnDataLoaded(RecognizerData loaded) {
    data = std::move(loaded);
    // InitData reads `data.Content`, so the loaded record has to be moved in first.
    Recognizer().InitData(data.Content);
    isReady = true;
}

void TemplateRecorder::OnPointerDown(const glm::vec3& worldPoint) {
    isTouchdown = true;
    points.clear();
    points.push_back(worldPoint);
}

void TemplateRecorder::OnDrag(const glm::vec3& worldPoint) {
    if (isTouchdown) points.push_back(worldPoint);
}

void TemplateRecorder::OnPointerUp() {
    // A release without a press on this recorder keeps the earlier text and points.
    if (!isTouchdown) return;
    isTouchdown = false;
    if (points.empty()) return;
    const DollarRecognizer::Result result = Recognizer().Recognize(StrokeIn2D());
    sampleText = result.Match ? result.Match->Name + " -- " : std::string(UNRECOGNIZED_TEXT);
}

bool TemplateRecorder::SavePattern(const std::string& name) {
    if (!TemplateText::IsValidName(name)) {
        engine::Log::Warning("[Gestures] template name \"" + name +
                             "\" is empty or holds '|' or a line break");
        return false;
    }
    const std::vector<glm::vec2> stroke = StrokeIn2D();
    // Library and file take the same templates, so what is recognised now is what loads next time.
    if (!Recognizer().SavePattern(name, stroke)) {
        engine::Log::Warning("[Gestures] the stroke for \"" + name + "\" has no length; not saved");
        return false;
    }
    // Reached only once the recogniser has accepted the stroke, so a refused one leaves `data` and
    // hasChanged untouched.
    data.Add(name, stroke);
    hasChanged = true;
    return true;
}

bool TemplateRecorder::SaveData(const std::string& directory) {
    // SaveFile logs its own failure; it writes through a temporary file, so the previous file stays whole.
    if (!Nubrisk::Utils::SaveFile(data, FILE_NAME, directory)) {
        engine::Log::Warning("[Gestures] template file " + engine::FileSystem::Join(directory, FILE_NAME) +
                             " not saved, the previous one is kept");
        return false;
    }
    hasChanged = false;
    return true;
}

std::vector<glm::vec2> TemplateRecorder::StrokeIn2D() const {
    std::vector<glm::vec2> stroke;
    stroke.reserve(points.size());
    // z is dropped; recognition and templates use only world x and y.
    for (const glm::vec3& point : points) stroke.emplace_back(point.x, point.y);
    return stroke;
}
