/*
 * Lets a user draw strokes, type a name for each and write the collected templates to a file.
 * Start picks the file to read and launches LoadTemplates, whose callback passes the data to the
 * recorder. Pointer events feed world points to the recorder, whose points are then pushed to the
 * line, while key and text events from the window edit patternName and trigger SavePattern. Saving
 * a pattern changes the library in memory; SaveData writes it to disk once IsReady() holds.
 */
#include "gestures/RegconizerGenerator.h"

#include <cmath>
#include <functional>

#include "engine/core/Application.h"
#include "engine/core/Entity.h"
#include "engine/core/Fields.h"
#include "engine/core/FileSystem.h"
#include "engine/core/Log.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "gestures/TemplateText.h"
#include "sdk/UtilsSerialization.h"

ZP_COMPONENT(RegconizerGenerator, "Gestures.RegconizerGenerator") {
    type.Field("lineRenderer", &RegconizerGenerator::lineRenderer);
    type.Field("sampleText", &RegconizerGenerator::sampleText);
    type.Field("nameText", &RegconizerGenerator::nameText);
    type.Field("statusText", &RegconizerGenerator::statusText);
    type.Field("FILE_NAME", &RegconizerGenerator::FILE_NAME);
    type.Field("patternName", &RegconizerGenerator::patternName);
    type.Method("SaveTypedPattern", &RegconizerGenerator::SaveTypedPattern);
    type.Method("SaveData", &RegconizerGenerator::SaveData);
    type.Method("SetPatternName", &RegconizerGenerator::SetPatternName);
}

namespace {

constexpr size_t MAX_NAME_BYTES = 32;

std::string Plural(size_t n, const char* word) {
    return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

// Full paths do not fit the status line; the log has them.
std::string FromWhere(const std::string& path) {
    if (path.empty()) return "";
    return path.starts_with(engine::Application::persistentDataPath()) ? " (save folder)" : " (shipped)";
}

}  // namespace

DollarRecognizer& RegconizerGenerator::Recognizer() {
    return recorder.Recognizer();
}

std::string RegconizerGenerator::SavePath() const {
    return engine::FileSystem::Join(engine::Application::persistentDataPath(), FILE_NAME);
}

void RegconizerGenerator::Awake() {
    recorder.FILE_NAME = FILE_NAME;
}

void RegconizerGenerator::Start() {
    // Work saved in an earlier session comes first: starting again from the shipped file would make the next
    // save drop it.
    std::string path = SavePath();
    if (!engine::FileSystem::Exists(path))
        path = engine::FileSystem::Join(engine::Application::streamingAssetsPath(), FILE_NAME);
    const bool exists = engine::FileSystem::Exists(path);
    recorder.Begin(exists);
    if (exists) {
        // Set before the routine starts, because OnDataLoaded names this path in its log line and
        // status.
        loadingFrom = path;
        ShowStatus("Loading " + FILE_NAME + FromWhere(path));
        StartRoutine(LoadTemplates(path));
    } else {
        ShowStatus("No " + FILE_NAME + " yet: starting empty");
    }
    RefreshLine();
    RefreshTexts();
}

engine::Routine RegconizerGenerator::LoadTemplates(std::string path) {
    bool loaded = false;
    // The component can be destroyed while the routine waits, so both the callback and the code
    // after the wait test this reference before touching members.
    engine::Ref<RegconizerGenerator> self(this);
    auto onLoaded = [self, &loaded](const RecognizerData& d) {
        if (!self) return;
        self->OnDataLoaded(d);
        loaded = true;
    };
    co_await Nubrisk::Utils::GetStreamingAssetData<RecognizerData>(path, onLoaded);
    // If loaded is still false here, the callback did not deliver any data, which is how a failed
    // read is recognised.
    if (!self || loaded) co_return;
    // The loader has logged why. Saving stays off so the unreadable file is not replaced by a new one.
    self->loadingFrom.clear();
    // SaveData uses this flag to word its refusal; whether it may write is decided by IsReady().
    self->loadFailed = true;
    self->ShowStatus("Could not read " + self->FILE_NAME + FromWhere(path) + "; saving is off");
}

void RegconizerGenerator::OnDataLoaded(const RecognizerData& loaded) {
    recorder.OnDataLoaded(loaded);
    engine::Log::Info("[Gestures] templates loaded from " + loadingFrom);
    ShowStatus("Loaded " + Plural(recorder.Recognizer().Library().size(), "template") + " from " + FILE_NAME +
               FromWhere(loadingFrom));
    loadingFrom.clear();
    RefreshTexts();
}

void RegconizerGenerator::Update() {
    ListenToWindow();
}

void RegconizerGenerator::OnDestroy() {
    StopListening();
}

void RegconizerGenerator::OnPointerDown(engine::PointerEventData& eventData) {
    // The stroke starts where the pointer went down (pressPosition), while drags use the current
    // position.
    recorder.OnPointerDown(WorldPointOf(eventData, true));
    RefreshLine();
}

void RegconizerGenerator::OnInitializePotentialDrag(engine::PointerEventData& eventData) {
    // Every movement is part of the stroke, the first few pixels too.
    eventData.useDragThreshold = false;
}

void RegconizerGenerator::OnDrag(engine::PointerEventData& eventData) {
    // A drag counts only while the recorder has a press open, so a stray event adds no point;
    // OnPointerUp applies the same test.
    if (!recorder.isTouchdown) return;
    recorder.OnDrag(WorldPointOf(eventData, false));
    RefreshLine();
}

void RegconizerGenerator::OnPointerUp(engine::PointerEventData& /*eventData*/) {
    if (!recorder.isTouchdown) return;
    recorder.OnPointerUp();
    RefreshTexts();
}

bool RegconizerGenerator::SavePattern(const std::string& name) {
    // The refusal is explained in order: missing points first, then a valid name leaves the
    // stroke's length as the cause, otherwise the name is blamed. With nothing drawn and nothing
    // typed, the user is told to draw.
    if (!recorder.SavePattern(name)) {
        ShowStatus(recorder.points.empty()           ? "Not saved: draw a stroke first"
                   : TemplateText::IsValidName(name) ? "Not saved: the stroke has no length"
                                                     : "Not saved: type a name first");
        return false;
    }
    const auto& library = recorder.Recognizer().Library();
    // The new template is the library's last, and ExampleIndex counts from zero per name: the
    // first "circle" shows #0, the second #1.
    ShowStatus("Saved \"" + name + "\" #" + std::to_string(library.back().ExampleIndex) + " (" +
               Plural(library.size(), "template") + ", not yet in the file)");
    return true;
}

void RegconizerGenerator::SaveTypedPattern() {
    SavePattern(patternName);
}

void RegconizerGenerator::SaveData() {
    if (!IsReady()) {
        // Writing now would replace the file on disk with only this session's strokes.
        engine::Log::Warning(
            "[Gestures] " + FILE_NAME + " not saved: " +
            (loadFailed ? "its templates could not be read" : "its templates are still loading"));
        ShowStatus(loadFailed ? "Saving is off: the template file could not be read"
                              : "Not saved: still loading the templates");
        return;
    }
    // Copied again because FILE_NAME may have changed since Awake; the recorder has to write under
    // the same name that SavePath() and the messages give.
    recorder.FILE_NAME = FILE_NAME;
    if (!recorder.SaveData(engine::Application::persistentDataPath())) {
        ShowStatus("Could not write " + FILE_NAME + "; the previous file is kept");
        return;
    }
    engine::Log::Info("[Gestures] wrote " + SavePath());
    ShowStatus("Wrote " + Plural(recorder.Recognizer().Library().size(), "template") + " to " + FILE_NAME +
               " in the save folder");
}

void RegconizerGenerator::SetPatternName(std::string name) {
    patternName = std::move(name);
    RefreshTexts();
}

void RegconizerGenerator::TypeText(const std::string& utf8) {
    // Separators are dropped one by one and the rest is kept, so "a|b" adds "ab"; a full name ends
    // the loop.
    for (char c : utf8) {
        // Separators of the template text can never be part of a name.
        if (c == '|' || c == '\n' || c == '\r') {
            ShowStatus("A name cannot hold '|' or line breaks");
            continue;
        }
        if (patternName.size() >= MAX_NAME_BYTES) break;
        patternName += c;
    }
    RefreshTexts();
}

void RegconizerGenerator::PressKey(int key) {
    if (key == KEY_BACKSPACE && !patternName.empty()) {
        // One character, whatever its UTF-8 length.
        size_t end = patternName.size() - 1;
        while (end > 0 && (static_cast<unsigned char>(patternName[end]) & 0xC0) == 0x80) --end;
        // For "é" (bytes C3 A9) end starts on A9, a continuation byte, moves back to C3, and both
        // bytes are erased.
        patternName.erase(end);
        RefreshTexts();
    } else if (key == KEY_RETURN || key == KEY_KEYPAD_ENTER) {
        SaveTypedPattern();
    }
}

// Casts a ray through the screen point and takes the spot where it meets the plane at the line's
// z, so the stroke lies where the line is drawn.
engine::Vector3 RegconizerGenerator::WorldPointOf(const engine::PointerEventData& eventData,
                                                  bool atPress) const {
    const engine::Vector2 screen = atPress ? eventData.pressPosition : eventData.position;
    const float planeZ = lineRenderer ? lineRenderer->transform().position().z : 0.0f;
    if (const engine::Camera* camera = engine::Camera::main()) {
        const engine::Ray ray = camera->ScreenPointToRay({screen.x, screen.y, 0});
        // A ray almost parallel to the plane would divide by nearly zero.
        if (std::abs(ray.direction.z) > 1e-6f) {
            // Solves origin.z + distance * direction.z = planeZ: from z = -10 with direction.z =
            // 0.5 to a plane at 0, the distance is 20. A negative distance means the plane lies
            // behind the ray's origin, and the fallback below is used.
            const float distance = (planeZ - ray.origin.z) / ray.direction.z;
            if (distance >= 0) return ray.GetPoint(distance);
        }
    }
    // No camera facing the line: canvas units keep the stroke's shape, which is all recognition needs.
    const float pixelsPerUnit = engine::RectTransform::PixelsPerUnit(entity());
    return {screen.x / pixelsPerUnit, screen.y / pixelsPerUnit, planeZ};
}

void RegconizerGenerator::RefreshLine() {
    if (!lineRenderer) return;
    lineRenderer->SetPositions(recorder.points);
}

void RegconizerGenerator::RefreshTexts() {
    if (sampleText) sampleText->text = recorder.SampleText();
    // The underscore is for display and never enters patternName.
    if (nameText) nameText->text = patternName + "_";
}

void RegconizerGenerator::ShowStatus(const std::string& message) {
    if (statusText) statusText->text = message;
}

void RegconizerGenerator::ListenToWindow() {
    engine::Window* window = engine::Window::Get();
    // While the window is unchanged nothing happens, so calling this on every update does not add
    // the handlers twice.
    if (window == listenedWindow) return;
    StopListening();
    if (!window) return;
    listenedWindow = window;
    engine::Ref<RegconizerGenerator> self(this);
    // The window holds the handlers and may outlive this component, hence the reference test; a
    // disabled component ignores keys and text.
    keyToken = window->onKeyDown.Add([self](int key) {
        if (self && self->isActiveAndEnabled()) self->PressKey(key);
    });
    textToken = window->onTextInput.Add([self](const std::string& text) {
        if (self && self->isActiveAndEnabled()) self->TypeText(text);
    });
}

void RegconizerGenerator::StopListening() {
    // Only a window that is still open holds the handlers.
    if (listenedWindow && engine::Window::Get() == listenedWindow) {
        listenedWindow->onKeyDown.Remove(keyToken);
        listenedWindow->onTextInput.Remove(textToken);
    }
    // Forgetting the window makes a second call do nothing and lets ListenToWindow subscribe to a
    // later one.
    listenedWindow = nullptr;
}
