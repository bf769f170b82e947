#include "core/PlaceholderGame.h"

#include "engine/core/Fields.h"
#include "engine/core/Log.h"

ZP_COMPONENT(Core::PlaceholderGame, "Core.PlaceholderGame") {
    type.Base<BaseGame::BaseGame>();
    type.Method("Win", &Core::PlaceholderGame::Win);
    type.Method("Lose", &Core::PlaceholderGame::Lose);
}

void Core::PlaceholderGame::BeginGame(bool isRefresh) {
    BaseGame::BeginGame(isRefresh);
    runState = RunState::RUNNING;
    lastBeginWasRefresh = isRefresh;
    engine::Log::Info(isRefresh ? "Placeholder level begins again" : "Placeholder level begins");
}
