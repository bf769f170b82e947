#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/ui/EventSystemHandler.h"
#include "gestures/TemplateRecorder.h"

namespace engine {
class LineRenderer;
class Text;
class Window;
}  // namespace engine

// The template recorder scene's component, on the drawing surface: strokes drawn on it are shown on
// `lineRenderer` and recognised into `sampleText`; the name typed on the keyboard (shown on `nameText`) and
// the scene's buttons turn strokes into templates and write the template file. The logic is
// TemplateRecorder's.
class RegconizerGenerator : public engine::Component,
                            public engine::IPointerDownHandler,
                            public engine::IInitializePotentialDragHandler,
                            public engine::IDragHandler,
                            public engine::IPointerUpHandler {
public:
    static constexpr int KEY_BACKSPACE = 8;  // SDL key codes
    static constexpr int KEY_RETURN = 13;
    static constexpr int KEY_KEYPAD_ENTER = 0x40000058;

    engine::Ref<engine::LineRenderer> lineRenderer;
    engine::Ref<engine::Text> sampleText;
    engine::Ref<engine::Text> nameText;    // the name being typed
    engine::Ref<engine::Text> statusText;  // what the last load or save did
    std::string FILE_NAME = "recognizer.dat";
    std::string patternName;  // the name the "Save pattern" button uses

    DollarRecognizer& Recognizer();
    bool IsReady() const { return recorder.IsReady(); }
    bool HasChanged() const { return recorder.HasChanged(); }
    const TemplateRecorder& Recording() const { return recorder; }
    // Where "Save file" writes, and where the recorder looks first at start.
    std::string SavePath() const;

    void OnPointerDown(engine::PointerEventData& eventData) override;
    void OnInitializePotentialDrag(engine::PointerEventData& eventData) override;
    void OnDrag(engine::PointerEventData& eventData) override;
    void OnPointerUp(engine::PointerEventData& eventData) override;

    bool SavePattern(const std::string& name);
    // The "Save pattern" button: the current stroke under the typed name.
    void SaveTypedPattern();
    // The "Save file" button: writes the template file into the persistent-data folder (the shipped-data
    // folder is read-only). Refused while the templates it started from are not loaded.
    void SaveData();
    void OnDataLoaded(const RecognizerData& loaded);

    void SetPatternName(std::string name);
    // Keyboard input of the name field (the window's events feed these).
    void TypeText(const std::string& utf8);
    void PressKey(int key);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    engine::Routine LoadTemplates(std::string path);
    // The world point under a screen point: the pointer's ray from the main camera meets the line's plane,
    // so the stroke is drawn exactly under the finger wherever the camera is.
    engine::Vector3 WorldPointOf(const engine::PointerEventData& eventData, bool atPress) const;
    void RefreshLine();
    void RefreshTexts();
    void ShowStatus(const std::string& message);
    void ListenToWindow();
    void StopListening();

    TemplateRecorder recorder;
    std::string loadingFrom;  // the file being loaded; empty once the load ended
    bool loadFailed = false;
    engine::Window* listenedWindow = nullptr;
    engine::Event<int>::Token keyToken = 0;
    engine::Event<std::string>::Token textToken = 0;
};
