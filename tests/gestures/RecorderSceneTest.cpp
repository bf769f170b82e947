// The recorder scene driven headless through the input queue, as a finger would draw on it.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/UIFixture.h"
#include "engine/core/Application.h"
#include "engine/core/FileSystem.h"
#include "engine/core/Query.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/ui/Text.h"
#include "gestures/RegconizerGenerator.h"
#include "sdk/UtilsSerialization.h"

using namespace engine;

namespace {

using Stroke = std::vector<Vector2>;  // window pixels, y down

// Straight pieces between corners, a point every few pixels, as a finger moving steadily gives them.
Stroke Polyline(std::initializer_list<Vector2> corners) {
    Stroke out;
    const std::vector<Vector2> c(corners);
    for (size_t i = 0; i + 1 < c.size(); ++i) {
        const int steps = std::max(2, static_cast<int>(glm::length(c[i + 1] - c[i]) / 12));
        for (int s = 0; s < steps; ++s) out.push_back(c[i] + (c[i + 1] - c[i]) * (float(s) / steps));
    }
    out.push_back(c.back());
    return out;
}

// Counter-clockwise on screen from the top, the way a 0 is usually written.
Stroke Oval(Vector2 centre, Vector2 radius) {
    Stroke out;
    for (int i = 0; i <= 40; ++i) {
        const float a = 6.2831853f * i / 40;
        out.push_back(centre + Vector2{-radius.x * std::sin(a), -radius.y * std::cos(a)});
    }
    return out;
}

const Stroke kSeven = Polyline({{150, 330}, {390, 330}, {240, 800}});
const Stroke kZero = Oval({270, 560}, {120, 200});
const Stroke kOne = Polyline({{270, 320}, {270, 820}});

class RecorderScene : public UITest {
protected:
    // Loads the scene and lets the template loader finish.
    RegconizerGenerator* Open() {
        EXPECT_NE(World::Get().scenes().LoadSceneNow("Recorder", LoadSceneMode::Additive), nullptr);
        RegconizerGenerator* recorder = FindObjectOfType<RegconizerGenerator>();
        EXPECT_NE(recorder, nullptr);
        for (int i = 0; recorder && !recorder->IsReady() && i < 30; ++i) Frames(1);
        return recorder;
    }

    static void Queue(PointerEvent::Type type, Vector2 window) { Input::Queue({type, 0, window}); }

    void Draw(const Stroke& stroke) {
        Queue(PointerEvent::Type::Down, stroke.front());
        Frames(1);
        for (size_t i = 1; i < stroke.size(); ++i) {
            Queue(PointerEvent::Type::Move, stroke[i]);
            Frames(1);
        }
        Queue(PointerEvent::Type::Up, stroke.back());
        Frames(1);
    }

    void Tap(const std::string& entityName) {
        Entity* button = FindEntity(entityName);
        ASSERT_NE(button, nullptr) << entityName;
        const Rect r = button->GetComponent<RectTransform>()->screenRect();
        const Vector2 centre{r.x + r.width / 2, r.y + r.height / 2};
        Down(0, centre);
        Frames(1);
        Up(0, centre);
        Frames(1);
    }

    static std::string TextOf(const std::string& entityName) {
        Entity* e = FindEntity(entityName);
        return e && e->GetComponent<Text>() ? e->GetComponent<Text>()->text : "<missing>";
    }

    static RecognizerData Shipped() {
        return Nubrisk::Utils::LoadFileFullPath<RecognizerData>(
            FileSystem::Join(Application::streamingAssetsPath(), "recognizer.dat"));
    }
};

TEST_F(RecorderScene, AStrokeDrawnOnThePadIsShownUnderTheFingerAndRecognised) {
    LogCapture log;
    RegconizerGenerator* recorder = Open();
    ASSERT_NE(recorder, nullptr);
    ASSERT_TRUE(recorder->IsReady());
    EXPECT_EQ(log.Count(LogLevel::Error) + log.Count(LogLevel::Warning), 0u)
        << (log.Lines().empty() ? "" : log.Lines()[0].text);
    EXPECT_EQ(recorder->Recognizer().Library().size(), 10u);  // the shipped default file
    EXPECT_EQ(TextOf("Recognized"), "");

    const auto* line = FindObjectOfType<LineRenderer>();
    ASSERT_NE(line, nullptr);
    const Camera* camera = Camera::main();
    ASSERT_NE(camera, nullptr);
    const float height = static_cast<float>(Screen::height());

    const struct {
        const char* digit;
        Stroke stroke;
    } cases[] = {{"7", kSeven}, {"0", kZero}, {"1", kOne}};
    for (const auto& c : cases) {
        Draw(c.stroke);
        EXPECT_EQ(TextOf("Recognized"), std::string(c.digit) + " -- ");
        ASSERT_EQ(line->positionCount(), static_cast<int>(c.stroke.size())) << c.digit;
        for (size_t i : {size_t{0}, c.stroke.size() / 2, c.stroke.size() - 1}) {
            const Vector3 onScreen = camera->WorldToScreenPoint(line->GetPosition(static_cast<int>(i)));
            EXPECT_NEAR(onScreen.x, c.stroke[i].x, 0.5f) << c.digit << " point " << i;
            EXPECT_NEAR(onScreen.y, height - c.stroke[i].y, 0.5f) << c.digit << " point " << i;
        }
    }
}

TEST_F(RecorderScene, SavedPatternsAreRecognisedAtOnceWrittenToTheSaveFolderAndLoadedNextTime) {
    RegconizerGenerator* recorder = Open();
    ASSERT_NE(recorder, nullptr);
    const RecognizerData shipped = Shipped();

    // A shape unlike any digit, saved under a new name, becomes the best match for itself.
    const Stroke zigzag = Polyline({{150, 330}, {210, 800}, {270, 450}, {330, 800}, {390, 330}});
    Draw(zigzag);
    recorder->SetPatternName("zigzag");
    EXPECT_EQ(TextOf("NameText"), "zigzag_");
    Tap("SavePatternButton");
    ASSERT_EQ(recorder->Recognizer().Library().size(), 11u);
    EXPECT_EQ(recorder->Recognizer().Library().back().Name, "zigzag");
    EXPECT_TRUE(recorder->HasChanged());
    Draw(zigzag);
    EXPECT_EQ(TextOf("Recognized"), "zigzag -- ");

    // Saving with the line still drawn adds the same stroke again, as a second example.
    recorder->SetPatternName("zigzag");
    Tap("SavePatternButton");
    EXPECT_EQ(recorder->Recognizer().Library().back().ExampleIndex, 1);

    Tap("SaveFileButton");
    EXPECT_FALSE(recorder->HasChanged());
    const std::string savePath = FileSystem::Join(Application::persistentDataPath(), "recognizer.dat");
    ASSERT_TRUE(FileSystem::Exists(savePath));
    const RecognizerData saved = Nubrisk::Utils::LoadFile<RecognizerData>("recognizer.dat");
    EXPECT_EQ(saved.Content, recorder->Recording().data.Content);
    // The shipped templates come first, the new lines after them; the shipped file is left alone.
    ASSERT_GT(saved.Content.size(), shipped.Content.size());
    EXPECT_EQ(saved.Content.substr(0, shipped.Content.size()), shipped.Content);
    EXPECT_EQ(saved.Content.substr(shipped.Content.size(), 7), "zigzag|");
    EXPECT_EQ(Shipped(), shipped);

    // The file reads back into a library whose best match for the stroke is the saved one, near distance 0.
    DollarRecognizer reread;
    reread.InitData(saved.Content);
    ASSERT_EQ(reread.Library().size(), 12u);
    std::vector<glm::vec2> stroke;
    for (const Vector3& p : recorder->Recording().points) stroke.emplace_back(p.x, p.y);
    const DollarRecognizer::Result best = reread.Recognize(stroke);
    ASSERT_NE(best.Match, nullptr);
    EXPECT_EQ(best.Match->Name, "zigzag");
    EXPECT_GT(best.Score, 100.0f);

    // The next session continues from the saved file, not from the shipped one.
    World::Reset();
    Screen::SetBackend(std::make_shared<NullScreen>(540, 1170));
    recorder = Open();
    ASSERT_NE(recorder, nullptr);
    ASSERT_TRUE(recorder->IsReady());
    EXPECT_EQ(recorder->Recognizer().Library().size(), 12u);
    EXPECT_EQ(recorder->Recording().data.Content, saved.Content);
}

TEST_F(RecorderScene, SavingNeverReplacesAFileThatIsNotLoaded) {
    RecognizerData previous;
    previous.Content = "5|1,1;2,3;4,4\n";
    const std::vector<uint8_t> valid = engine::nrbf::Serialize(previous);
    const std::vector<uint8_t> garbage = {'n', 'o', 't', ' ', 'a', ' ', 's', 't', 'r', 'e', 'a', 'm'};
    const std::string savePath = FileSystem::Join(Application::persistentDataPath(), "recognizer.dat");

    for (const std::vector<uint8_t>* bytes : {&valid, &garbage}) {
        const bool readable = bytes == &valid;
        SCOPED_TRACE(readable ? "readable file" : "unreadable file");
        World::Reset();
        Screen::SetBackend(std::make_shared<NullScreen>(540, 1170));
        ASSERT_EQ(FileSystem::WriteAtomic(savePath, bytes->data(), bytes->size()), "");
        LogCapture log;
        ASSERT_NE(World::Get().scenes().LoadSceneNow("Recorder", LoadSceneMode::Additive), nullptr);
        RegconizerGenerator* recorder = FindObjectOfType<RegconizerGenerator>();
        ASSERT_NE(recorder, nullptr);

        // Before the loader has answered, a save would write only this session's (empty) record.
        Frames(1);
        EXPECT_FALSE(recorder->IsReady());
        recorder->SaveData();
        EXPECT_EQ(FileSystem::ReadAll(savePath), *bytes);

        Frames(5);
        EXPECT_EQ(recorder->IsReady(), readable);
        EXPECT_EQ(recorder->Recognizer().Library().size(),
                  readable ? 1u : 0u);  // the saved file, not the shipped one
        if (!readable) {
            EXPECT_GT(log.Count(LogLevel::Error), 0u);  // the loader says why
            EXPECT_EQ(TextOf("Status").rfind("Could not read", 0), 0u) << TextOf("Status");
        }
        Tap("SaveFileButton");
        EXPECT_EQ(FileSystem::ReadAll(savePath), *bytes);
    }
}

TEST_F(RecorderScene, TheNameIsTypedWithTheKeyboard) {
    RegconizerGenerator* recorder = Open();
    ASSERT_NE(recorder, nullptr);
    recorder->TypeText("4");
    recorder->TypeText("é|\n");  // separators of the template text are dropped
    EXPECT_EQ(recorder->patternName, "4é");
    recorder->PressKey(RegconizerGenerator::KEY_BACKSPACE);  // the whole two-byte letter
    EXPECT_EQ(recorder->patternName, "4");
    EXPECT_EQ(TextOf("NameText"), "4_");

    Draw(kSeven);
    recorder->PressKey(RegconizerGenerator::KEY_RETURN);
    EXPECT_EQ(recorder->Recognizer().Library().back().Name, "4");
    EXPECT_EQ(recorder->Recognizer().Library().size(), 11u);

    recorder->PressKey(RegconizerGenerator::KEY_BACKSPACE);
    recorder->PressKey(RegconizerGenerator::KEY_BACKSPACE);  // nothing left to remove
    recorder->PressKey(RegconizerGenerator::KEY_RETURN);     // no name: nothing saved
    EXPECT_EQ(recorder->Recognizer().Library().size(), 11u);
    EXPECT_EQ(TextOf("Status"), "Not saved: type a name first");
}

}  // namespace
