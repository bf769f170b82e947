/*
 * Exercises engine services through their public calls and checks both the returned values and
 * what reaches the log. The fixture makes an empty scene before a test body runs, so entities
 * created there have a scene to live in. Preferences are written, reloaded and read back, while
 * pointer events are queued and become visible once a frame has run. Damaged input is fed in on
 * purpose: the services are expected to report it and carry on with a default, a repaired text or
 * an empty scene.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/EngineFixture.h"
#include "engine/core/DevConsole.h"
#include "engine/core/Entity.h"
#include "engine/core/FileSystem.h"
#include "engine/core/Input.h"
#include "engine/core/Preferences.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"

using namespace engine;

namespace {

class CoreServices : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        World::Get().scenes().CreateScene("Test");
    }
};

TEST_F(CoreServices, PreferencesPersistTypedValues) {
    Preferences::SetInt("i", 5);
    Preferences::SetFloat("f", 0.25f);
    Preferences::SetString("s", "tiếng Việt");
    // Reload sits between the writes and the reads, so the values must come back from the store
    // and not from what the setters left in memory.
    Preferences::Reload();
    EXPECT_EQ(Preferences::GetInt("i"), 5);
    EXPECT_FLOAT_EQ(Preferences::GetFloat("f"), 0.25f);
    EXPECT_EQ(Preferences::GetString("s"), "tiếng Việt");
    EXPECT_EQ(Preferences::GetInt("s", 9), 9);  // another type reads as absent
    Preferences::DeleteKey("i");
    EXPECT_FALSE(Preferences::HasKey("i"));
}

TEST_F(CoreServices, InvalidUtf8InOnePreferenceNeverStopsTheStore) {
    LogCapture log;
    // The escape \xc3 opens a two-byte sequence, but "(" cannot continue it. Each bad byte becomes
    // one U+FFFD and "(" survives, which gives two replacement characters followed by "(cd".
    Preferences::SetString("bad", "ab\xff\xc3(cd");  // a stray byte and a broken two-byte sequence
    Preferences::SetString("bad\xfekey", "x");       // keys are text too
    Preferences::SetString("good", "kept");
    Preferences::Reload();
    EXPECT_EQ(Preferences::GetString("good"), "kept");
    EXPECT_EQ(Preferences::GetString("bad"), "ab\uFFFD\uFFFD(cd");
    EXPECT_EQ(Preferences::GetString("bad\uFFFDkey"), "x");
    // Three bytes are bad but two warnings are expected: one for the value of "bad" and one for
    // the repaired key, not one per byte.
    EXPECT_EQ(log.Count(LogLevel::Warning), 2u);
}

TEST_F(CoreServices, DamagedPreferenceFileReadsAsEmptyWithAnError) {
    { std::ofstream(Preferences::file()) << "{not json"; }
    // The stream above is a temporary in its own statement, so it is closed and the file is
    // complete before the reload.
    Preferences::Reload();
    // Capturing starts after Reload, so the single error has to come from the read below: the file
    // is parsed when a value is first asked for.
    LogCapture log;
    EXPECT_EQ(Preferences::GetString("x", "d"), "d");
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
}

TEST_F(CoreServices, AtomicWriteReplacesWholeAndLeavesNoTemporary) {
    std::string path = (dataDir / "a.bin").string();
    // WriteAtomic returns an error text, and an empty one means success.
    ASSERT_EQ(FileSystem::WriteAtomic(path, std::string_view("old")), "");
    ASSERT_EQ(FileSystem::WriteAtomic(path, std::string_view("new!")), "");
    EXPECT_EQ(*FileSystem::ReadText(path), "new!");
    EXPECT_FALSE(FileSystem::Exists(path + ".tmp"));
    // The directory "missing" is not there and the write is not expected to create it, so the
    // result must be a non-empty error text.
    EXPECT_NE(FileSystem::WriteAtomic((dataDir / "missing" / "x").string(), std::string_view("x")), "");
}

TEST_F(CoreServices, ConsoleChecksArgumentCountsAndReadsWords) {
    auto* console = Entity::Create("Console")->AddComponent<DevConsole>();
    std::vector<std::string> seen;
    // The two numbers before the help text are the least and most arguments allowed. Execute
    // rejects other counts before calling the handler, so a[0] and a[1] exist here.
    console->RegisterCommand("set_res", 2, 2, "Set resolution", [&](const std::vector<CommandArg>& a) {
        seen.push_back(std::to_string(a[0].Float() / a[1].Float()));
    });
    // With one or two arguments allowed, the handler must test the size before it reads a[1]; -1
    // records that the second was left out.
    console->RegisterCommand("goto", 1, 2, "Go to level", [&](const std::vector<CommandArg>& a) {
        seen.push_back(a[0].String() + ":" + std::to_string(a.size() > 1 ? a[1].Int() : -1));
    });
    struct Case {
        const char* line;
        bool ok;
    };
    // The limits are tried from both sides: "goto" has no argument, below the least of 1, and
    // "goto A 1 2" has three, above the most of 2.
    const Case cases[] = {{"set_res 9 16", true}, {"set_res 9", false}, {"goto A_1", true},
                          {"goto A_1 4", true},   {"goto", false},      {"nope", false},
                          {"goto A 1 2", false}};
    for (auto& c : cases) EXPECT_EQ(console->Execute(c.line), c.ok) << c.line;
    // Three lines were accepted, so three entries are seen. 9 / 16 is 0.5625, and std::to_string
    // renders both sides alike.
    EXPECT_EQ(seen, (std::vector<std::string>{std::to_string(9.0f / 16.0f), "A_1:-1", "A_1:4"}));
    EXPECT_EQ(DevConsole::Active(), console);
}

TEST_F(CoreServices, InputTracksFingersAndTheMouseView) {
    Input::Queue({PointerEvent::Type::Down, 0, {10, 20}});
    Input::Queue({PointerEvent::Type::Down, 1, {30, 40}});
    Frames(1);
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).phase, Touch::Phase::Began);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    // Pointer events count y from the top and the mouse position counts it from the bottom, so y =
    // 20 reads as height - 20.
    EXPECT_FLOAT_EQ(Input::mousePosition().y, static_cast<float>(Screen::height()) - 20);
    Input::Queue({PointerEvent::Type::Up, 0, {10, 20}});
    Frames(1);
    EXPECT_EQ(Input::GetTouch(0).phase, Touch::Phase::Ended);
    // Finger 1 got no event this frame, so it reads as Stationary while finger 0 ends.
    EXPECT_EQ(Input::GetTouch(1).phase, Touch::Phase::Stationary);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    // An ended touch stays listed for the one frame that reports it; after the next frame the
    // count drops from 2 to 1.
    Frames(1);
    EXPECT_EQ(Input::touchCount(), 1);
}

TEST_F(CoreServices, DontDestroyOnLoadSurvivesASingleLoad) {
    Entity* keep = Entity::Create("Keep");
    Entity::Create("Child", keep);
    Entity::DontDestroyOnLoad(keep);
    Ref<Entity> gone = Entity::Create("Gone");
    // Handles are taken before the load because a raw pointer could not be tested once its entity
    // is destroyed.
    Ref<Entity> kept = keep;
    World::Get().scenes().LoadSceneFromText("Next", R"({"entities": []})", LoadSceneMode::Single);
    EXPECT_TRUE(kept);
    EXPECT_TRUE(kept->Find("Child"));
    EXPECT_FALSE(gone);
}

TEST_F(CoreServices, MalformedSceneDataIsReportedAndSkipped) {
    LogCapture log;
    // One fault per entity: an unknown component type, a text where a position belongs, and a text
    // for a field that wants another kind of value. The entities themselves are still created,
    // hence three roots.
    const char* json = R"({"entities": [
        {"name": "A", "components": [{"type": "No.Such.Type"}]},
        {"name": "B", "position": "here"},
        {"name": "C", "components": [{"type": "DevConsole", "showButtons": "yes"}]}
    ]})";
    Scene* s = World::Get().scenes().LoadSceneFromText("Bad", json);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetRootEntities().size(), 3u);
    EXPECT_GE(log.Count(LogLevel::Error), 3u);
    EXPECT_TRUE(log.Contains("No.Such.Type"));
    Scene* broken = World::Get().scenes().LoadSceneFromText("Broken", "{ nope");
    // Text that does not parse at all still yields a scene, just one without entities.
    EXPECT_EQ(broken->GetRootEntities().size(), 0u);
}

}  // namespace
