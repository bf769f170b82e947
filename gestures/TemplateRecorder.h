#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "gestures/DollarRecognizer.h"
#include "gestures/RecognizerData.h"

// What the template recorder (RegconizerGenerator) does, without the scene: the stroke being drawn, the
// recognition text, naming strokes into templates and writing the template file. The scene component owns one
// and feeds it pointer positions, shows `points` on its line and `SampleText()` on its label.
class TemplateRecorder {
public:
    static constexpr const char* UNRECOGNIZED_TEXT = "Unrecognize!";

    std::string FILE_NAME = "recognizer.dat";
    RecognizerData data;
    std::vector<glm::vec3> points;  // world coordinates
    bool isTouchdown = false;

    // Created empty on first access.
    DollarRecognizer& Recognizer();
    bool IsReady() const { return isReady; }
    bool HasChanged() const { return hasChanged; }
    const std::string& SampleText() const { return sampleText; }

    // Start of the recorder: without a template file there is nothing to wait for.
    void Begin(bool templateFileExists);
    // The loaded record: its templates join the library and stay in `data`, so new ones are appended after
    // them.
    void OnDataLoaded(RecognizerData loaded);

    void OnPointerDown(const glm::vec3& worldPoint);
    void OnDrag(const glm::vec3& worldPoint);
    void OnPointerUp();

    // Adds the current stroke as a template named `name`, to the library and to `data`. A name that would not
    // read back, or a stroke that cannot be a template (none drawn, or a tap), adds nothing and returns
    // false.
    bool SavePattern(const std::string& name);
    // Writes `data` to `directory`/FILE_NAME (the persistent-data folder when blank) through Utils.SaveFile,
    // whose temporary file keeps the previous file whole when a save fails. Only a successful save clears
    // HasChanged.
    bool SaveData(const std::string& directory);

private:
    std::vector<glm::vec2> StrokeIn2D() const;

    std::unique_ptr<DollarRecognizer> _recognizer;
    bool isReady = false;
    bool hasChanged = false;
    std::string sampleText;
};
