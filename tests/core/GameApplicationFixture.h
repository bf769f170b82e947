#pragma once
// A progression in a clean world with a build list of two levels, and the helpers its tests share.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/Game.h"
#include "core/GameApplication.h"
#include "engine/core/DevConsole.h"
#include "engine/core/Entity.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "tests/support/EngineFixture.h"

namespace progression_test {

using namespace engine;

struct SimpleItem;
struct SimpleGame : BaseGame::Game<SimpleGame, SimpleItem> {};
struct SimpleItem : BaseGame::GameItem<SimpleGame, SimpleItem> {};

class GameApplicationTest : public EngineTest {
protected:
    GameApplication* app = nullptr;
    std::vector<std::string> savedBuildList;

    void SetUp() override {
        EngineTest::SetUp();
        savedBuildList = World::Get().scenes().buildList();
        World::Get().scenes().SetBuildList({"Scenes/Boot.json", "Scenes/A_1.json", "Levels/B_1.json"});
        World::Get().scenes().CreateScene("Boot");
        app = GameApplication::Instance();
    }
    void TearDown() override {
        World::Get().scenes().SetBuildList(savedBuildList);
        Screen::SetBackend(std::make_shared<NullScreen>());
        EngineTest::TearDown();
    }
    // The names of the order of play.
    std::vector<std::string> Order() const {
        std::vector<std::string> out;
        for (int i : app->levelIndices) out.push_back((*app->levelList)[i]);
        return out;
    }
    // A fresh progression as the next run would make it: same save file, new instance.
    void Restart() {
        Entity::DestroyImmediate(&app->entity());
        app = GameApplication::Instance();
        app->LoadData();
    }
    // Plays levels in the current order as the game view does (never past the last one).
    void Win(int levels) {
        for (int i = 0; i < levels; ++i) app->NextLevel();
    }
    std::vector<uint8_t> SaveBytes() const {
        std::ifstream in(dataDir / "game.bin", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void WriteSave(const std::vector<uint8_t>& bytes) {
        std::filesystem::create_directories(dataDir);
        std::ofstream(dataDir / "game.bin", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    engine::DevConsole& Console() { return *app->terminal; }
};

// Debug mode on, over four levels, with a running game the commands can win.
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
        ASSERT_TRUE(game->HasWon());
        app->NextLevel();
        StartGame();
    }
};

}  // namespace progression_test
