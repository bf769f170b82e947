/*
 * Loads small levels on top of a boot scene, makes them active and unloads them, checking that
 * entities created at run time live and die with the active scene. PoolMaker creates its entities
 * in Start, so they appear while the frames run and not while the JSON is read. The rest checks
 * which scenes may become active and how a scene's name is taken from its path.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/support/EngineFixture.h"
#include "engine/core/Entity.h"
#include "engine/core/Fields.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"

using namespace engine;

namespace {

// What a level's pool or effect does: entities of its own, made at Start without a parent.
struct PoolMaker : Component {
    int size = 4;
    void Start() override {
        for (int i = 0; i < size; ++i) Entity::Create("Pooled");
    }
};

ZP_COMPONENT(PoolMaker, "Test.PoolMaker") {
    type.Field("size", &PoolMaker::size);
}

// With their pools the levels hold 1 + 5 = 6 and 2 + 3 = 5 entities; the test below expects these
// sums.
const char* kLevels[] = {
    R"({"entities": [{"name": "Game", "components": [{"type": "Test.PoolMaker", "size": 5}]}]})",
    R"({"entities": [{"name": "Game", "components": [{"type": "Test.PoolMaker", "size": 3}]},
                     {"name": "Ground"}]})",
};

class LevelSwap : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        boot = World::Get().scenes().CreateScene("Boot");
        Entity::Create("Boot");
    }
    // Covers the loaded scenes only; the test pairs it with Object::LiveCount, which would also
    // show objects left outside them.
    static size_t LiveEntities() {
        size_t n = 0;
        for (Scene* s : World::Get().scenes().loadedScenes()) n += s->entityCount();
        return n;
    }
    Scene* boot = nullptr;
};

TEST_F(LevelSwap, TwentyLevelsLeaveTheEntityCountSteady) {
    auto& scenes = World::Get().scenes();
    const size_t bootEntities = LiveEntities();
    const size_t objects = Object::LiveCount();
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        std::string name = "Level_" + std::to_string(i);
        Scene* level = scenes.LoadSceneFromText(name, kLevels[i % 2], LoadSceneMode::Additive);
        // Must come before the frames: Start runs in them, and Entity::Create puts new entities
        // into the active scene. Otherwise the pool would land in Boot and outlive the level.
        ASSERT_TRUE(scenes.SetActiveScene(level));  // the level plays as the active scene
        Frames(3);
        EXPECT_EQ(level->entityCount(), i % 2 ? 5u : 6u) << "the pool lives in the level";
        scenes.UnloadSceneAsync(level);
        // The unload is asynchronous and is complete after this frame.
        Frames(1);
        EXPECT_EQ(scenes.GetActiveScene(), boot) << "the first loaded scene left becomes active";
        EXPECT_EQ(LiveEntities(), bootEntities);
        EXPECT_EQ(Object::LiveCount(), objects);
    }
}

TEST_F(LevelSwap, OnlyALoadedLiveSceneCanBeActive) {
    auto& scenes = World::Get().scenes();
    LogCapture log;
    EXPECT_FALSE(scenes.SetActiveScene(nullptr));
    EXPECT_FALSE(scenes.SetActiveScene(scenes.persistentScene()));
    EXPECT_FALSE(scenes.SetActiveScene(scenes.prefabScene()));
    EXPECT_EQ(scenes.GetActiveScene(), boot);
    // One error for each of the three refused scenes.
    EXPECT_EQ(log.Count(LogLevel::Error), 3u);
    // A single load replaces the scenes and becomes active at once.
    Scene* next = scenes.LoadSceneFromText("Next", kLevels[0], LoadSceneMode::Single);
    EXPECT_EQ(scenes.GetActiveScene(), next);
    EXPECT_EQ(Entity::Create("New")->scene(), next);
}

}  // namespace

namespace {

// Only the last extension is cut, so Odd.name.json keeps its inner dot, and a dot in a folder
// name, as in a.b, is not taken for an extension.
TEST(SceneNames, ComeFromTheFileNameWithoutFoldersOrExtension) {
    const std::pair<const char*, const char*> cases[] = {
        {"Scenes/Boot.json", "Boot"},         {"Boot", "Boot"},
        {"Scenes/Levels/A_1.json", "A_1"},    {"a.b/SpitChain_3", "SpitChain_3"},
        {"Scenes/Odd.name.json", "Odd.name"}, {"", ""},
    };
    for (auto [path, name] : cases) EXPECT_EQ(SceneNameFromPath(path), name) << path;
}

}  // namespace
