/*
 * Checks how the application object orders levels, remembers the played ones and serves the
 * current one, then drives the same state through its debug console. GenerateLevelList builds the
 * order from a list of names minus the played hashes, BeginLevel starts it, and NextLevel records
 * a level being left and moves the position on. Restart plays the part of a new run: the instance
 * goes and game.bin alone carries the progress over. In the debug tests a command wins the game,
 * and AfterWin then makes the step to the next level.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "core/Game.h"
#include "core/GameApplication.h"
#include "engine/core/DevConsole.h"
#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "gameplay/BasicEvent.h"
#include "tests/engine/EngineFixture.h"

using namespace engine;
using LevelHash = GameApplication::LevelHash;

namespace {

// The game and its item name each other as template arguments, so the item must be declared before
// the game's base can use it. Neither adds behaviour; they give the tests a concrete game to
// create.
struct SimpleItem;
struct SimpleGame : BaseGame::Game<SimpleGame, SimpleItem> {};
struct SimpleItem : BaseGame::GameItem<SimpleGame, SimpleItem> {};

// Gives each test a known build list, a Boot scene and an application instance. Restart replaces
// app, so a pointer or reference taken from the old instance must not be used after that call.
class GameApplicationTest : public EngineTest {
protected:
    GameApplication* app = nullptr;
    // The build list belongs to the shared World and outlives a test, so the one found in SetUp is
    // kept here and put back in TearDown.
    std::vector<std::string> savedBuildList;

    void SetUp() override {
        EngineTest::SetUp();
        savedBuildList = World::Get().scenes().buildList();
        // The first entry is the start-up scene, which the catalogue leaves out, so its place
        // matters. The two levels sit in different folders to show that a scene is known by its
        // file name, without folder or extension.
        World::Get().scenes().SetBuildList({"Scenes/Boot.json", "Scenes/A_1.json", "Levels/B_1.json"});
        World::Get().scenes().CreateScene("Boot");
        app = GameApplication::Instance();
    }
    void TearDown() override {
        World::Get().scenes().SetBuildList(savedBuildList);
        // The resolution test installs a backend with its own size. The backend is global, so a
        // default one replaces it before the next test.
        Screen::SetBackend(std::make_shared<NullScreen>());
        EngineTest::TearDown();
    }
    // The names of the order of play.
    std::vector<std::string> Order() const {
        std::vector<std::string> out;
        // levelIndices holds places in levelList, not names: for E_1, B_1, D_1 with B_1 played,
        // the entries are 0 and 2.
        for (int i : app->levelIndices) out.push_back((*app->levelList)[i]);
        return out;
    }
    // A fresh progression as the next run would make it: same save file, new instance.
    void Restart() {
        // The old object has to be gone at once, so that Instance makes a new one whose state can
        // come from the save file alone.
        Entity::DestroyImmediate(&app->entity());
        app = GameApplication::Instance();
        app->LoadData();
    }
    // Plays levels in the current order as the game view does (never past the last one).
    void Win(int levels) {
        for (int i = 0; i < levels; ++i) app->NextLevel();
    }
    std::vector<uint8_t> SaveBytes() const {
        // A file that cannot be opened reads as an empty vector, so a missing save shows up in the
        // caller's comparison and not here.
        std::ifstream in(dataDir / "game.bin", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void WriteSave(const std::vector<uint8_t>& bytes) {
        // The folder may not exist before a first save. The unnamed stream below closes at the end
        // of its statement, so the bytes are written out before a following LoadData reads them.
        std::filesystem::create_directories(dataDir);
        std::ofstream(dataDir / "game.bin", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Needs EnableDebugMode to have been called on the current instance, because the terminal is
    // dereferenced without a check.
    DevConsole& Console() { return *app->terminal; }
};

TEST_F(GameApplicationTest, LevelHashIsTheMd5DigestInTwoLittleEndianHalves) {
    // The digest starts with the bytes dd 2a e7 61. Read as a little-endian number they become the
    // low end of the first half, 61e72add, and the last digest byte, db, becomes the top byte of
    // the second half.
    LevelHash h = app->HashOf("RidgeGlide_1");
    EXPECT_EQ(h.low, 0x5fd3b41861e72addull);
    EXPECT_EQ(h.high, 0xdbddd66c762f1b9full);
    EXPECT_EQ(app->HashOf("RidgeGlide_1"), h);           // the digest object is reused
    // The braces give low, then high, so {5, 1} sorts before {1, 2} although its low half is
    // larger. The check with ~0ull would turn out the other way if the halves were compared as
    // signed numbers.
    EXPECT_EQ((LevelHash{5, 1}.CompareTo({1, 2})), -1);  // high decides first
    EXPECT_EQ((LevelHash{2, 1}.CompareTo({1, 1})), 1);
    EXPECT_EQ((LevelHash{~0ull, 0}.CompareTo({1, 0})), 1);  // unsigned
    EXPECT_EQ((LevelHash{1, 1}.CompareTo({1, 1})), 0);
}

TEST_F(GameApplicationTest, OrderOfPlaySpreadsLevelsOfOneKindApart) {
    struct Case {
        std::vector<std::string> names, order;
    };
    // Two kinds of two levels alternate, a list that already alternates stays as it is, and Solo
    // moves in between the two A levels. With three A levels and one B, two A levels meet wherever
    // B_1 goes, and the listed order is kept.
    const Case cases[] = {
        {{"A_1", "A_2", "B_1", "B_2"}, {"A_1", "B_1", "A_2", "B_2"}},
        {{"A_1", "A_2", "A_3", "B_1"}, {"A_1", "A_2", "A_3", "B_1"}},
        {{"A_1", "B_1", "A_2", "B_2"}, {"A_1", "B_1", "A_2", "B_2"}},
        {{"Solo", "A_1", "A_2"}, {"A_1", "Solo", "A_2"}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        app->GenerateLevelList(c.names);
        EXPECT_EQ(Order(), c.order);
        EXPECT_EQ(app->startLevelNumber, 1);
        app->GenerateLevelList(c.names);  // the same list, the same order
        EXPECT_EQ(Order(), c.order);
    }
    // The kind is the part before the underscore; a name without one is a kind of its own.
    EXPECT_EQ(GameApplication::KindOf("RidgeGlide_1"), "RidgeGlide");
    EXPECT_EQ(GameApplication::KindOf("Boss"), "Boss");
}

TEST_F(GameApplicationTest, PlayedLevelsAreSkippedWhereverANewConfigurationPutsThem) {
    app->GenerateLevelList({"A_1", "B_1", "C_1", "D_1"});
    app->BeginLevel();
    Win(2);  // A_1 and B_1 recorded
    Restart();
    // Played levels are found again by the hash of their name, so B_1 and A_1 drop out although
    // they now stand second and fourth. The others keep the sequence of the list, and numbering
    // goes on at 2 played + 1 = 3.
    app->GenerateLevelList({"E_1", "B_1", "D_1", "A_1", "C_1"});
    EXPECT_EQ(Order(), (std::vector<std::string>{"E_1", "D_1", "C_1"}));
    EXPECT_EQ(app->numPlayedLevels, 2);
    EXPECT_EQ(app->startLevelNumber, 3);
    app->BeginLevel();
    EXPECT_EQ(app->GetLevelName(), "E_1");
    EXPECT_EQ(app->GetLevelNumber(), 3);
    EXPECT_EQ(app->GetLevelIndex(), 1);  // 1-based place in the configuration, not the shown number
}

TEST_F(GameApplicationTest, AfterAllButOneWinsTheNextRunOffersOnlyTheLast) {
    app->GenerateLevelList({"A_1", "B_1", "C_1"});
    app->BeginLevel();
    // Two steps record A_1 and B_1 and leave the position on C_1. The next run therefore has an
    // order of one level, shown as number 2 + 1 = 3.
    Win(2);
    EXPECT_TRUE(app->IsAtEndLevel());  // the game view stops here: the last level is not recorded
    Restart();
    app->GenerateLevelList({"A_1", "B_1", "C_1"});
    app->BeginLevel();
    EXPECT_EQ(Order(), (std::vector<std::string>{"C_1"}));
    EXPECT_EQ(app->GetLevelName(), "C_1");
    EXPECT_EQ(app->GetLevelNumber(), 3);
}

TEST_F(GameApplicationTest, AConfigurationAppliedAgainMidRunSkipsAsManyLevelsAsWereWon) {
    app->GenerateLevelList({"A_1", "B_1", "C_1", "D_1", "E_1"});
    app->BeginLevel();
    Win(2);
    EXPECT_EQ(app->GetLevelNumber(), 3);
    // The order is rebuilt without the two recorded levels while the position stays at 2, so the
    // wins act twice: start number 3 plus position 2 gives level number 5.
    app->GenerateLevelList({"A_1", "B_1", "C_1", "D_1", "E_1"});
    EXPECT_EQ(app->levelIndexPos, 2);
    EXPECT_EQ(app->GetLevelName(), "E_1");  // position 2 of C_1, D_1, E_1
    EXPECT_EQ(app->GetLevelNumber(), 5);
}

TEST_F(GameApplicationTest, WithEveryLevelPlayedTheLastNameIsServedAsTheEnd) {
    // The hashes are planted directly, because play that stops at the last level does not record
    // it. With an empty order the queries fall back on the last name of the list, whose 1-based
    // place, 2, is both the number and the index.
    app->savedLevelHashes = {app->HashOf("A_1"), app->HashOf("B_1")};
    app->GenerateLevelList({"A_1", "B_1"});
    app->BeginLevel();
    EXPECT_TRUE(app->levelIndices.empty());
    EXPECT_EQ(app->GetLevelName(), "B_1");
    EXPECT_TRUE(app->IsAtEndLevel());
    EXPECT_EQ(app->GetLevelNumber(), 2);
    EXPECT_EQ(app->GetLevelIndex(), 2);
    EXPECT_FALSE(app->NextLevel());
}

TEST_F(GameApplicationTest, WithoutAListThereIsNoLevelToName) {
    // Having no list and having an empty list are separate states. Both must answer with an empty
    // name instead of indexing into nothing.
    EXPECT_EQ(app->GetLevelName(), "");
    EXPECT_EQ(app->GetLevelNumber(), 0);
    EXPECT_FALSE(app->NextLevel());
    app->GenerateLevelList({});
    EXPECT_EQ(app->GetLevelName(), "");
    EXPECT_TRUE(app->IsAtEndLevel());
}

TEST_F(GameApplicationTest, NextLevelFromBeforeTheFirstRecordsNothing) {
    app->GenerateLevelList({"A_1", "B_1"});
    // Position -1 lies before the first level, where a debug reset also puts it. The step to 0
    // leaves no level behind, so nothing may be saved; the next step leaves A_1 and records it.
    app->levelIndexPos = -1;
    EXPECT_EQ(app->GetLevelIndex(), -1);
    EXPECT_TRUE(app->NextLevel());
    EXPECT_EQ(app->levelIndexPos, 0);
    EXPECT_FALSE(std::filesystem::exists(dataDir / "game.bin"));
    EXPECT_TRUE(app->NextLevel());
    EXPECT_EQ(app->savedLevelHashes, (std::set<LevelHash>{app->HashOf("A_1")}));
}

TEST_F(GameApplicationTest, SaveFileHoldsTheVersionCountAndRecordsInAscendingOrder) {
    app->savedLevelHashes = {app->HashOf("B_1"), app->HashOf("RidgeGlide_1"), app->HashOf("A_1")};
    app->SaveData();
    auto bytes = SaveBytes();
    // The layout is a 16-bit version and a 16-bit count, low byte first, then 16 bytes for each
    // hash. Three records make 4 + 48 = 52 bytes.
    ASSERT_EQ(bytes.size(), 4u + 3 * 16);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[1], 0);
    EXPECT_EQ(bytes[2], 3);
    EXPECT_EQ(bytes[3], 0);
    std::vector<LevelHash> records;
    for (int r = 0; r < 3; ++r) {
        // Each half is rebuilt from its highest byte down, since the file stores the low byte
        // first. For r = 1 the low half is read from bytes 20 to 27 and the high half from 28 to
        // 35.
        uint64_t half[2] = {0, 0};
        for (int h = 0; h < 2; ++h)
            for (int i = 7; i >= 0; --i) half[h] = half[h] << 8 | bytes[4 + 16 * r + 8 * h + i];
        records.push_back({half[0], half[1]});
    }
    EXPECT_TRUE(std::is_sorted(records.begin(), records.end()));
    EXPECT_NE(std::find(records.begin(), records.end(), app->HashOf("RidgeGlide_1")), records.end());
    // The digest bytes in digest order: "RidgeGlide_1" is dd2ae761...
    auto at = std::find(records.begin(), records.end(), app->HashOf("RidgeGlide_1")) - records.begin();
    EXPECT_EQ(bytes[4 + 16 * at], 0xdd);
    EXPECT_EQ(bytes[4 + 16 * at + 15], 0xdb);
    // Saving goes through a temporary file, which must not stay behind after a successful save.
    EXPECT_FALSE(std::filesystem::exists(dataDir / "game.bin.tmp"));

    Restart();
    EXPECT_EQ(app->savedLevelHashes.size(), 3u);
}

TEST_F(GameApplicationTest, DamagedSaveFilesLoadWhatTheyCanAndTheNextSaveIsSound) {
    auto header = [](uint16_t version, uint16_t count) {
        return std::vector<uint8_t>{uint8_t(version), uint8_t(version >> 8), uint8_t(count),
                                    uint8_t(count >> 8)};
    };
    // Each record gets its own seed because loading fills a set, where two equal records would
    // count as one and upset the expected number.
    auto record = [](uint8_t seed) { return std::vector<uint8_t>(16, seed); };
    auto join = [](std::vector<std::vector<uint8_t>> parts) {
        std::vector<uint8_t> out;
        for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    // The fixed seed below gives the same bytes on each run. Behind the 4-byte header are 199
    // bytes, which hold 12 whole records of 16 with 7 left over.
    std::vector<uint8_t> garbage(203);
    std::mt19937 random(7);
    for (auto& b : garbage) b = static_cast<uint8_t>(random());
    garbage[0] = 0x41;  // non-zero version, count 0x4242: far more records than the bytes hold
    garbage[2] = garbage[3] = 0x42;
    auto truncated = join({header(1, 3), record(1), record(2)});
    // Growing the vector adds seven zero bytes, the start of a third record that is never
    // completed.
    truncated.resize(truncated.size() + 7);

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        size_t loaded;
        const char* error;  // fragment of the one error line, or null for none
    };
    // Whole records read before the damage are kept. Version 0 gives no records and no error,
    // while version 7 is read in the same layout as version 1. The "no count" bytes hold the full
    // version but only half of the count.
    const Case cases[] = {
        {"empty", {}, 0, "too short"},
        {"one byte", {1}, 0, "too short"},
        {"no count", {1, 0, 2}, 0, "before its record count"},
        {"truncated mid-record", truncated, 2, "2 of 3 read"},
        {"version 0", join({header(0, 2), record(1), record(2)}), 0, nullptr},
        {"trailing bytes", join({header(1, 1), record(9), {1, 2, 3}}), 1, "unexpected bytes"},
        {"garbage", garbage, (garbage.size() - 4) / 16, "12 of 16962 read"},
        {"future version", join({header(7, 1), record(3)}), 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteSave(c.bytes);
        LogCapture log;
        app->LoadData();
        // The cases share one instance, so an expected size of 0 also shows that LoadData drops
        // the hashes left over from the case before.
        EXPECT_EQ(app->savedLevelHashes.size(), c.loaded);
        if (c.error) {
            ASSERT_EQ(log.Count(LogLevel::Error), 1u);
            EXPECT_TRUE(log.Contains(c.error)) << log.Lines()[0].text;
            EXPECT_TRUE(log.Lines()[0].text.starts_with("[Exception Catched]"));
        } else {
            EXPECT_EQ(log.Count(LogLevel::Error), 0u);
        }
        // Whatever was loaded, a save made from it has to read back equal and without an error, so
        // that damage is not carried into later runs.
        app->savedLevelHashes.insert(app->HashOf("A_1"));
        app->SaveData();
        EXPECT_EQ(SaveBytes().size(), 4 + 16 * app->savedLevelHashes.size());
        std::set<LevelHash> written = app->savedLevelHashes;
        log.Clear();
        app->LoadData();
        EXPECT_EQ(app->savedLevelHashes, written);
        EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    }
}

TEST_F(GameApplicationTest, AFailedWriteLeavesThePreviousSaveWhole) {
    app->savedLevelHashes = {app->HashOf("A_1")};
    app->SaveData();
    auto before = SaveBytes();
    std::filesystem::create_directories(dataDir / "game.bin.tmp");  // the temporary file cannot be made
    app->savedLevelHashes.insert(app->HashOf("B_1"));
    LogCapture log;
    app->SaveData();
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    // Comparing the bytes shows that the old save was neither emptied nor partly overwritten
    // before the write failed.
    EXPECT_EQ(SaveBytes(), before);
}

TEST_F(GameApplicationTest, PushRegistrationStartsOnceAtTheThreshold) {
    int raised = 0;
    auto* listener = Entity::Create("Push")->AddComponent<BasicEventListener>();
    // The listener is off while its event is assigned, so that it comes on with the event already
    // in place.
    listener->SetEnabled(false);
    listener->Event = app->InitPushMessagingEvent;
    listener->SetEnabled(true);
    listener->Response.AddListener([&] { ++raised; });
    ASSERT_NE(app->InitPushMessagingEvent, nullptr);
    // With A_1 planted as played, the order is B_1 to E_1. The first step makes 2 played levels,
    // below the threshold; the second makes 3 and raises the event. The third step shows that it
    // is not raised again above the threshold.
    app->PushNotificationMinLevel = 3;
    app->savedLevelHashes = {app->HashOf("A_1")};
    app->GenerateLevelList({"A_1", "B_1", "C_1", "D_1", "E_1"});
    app->BeginLevel();
    app->NextLevel();  // 1 + 1 played
    EXPECT_EQ(raised, 0);
    app->NextLevel();  // 2 + 1
    EXPECT_EQ(raised, 1);
    app->NextLevel();
    EXPECT_EQ(raised, 1);
    EXPECT_TRUE(app->hasRegisteredPN);
}

TEST_F(GameApplicationTest, WaitForDataEndsOnceALevelListArrives) {
    struct Host : Component {};
    Host* host = Entity::Create("Boot")->AddComponent<Host>();
    RoutineHandle wait = host->StartRoutine(app->WaitForData());
    // Idle frames come first to show that the routine really waits, and does not merely end on its
    // first step.
    Frames(3);
    EXPECT_TRUE(Routines::Get().IsRunning(wait));
    app->GenerateLevelList({"A_1"});
    Frames(1);
    EXPECT_FALSE(Routines::Get().IsRunning(wait));
}

TEST_F(GameApplicationTest, SceneCatalogueComesFromTheBuildListWithoutTheStartUpScene) {
    EXPECT_TRUE(app->HasScene("A_1"));
    EXPECT_TRUE(app->HasScene("B_1"));
    EXPECT_FALSE(app->HasScene("Boot"));
    // The start of a known name is not enough; the whole name has to match.
    EXPECT_FALSE(app->HasScene("A_"));
    World::Get().scenes().SetBuildList({});
    Restart();
    EXPECT_TRUE(app->HasScene("Anything"));  // no catalogue: every name is taken as present
}

TEST_F(GameApplicationTest, CurrentGameIsAHandle) {
    auto* game = Entity::Create("Game")->AddComponent<SimpleGame>();
    app->SetCurrentGame(game);
    EXPECT_EQ(app->GetCurrentGame(), game);
    // Destroy is given a frame to take effect. After it the local game pointer dangles, while the
    // application's handle reads as null.
    Entity::Destroy(&game->entity());
    Frames(1);
    EXPECT_EQ(app->GetCurrentGame(), nullptr);
}

// Starts each test on A_1, the first of four levels, with debug mode on and a game running.
// Restart leaves this game alone but drops the console, so debug mode must be enabled again after
// it.
class DebugModeTest : public GameApplicationTest {
protected:
    SimpleGame* game = nullptr;
    void SetUp() override {
        GameApplicationTest::SetUp();
        app->GenerateLevelList({"A_1", "B_1", "C_1", "D_1"});
        app->BeginLevel();
        app->EnableDebugMode();
        Frames(1);
        StartGame();
    }
    void StartGame() {
        game = Entity::Create("Game")->AddComponent<SimpleGame>();
        game->BeginGame();
        app->SetCurrentGame(game);
    }
    // What the game view does once a game has been won.
    void AfterWin() {
        // Commands that change the level do so by winning the game, and the position moves in the
        // NextLevel call below. A failed assertion leaves this helper only; the calling test goes
        // on.
        ASSERT_TRUE(game->HasWon());
        app->NextLevel();
        StartGame();
    }
};

TEST_F(DebugModeTest, DebugModeOpensAConsoleOnceWithTheLevelCommands) {
    ASSERT_TRUE(app->terminal);
    EXPECT_EQ(DevConsole::Active(), app->terminal.Get());
    EXPECT_EQ(app->terminal->entity().parent(), &app->entity());
    EXPECT_TRUE(app->terminal->showButtons);
    EXPECT_TRUE(app->terminal->alignRight);
    for (const char* name : {"goto", "next", "prev", "reset", "clear_save", "whoami", "set_res", "reset_res",
                             "hide_hud", "show_hud"})
        EXPECT_TRUE(Console().HasCommand(name)) << name;
    EXPECT_EQ(Console().commands().at("goto").minArgs, 1);
    EXPECT_EQ(Console().commands().at("goto").maxArgs, 2);
    EXPECT_EQ(Console().commands().at("set_res").help, "Set resolution");
    // The count and the pointer are taken before the second EnableDebugMode, to catch both a
    // second console and commands added twice.
    size_t commands = Console().commands().size();
    DevConsole* first = app->terminal.Get();
    app->EnableDebugMode();
    EXPECT_EQ(app->terminal.Get(), first);
    EXPECT_EQ(Console().commands().size(), commands);
    app->ShowTerminal();
    EXPECT_TRUE(Console().open);
    EXPECT_TRUE(Console().small);
}

TEST_F(DebugModeTest, PrevGoesBackOneLevelAndDoesNothingAtTheFirst) {
    EXPECT_TRUE(Console().Execute("prev"));
    EXPECT_FALSE(game->HasEnd());
    EXPECT_TRUE(Console().Execute("next"));
    AfterWin();
    EXPECT_EQ(app->GetLevelName(), "B_1");
    // NextLevel in AfterWin steps forward by one, so the command has to go back by two: from 1 to
    // -1, and then to 0.
    Console().Execute("prev");
    AfterWin();
    EXPECT_EQ(app->levelIndexPos, 0);
    EXPECT_EQ(app->GetLevelName(), "A_1");
}

TEST_F(DebugModeTest, GotoServesTheTestLevelForOneLevelThenTheOrderResumes) {
    EXPECT_TRUE(Console().Execute("goto SpitChain_4 12"));
    // The step in AfterWin moves the position from 0 to 1 while the test level hides it. The next
    // win moves it to 2, so play resumes at C_1 and B_1 is passed over. A test level has no place
    // in the configuration, hence index -1.
    AfterWin();
    EXPECT_TRUE(app->IsAtTestLevel());
    EXPECT_TRUE(app->isAtTestLevel);
    EXPECT_EQ(app->GetLevelName(), "SpitChain_4");
    EXPECT_EQ(app->GetLevelNumber(), 12);
    EXPECT_EQ(app->GetLevelIndex(), -1);
    game->SetWin();
    AfterWin();
    EXPECT_FALSE(app->IsAtTestLevel());
    EXPECT_EQ(app->GetLevelName(), "C_1");  // the position went on meanwhile
    EXPECT_TRUE(Console().Execute("goto Other"));
    EXPECT_EQ(app->testLevelNumber, -1);
    EXPECT_FALSE(Console().Execute("goto"));  // the console checks the counts itself
}

TEST_F(DebugModeTest, ResetStartsOverBeforeTheFirstLevelAndWrapsAtTheEnd) {
    Win(2);
    EXPECT_FALSE(app->savedLevelHashes.empty());
    // Reset wins the game and empties both the set and the file, leaving a header with version 1
    // and count 0. It parks the position at -1 so that the step following the win lands on A_1.
    Console().Execute("reset");
    EXPECT_TRUE(game->HasWon());
    EXPECT_EQ(app->levelIndexPos, -1);
    EXPECT_TRUE(app->savedLevelHashes.empty());
    EXPECT_EQ(SaveBytes(), (std::vector<uint8_t>{1, 0, 0, 0}));
    app->NextLevel();
    EXPECT_EQ(app->GetLevelName(), "A_1");
    // In debug mode the last level wraps around to a fresh order.
    app->levelIndexPos = 3;
    // Position 3 is the last of four levels. A full order of four afterwards shows that no level
    // is held back as played.
    EXPECT_TRUE(app->NextLevel());
    EXPECT_EQ(app->levelIndexPos, 0);
    EXPECT_EQ(Order().size(), 4u);
}

TEST_F(DebugModeTest, ClearSaveKeepsTheCurrentLevelAndOffersEveryLevelAgain) {
    Win(2);
    Restart();
    app->GenerateLevelList({"A_1", "B_1", "C_1", "D_1"});
    app->BeginLevel();
    app->EnableDebugMode();
    EXPECT_EQ(app->GetLevelName(), "C_1");
    // After the restart the order was C_1, D_1 with C_1 at position 0. Clearing brings A_1 and B_1
    // back in front, so the position must move to 2 to stay on the same level.
    Console().Execute("clear_save");
    EXPECT_EQ(app->levelIndexPos, 2);
    EXPECT_EQ(app->GetLevelName(), "C_1");
    EXPECT_EQ(Order().size(), 4u);
    app->levelIndexPos = -1;  // outside the order: the position stays
    Console().Execute("clear_save");
    EXPECT_EQ(app->levelIndexPos, -1);
}

TEST_F(DebugModeTest, WhoamiWritesTheLevelNameToTheConsole) {
    Console().Execute("whoami");
    EXPECT_EQ(Console().log().back(), "A_1");
}

TEST_F(DebugModeTest, ResolutionCommandsForceAndRestoreTheScreen) {
    Screen::SetBackend(std::make_shared<NullScreen>(1080, 2340));
    // The forced size is the largest of the wanted ratio that fits the 1080 x 2340 screen. Here
    // the width stays and the height is 1080 * 16 / 9 = 1920; for 20 to 9 it is 1080 * 9 / 20 =
    // 486.
    Console().Execute("set_res 9 16");
    EXPECT_EQ(Screen::width(), 1080);
    EXPECT_EQ(Screen::height(), 1920);
    EXPECT_TRUE(Screen::fullScreen());
    EXPECT_FLOAT_EQ(app->debugScreenRatio, 9.0f / 16);
    Console().Execute("set_res 20 9");  // wider than the screen: the width is derived
    EXPECT_EQ(Screen::width(), 1080);
    EXPECT_EQ(Screen::height(), 486);
    // The width is 2340 * 9 / 39 = 540. It is worked out from the screen's own height, not from
    // the 486 forced just before.
    Console().Execute("set_res 9 39");  // narrower: the width follows the height
    EXPECT_EQ(Screen::width(), 540);
    EXPECT_EQ(Screen::height(), 2340);
    Console().Execute("set_res 1080 2340");  // the screen's own ratio while forced: restored
    EXPECT_EQ(Screen::width(), 1080);
    EXPECT_EQ(Screen::height(), 2340);
    EXPECT_EQ(app->debugScreenRatio, -1);
    // A zero height gives no usable ratio, so the command is refused with a message and the screen
    // keeps its size.
    Console().Execute("set_res 9 0");
    EXPECT_EQ(Screen::height(), 2340);
    EXPECT_EQ(Console().log().back(), "set_res: width and height must be positive numbers");
    Console().Execute("set_res 3 4");
    Console().Execute("reset_res");
    EXPECT_EQ(Screen::width(), 1080);
    EXPECT_EQ(Screen::height(), 2340);
}

TEST_F(DebugModeTest, HudCommandsReachTheGameViewThroughItsSeam) {
    std::vector<bool> shown;
    GameApplication::SetHUDHandler([&](bool value) { shown.push_back(value); });
    Console().Execute("hide_hud");
    Console().Execute("show_hud");
    // The handler is static and refers to the local vector, so it must be removed before the test
    // ends. The hide_hud after it shows that the command copes without a handler and adds no third
    // entry.
    GameApplication::SetHUDHandler(nullptr);
    Console().Execute("hide_hud");
    EXPECT_EQ(shown, (std::vector<bool>{false, true}));
}

}  // namespace
