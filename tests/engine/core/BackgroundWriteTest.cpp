// Files written off the frame while a window is open: they land whole and in order, reading a file waits for
// its pending write, callbacks come back on the frame loop, and headless runs stay inline.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/Backends.h"
#include "engine/core/FileSystem.h"
#include "engine/core/World.h"
#include "tests/support/EngineFixture.h"

namespace {

using namespace engine;

std::vector<uint8_t> Bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

class BackgroundWrite : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        std::filesystem::create_directories(dataDir);
        Backends::headless = false;  // only the writer's choice: no window opens without frames
    }
    void TearDown() override {
        Backends::headless = true;
        EngineTest::TearDown();
    }
};

TEST_F(BackgroundWrite, ReadingAFileWaitsForItsLastWrite) {
    std::string path = (dataDir / "game.bin").string();
    for (int i = 0; i < 50; ++i)
        FileSystem::WriteAtomicInBackground(path, Bytes("version " + std::to_string(i)));
    EXPECT_TRUE(FileSystem::Exists(path));
    EXPECT_EQ(FileSystem::ReadText(path), "version 49");
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

TEST_F(BackgroundWrite, CallbacksRunOnTheFrameLoopWithTheOutcome) {
    std::vector<std::string> outcomes;
    auto record = [&](const std::string& error) { outcomes.push_back(error.empty() ? "ok" : "error"); };
    FileSystem::WriteAtomicInBackground((dataDir / "a").string(), Bytes("a"), record);
    FileSystem::WriteAtomicInBackground((dataDir / "missing" / "b").string(), Bytes("b"), record);
    EXPECT_TRUE(outcomes.empty()) << "a callback ran inside the call, off the frame loop's turn";
    // The next frame hands back what has landed by then; FinishWrites waits for the rest. (Headless again
    // for the frame: no window is wanted here.)
    Backends::headless = true;
    Frames(1);
    FileSystem::FinishWrites();
    EXPECT_EQ(outcomes, (std::vector<std::string>{"ok", "error"}));
    EXPECT_EQ(FileSystem::pendingWrites(), 0u);
}

TEST_F(BackgroundWrite, ResetLandsEveryPendingWrite) {
    std::string path = (dataDir / "late.bin").string();
    FileSystem::WriteAtomicInBackground(path, Bytes(std::string(1 << 20, 'x')));
    World::Reset();
    EXPECT_EQ(FileSystem::pendingWrites(), 0u);
    EXPECT_EQ(std::filesystem::file_size(path), 1u << 20);
}

TEST_F(BackgroundWrite, HeadlessRunsWriteInline) {
    Backends::headless = true;
    std::string path = (dataDir / "inline.bin").string();
    std::string outcome = "not run";
    FileSystem::WriteAtomicInBackground(path, Bytes("now"), [&](const std::string& e) { outcome = e; });
    EXPECT_EQ(outcome, "");
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "now");
}

}  // namespace
