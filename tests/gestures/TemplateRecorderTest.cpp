/*
 * Feeds pointer events straight to a recorder, with no scene around it, and checks the cycle of
 * draw, name, save and reload. Begin comes first: with false the recorder is ready at once, with
 * true it waits until OnDataLoaded hands it a stored record. A finished stroke stays available
 * until SavePattern puts it both into the recogniser's library and into the text of data.Content,
 * which SaveData then writes to recognizer.dat. HasChanged ties the two kinds of save together: a
 * new pattern sets it and a successful write clears it.
 */
#include "gestures/TemplateRecorder.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/FileSystem.h"
#include "engine/core/Log.h"
#include "engine/nrbf/Binding.h"

namespace {

namespace fs = std::filesystem;
using Stroke = std::vector<glm::vec3>;

// The tests need these three shapes to differ enough for the recogniser to tell them apart. z is
// constant, and y falls as the stroke goes down.
const Stroke kDown = {{0, 0, 5}, {0, -1, 5}, {0.02f, -2, 5}, {0, -3, 5}};
const Stroke kHook = {{0, 0, 5}, {1, 0.5f, 5}, {2, 0, 5}, {2, -1, 5}, {1, -2, 5}};
const Stroke kZig = {{0, 0, 5}, {2, 0, 5}, {0, -2, 5}, {2, -2, 5}};

// Needs at least one point, since front() of an empty vector is undefined; the loop over bad
// strokes skips this call for an empty one.
void Draw(TemplateRecorder& recorder, const Stroke& stroke) {
    recorder.OnPointerDown(stroke.front());
    for (size_t i = 1; i < stroke.size(); ++i) recorder.OnDrag(stroke[i]);
    recorder.OnPointerUp();
}

class TemplateFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs that run side by side out of each other's folder. The
        // folder is removed before it is created because a run that died early may have left files
        // under the same id.
        dir = fs::temp_directory_path() / ("zp-recorder-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST(TemplateRecorder, WithoutAFileItStartsReadyAndEmpty) {
    TemplateRecorder recorder;
    recorder.Begin(false);
    EXPECT_TRUE(recorder.IsReady());
    Draw(recorder, kDown);
    EXPECT_EQ(recorder.SampleText(), "Unrecognize!");

    TemplateRecorder waiting;
    waiting.Begin(true);
    EXPECT_FALSE(waiting.IsReady());
}

TEST(TemplateRecorder, RecordedStrokesAreRecognisedAndReloadInOrder) {
    TemplateRecorder recorder;
    recorder.Begin(false);
    // Two different shapes share the name "1" and are both kept, as examples 0 and 1. The order
    // matters, as the reloaded library is checked by index.
    for (const auto& [name, stroke] : {std::pair{"1", kDown}, {"1", kHook}, {"2", kZig}}) {
        Draw(recorder, stroke);
        ASSERT_TRUE(recorder.SavePattern(name));
    }
    EXPECT_TRUE(recorder.HasChanged());
    EXPECT_EQ(std::count(recorder.data.Content.begin(), recorder.data.Content.end(), '\n'), 3);
    EXPECT_EQ(recorder.data.Content.substr(0, 2), "1|");
    EXPECT_NE(recorder.data.Content.find("\n2|"), std::string::npos);
    Draw(recorder, kZig);
    EXPECT_EQ(recorder.SampleText(), "2 -- ");

    TemplateRecorder reloaded;
    reloaded.Begin(true);
    reloaded.OnDataLoaded(recorder.data);
    EXPECT_TRUE(reloaded.IsReady());
    const auto& library = reloaded.Recognizer().Library();
    ASSERT_EQ(library.size(), 3u);
    EXPECT_EQ(library[1].Name, "1");
    EXPECT_EQ(library[1].ExampleIndex, 1);
    Draw(reloaded, kHook);
    EXPECT_EQ(reloaded.SampleText(), "1 -- ");
    // New templates go after the loaded ones.
    ASSERT_TRUE(reloaded.SavePattern("3"));
    const std::string& content = reloaded.data.Content;
    // The loaded text has to remain an exact prefix, so saving a pattern appends to it and does
    // not rewrite older lines.
    EXPECT_EQ(content.substr(0, recorder.data.Content.size()), recorder.data.Content);
    EXPECT_EQ(content.substr(recorder.data.Content.size(), 2), "3|");
}

TEST(TemplateRecorder, StrokesThatCannotBeTemplatesAreNotSaved) {
    engine::LogCapture log;
    struct Case {
        const char* name;
        Stroke stroke;
    };
    // The first three fail on the name: it is empty or holds a character that separates parts of
    // the template text. The last two fail on the stroke: "tap" never leaves its first point and
    // "none" is never drawn.
    const Case cases[] = {
        {"", kDown}, {"a|b", kDown}, {"new\nline", kDown}, {"tap", {{1, 1, 0}, {1, 1, 0}}}, {"none", {}}};
    for (const Case& c : cases) {
        TemplateRecorder recorder;
        recorder.Begin(false);
        if (!c.stroke.empty()) Draw(recorder, c.stroke);
        EXPECT_FALSE(recorder.SavePattern(c.name)) << c.name;
        EXPECT_TRUE(recorder.data.Content.empty()) << c.name;
        EXPECT_TRUE(recorder.Recognizer().Library().empty()) << c.name;
        EXPECT_FALSE(recorder.HasChanged()) << c.name;
    }
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), std::size(cases));
}

TEST_F(TemplateFolder, SaveWritesTheRecordAndAFailedSaveKeepsThePreviousFile) {
    TemplateRecorder recorder;
    recorder.Begin(false);
    Draw(recorder, kZig);
    ASSERT_TRUE(recorder.SavePattern("2"));
    ASSERT_TRUE(recorder.SaveData(dir.string()));
    EXPECT_FALSE(recorder.HasChanged());
    const auto saved = engine::FileSystem::ReadAll((dir / "recognizer.dat").string());
    ASSERT_TRUE(saved);
    EXPECT_EQ(engine::nrbf::Deserialize<RecognizerData>(*saved).Content, recorder.data.Content);

    // The next save cannot write its temporary file: the saved templates must survive, and the change stays
    // marked as unsaved.
    Draw(recorder, kDown);
    ASSERT_TRUE(recorder.SavePattern("1"));
    // A directory with the temporary file's name cannot be opened for writing, even by root,
    // whereas removed write permission would not stop root.
    fs::create_directory(dir / "recognizer.dat.tmp");
    engine::LogCapture log;
    EXPECT_FALSE(recorder.SaveData(dir.string()));
    EXPECT_TRUE(recorder.HasChanged());
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
    EXPECT_EQ(engine::FileSystem::ReadAll((dir / "recognizer.dat").string()), saved);

    // Neither level of this path exists, and SaveData reports failure instead of creating them.
    EXPECT_FALSE(recorder.SaveData((dir / "missing" / "folder").string()));
    EXPECT_TRUE(recorder.HasChanged());
}

}  // namespace
