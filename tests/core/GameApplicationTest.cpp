/*
 * Checks how levels are ordered, skipped, recorded and saved by the progression that the fixture
 * holds in app. Each test applies a configuration with GenerateLevelList, starts it with
 * BeginLevel and moves on with NextLevel, which adds the hash of the level left behind to
 * savedLevelHashes and writes game.bin. Restart then replaces the instance and loads that file, so
 * a state that survives it came from disk. Hashes stand for level names, which is why a reordered
 * configuration still recognises what was played.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "core/SaveFileCodec.h"
#include "engine/core/Log.h"
#include "gameplay/BasicEvent.h"
#include "tests/core/GameApplicationFixture.h"

namespace progression_test {
namespace {

using LevelHash = GameApplication::LevelHash;

TEST_F(GameApplicationTest, LevelHashIsTheMd5DigestInTwoLittleEndianHalves) {
    LevelHash h = app->HashOf("RidgeGlide_1");
    EXPECT_EQ(h.low, 0x5fd3b41861e72addull);
    EXPECT_EQ(h.high, 0xdbddd66c762f1b9full);
    EXPECT_EQ(app->HashOf("RidgeGlide_1"), h);           // the digest object is reused
    // The braces hold low, then high. Low alone (5 against 1) would give 1, but high (1 against 2)
    // is compared first and gives -1.
    EXPECT_EQ((LevelHash{5, 1}.CompareTo({1, 2})), -1);  // high decides first
    EXPECT_EQ((LevelHash{2, 1}.CompareTo({1, 1})), 1);
    // Read as a signed number, ~0 would be -1 and sort below 1.
    EXPECT_EQ((LevelHash{~0ull, 0}.CompareTo({1, 0})), 1);  // unsigned
    EXPECT_EQ((LevelHash{1, 1}.CompareTo({1, 1})), 0);
}

// Played levels are found by the hash of their name, so moving B_1 and A_1 to other places changes
// nothing, and E_1, new to this player, comes first.
TEST_F(GameApplicationTest, PlayedLevelsAreSkippedWhereverANewConfigurationPutsThem) {
    app->GenerateLevelList({"A_1", "B_1", "C_1", "D_1"});
    app->BeginLevel();
    Win(2);  // A_1 and B_1 recorded
    Restart();
    app->GenerateLevelList({"E_1", "B_1", "D_1", "A_1", "C_1"});
    EXPECT_EQ(Order(), (std::vector<std::string>{"E_1", "D_1", "C_1"}));
    EXPECT_EQ(app->numPlayedLevels, 2);
    // Two levels are played, so the shown numbers go on from 2 + 1 = 3, even though E_1 is first
    // in the new list.
    EXPECT_EQ(app->startLevelNumber, 3);
    app->BeginLevel();
    EXPECT_EQ(app->GetLevelName(), "E_1");
    EXPECT_EQ(app->GetLevelNumber(), 3);
    EXPECT_EQ(app->GetLevelIndex(), 1);  // 1-based place in the configuration, not the shown number
}

// Two wins among three levels move the position to C_1 without recording it, so the save holds A_1
// and B_1. The next run filters those out and shows C_1 as number 2 + 1 = 3.
TEST_F(GameApplicationTest, AfterAllButOneWinsTheNextRunOffersOnlyTheLast) {
    app->GenerateLevelList({"A_1", "B_1", "C_1"});
    app->BeginLevel();
    Win(2);
    EXPECT_TRUE(app->IsAtEndLevel());  // the game view stops here: the last level is not recorded
    Restart();
    app->GenerateLevelList({"A_1", "B_1", "C_1"});
    app->BeginLevel();
    EXPECT_EQ(Order(), (std::vector<std::string>{"C_1"}));
    EXPECT_EQ(app->GetLevelName(), "C_1");
    EXPECT_EQ(app->GetLevelNumber(), 3);
}

// Applying a list again filters out the levels won so far but keeps the position, so both effects
// add up. After two wins the order shrinks to C_1, D_1, E_1 while the position stays 2, which
// lands on E_1 with number 3 + 2 = 5; C_1 and D_1 are passed over unplayed.
TEST_F(GameApplicationTest, AConfigurationAppliedAgainMidRunSkipsAsManyLevelsAsWereWon) {
    app->GenerateLevelList({"A_1", "B_1", "C_1", "D_1", "E_1"});
    app->BeginLevel();
    Win(2);
    EXPECT_EQ(app->GetLevelNumber(), 3);
    app->GenerateLevelList({"A_1", "B_1", "C_1", "D_1", "E_1"});
    EXPECT_EQ(app->levelIndexPos, 2);
    EXPECT_EQ(app->GetLevelName(), "E_1");  // position 2 of C_1, D_1, E_1
    EXPECT_EQ(app->GetLevelNumber(), 5);
}

// An empty order of play must not be indexed. The name falls back to the last entry of the
// configuration, number and index both stay at 2 instead of running on to 3, and NextLevel refuses
// to move.
TEST_F(GameApplicationTest, WithEveryLevelPlayedTheLastNameIsServedAsTheEnd) {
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
    EXPECT_EQ(app->GetLevelName(), "");
    EXPECT_EQ(app->GetLevelNumber(), 0);
    EXPECT_FALSE(app->NextLevel());
    app->GenerateLevelList({});
    EXPECT_EQ(app->GetLevelName(), "");
    EXPECT_TRUE(app->IsAtEndLevel());
}

// At position -1 no level is being left, so the first NextLevel only moves to 0 and writes no
// file. The second leaves A_1 and records it.
TEST_F(GameApplicationTest, NextLevelFromBeforeTheFirstRecordsNothing) {
    app->GenerateLevelList({"A_1", "B_1"});
    app->levelIndexPos = -1;
    EXPECT_EQ(app->GetLevelIndex(), -1);
    EXPECT_TRUE(app->NextLevel());
    EXPECT_EQ(app->levelIndexPos, 0);
    EXPECT_FALSE(std::filesystem::exists(dataDir / "game.bin"));
    EXPECT_TRUE(app->NextLevel());
    EXPECT_EQ(app->savedLevelHashes, (std::set<LevelHash>{app->HashOf("A_1")}));
}

TEST_F(GameApplicationTest, SaveDataWritesTheCodecsBytesWholeAndTheNextRunReadsThem) {
    app->savedLevelHashes = {app->HashOf("B_1"), app->HashOf("RidgeGlide_1"), app->HashOf("A_1")};
    app->SaveData();
    // The set sorts the hashes, so the order in which they are listed above has no effect on the
    // bytes.
    EXPECT_EQ(SaveBytes(), SaveFileCodec::Encode(app->savedLevelHashes, 1).bytes);
    EXPECT_FALSE(std::filesystem::exists(dataDir / "game.bin.tmp"));
    Restart();
    EXPECT_EQ(app->savedLevelHashes,
              (std::set<LevelHash>{app->HashOf("B_1"), app->HashOf("RidgeGlide_1"), app->HashOf("A_1")}));
}

TEST_F(GameApplicationTest, ADamagedSaveKeepsWhatWasReadSaysSoOnceAndTheNextSaveIsSound) {
    std::vector<uint8_t> bytes{1, 0, 3, 0};  // three records announced, one and a half there
    // A record is 16 bytes, two 64-bit halves. After the 4-byte header come 16 + 7 bytes: one
    // whole record, then 7 bytes of a second that cannot be read.
    bytes.insert(bytes.end(), 16 + 7, 0x11);
    WriteSave(bytes);
    LogCapture log;
    app->LoadData();
    EXPECT_EQ(app->savedLevelHashes.size(), 1u);
    ASSERT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_EQ(log.Lines()[0].text, "[Exception Catched]game.bin ends inside its records: 1 of 3 read");
    app->savedLevelHashes.insert(app->HashOf("A_1"));
    app->SaveData();
    // Holds the record rescued from the damaged file and A_1; both must come back from the
    // rewritten save.
    std::set<LevelHash> written = app->savedLevelHashes;
    log.Clear();
    app->LoadData();
    EXPECT_EQ(app->savedLevelHashes, written);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    // The announced count of 5 is not followed up in a version 0 file. Loading also replaces the
    // hashes in memory, so the two from before are gone.
    WriteSave({0, 0, 5, 0});  // version 0: an empty save, not an error
    app->LoadData();
    EXPECT_TRUE(app->savedLevelHashes.empty());
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST_F(GameApplicationTest, AFailedWriteLeavesThePreviousSaveWhole) {
    app->savedLevelHashes = {app->HashOf("A_1")};
    app->SaveData();
    auto before = SaveBytes();
    // A directory under the temporary file's name makes opening that file fail. The save goes
    // there first, so game.bin has not been touched when the error is logged.
    std::filesystem::create_directories(dataDir / "game.bin.tmp");  // the temporary file cannot be made
    app->savedLevelHashes.insert(app->HashOf("B_1"));
    LogCapture log;
    app->SaveData();
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_EQ(SaveBytes(), before);
}

// Counts the played levels, those from earlier runs included, against a threshold of 3. A_1 is
// already saved, so the first NextLevel makes 2, the second makes 3 and raises the event, and the
// third makes 4 without raising it again.
TEST_F(GameApplicationTest, PushRegistrationStartsOnceAtTheThreshold) {
    int raised = 0;
    auto* listener = Entity::Create("Push")->AddComponent<BasicEventListener>();
    // The event is assigned while the listener is off, so that it is already in place when the
    // listener is enabled.
    listener->SetEnabled(false);
    listener->Event = app->InitPushMessagingEvent;
    listener->SetEnabled(true);
    listener->Response.AddListener([&] { ++raised; });
    ASSERT_NE(app->InitPushMessagingEvent, nullptr);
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

// The routine needs a component to run on, hence the empty Host. It keeps waiting for as long as
// no list is there and finishes within one frame of its arrival.
TEST_F(GameApplicationTest, WaitForDataEndsOnceALevelListArrives) {
    struct Host : Component {};
    Host* host = Entity::Create("Boot")->AddComponent<Host>();
    RoutineHandle wait = host->StartRoutine(app->WaitForData());
    Frames(3);
    EXPECT_TRUE(Routines::Get().IsRunning(wait));
    app->GenerateLevelList({"A_1"});
    Frames(1);
    EXPECT_FALSE(Routines::Get().IsRunning(wait));
}

// Names are file names without folder or extension, so Levels/B_1.json counts as B_1. The first
// entry, Boot, is left out, and a mere beginning such as A_ does not match.
TEST_F(GameApplicationTest, SceneCatalogueComesFromTheBuildListWithoutTheStartUpScene) {
    EXPECT_TRUE(app->HasScene("A_1"));
    EXPECT_TRUE(app->HasScene("B_1"));
    EXPECT_FALSE(app->HasScene("Boot"));
    EXPECT_FALSE(app->HasScene("A_"));
    World::Get().scenes().SetBuildList({});
    Restart();
    EXPECT_TRUE(app->HasScene("Anything"));  // no catalogue: every name is taken as present
}

// Destroy takes effect by the end of the frame. After that the application must answer null, not
// hand out the address of a dead game.
TEST_F(GameApplicationTest, CurrentGameIsAHandle) {
    auto* game = Entity::Create("Game")->AddComponent<SimpleGame>();
    app->SetCurrentGame(game);
    EXPECT_EQ(app->GetCurrentGame(), game);
    Entity::Destroy(&game->entity());
    Frames(1);
    EXPECT_EQ(app->GetCurrentGame(), nullptr);
}

}  // namespace
}  // namespace progression_test
