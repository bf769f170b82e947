// Bad LatchPuzzle level data is a load error that names its place (the entity, the component and the field).
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

class LatchPuzzleLevelData : public EngineTest {};

// Every case is loaded as its own scene, and some captured error line must hold the case's place.
// The check is on what the loader logs, not on what the load returns.
TEST_F(LatchPuzzleLevelData, BadDataIsALoadErrorNamingItsPlace) {
    struct Case {
        const char* why;
        std::string entities;
        // Entity name, component type and field name, joined as they must appear in the log. It is
        // matched as a substring, so the rest of the message may be reworded freely.
        const char* place;
    } cases[] = {
        {"a pin's marker of the wrong type",
         R"({"name": "Pin", "components": [{"type": "LatchPuzzleGame.Pin", "startPin": 5}]})",
         "Pin/LatchPuzzleGame.Pin.startPin"},
        {"a pin's action calling what the zombie does not have",
         R"({"name": "Zombie", "id": 1, "components": [{"type": "LatchPuzzleGame.Zombie", "id": 2}]},
            {"name": "Pin", "components": [{"type": "LatchPuzzleGame.Pin",
              "doneAction": [{"target": {"ref": 2}, "method": "Fly"}]}]})",
         "Pin/LatchPuzzleGame.Pin.doneAction"},
        {"a zombie's human that is not in the level",
         R"({"name": "Zombie", "components": [{"type": "LatchPuzzleGame.Zombie", "human": {"ref": 77}}]})",
         "Zombie/LatchPuzzleGame.Zombie.human"},
        {"a human's look from a template that does not exist",
         R"({"name": "Human", "components": [{"type": "LatchPuzzleGame.Human",
              "variantModels": [{"prefab": "Prefabs/Characters/Nobody"}]}]})",
         "Human/LatchPuzzleGame.Human.variantModels"},
        {"bounds that are not two numbers",
         R"({"name": "Game", "components": [{"type": "LatchPuzzleGame.Game", "boundsMin": [1]}]})",
         "Game/LatchPuzzleGame.Game.boundsMin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Declared inside the loop so that a case searches its own capture and cannot pass on a
        // line logged for an earlier one.
        LogCapture log;
        // The text is spliced into the entities array, so one case may list several entities
        // separated by commas, as the "Fly" case does to let its pin refer to id 2.
        World::Get().scenes().LoadSceneFromText("Bad", R"({"entities": [)" + c.entities + "]}");
        bool named = false;
        // Level and place must match on the same line; a warning that names the field does not
        // count.
        for (const auto& line : log.Lines())
            named |= line.level == LogLevel::Error && line.text.find(c.place) != std::string::npos;
        EXPECT_TRUE(named);
    }
}

}  // namespace
