/*
 * Gives the board's characters their shared step and turn, both taking points in the parent's
 * space as the board does.
 */
#include "games/OutbreakBoard/Characters.h"

ZP_COMPONENT(OutbreakBoardGame::Character, "OutbreakBoardGame.Character") {
    type.Base<OutbreakBoardGame::GameItem>();
    type.Field("Speed", &OutbreakBoardGame::Character::Speed);
    type.Field("gameBoard", &OutbreakBoardGame::Character::gameBoard);
}

namespace OutbreakBoardGame {

using namespace engine;

Vector3 Character::NextPosition(Vector3 step) {
    const Vector3 at = transform().localPosition;
    GameBoard* board = gameBoard.Get();
    return board ? board->GetNextPosition(at, step, &missLogged_) : at;
}

void Character::FaceLocal(Vector3 localPoint) {
    Transform& t = transform();
    // Without a parent, local and world space are the same.
    Vector3 world = t.parent() ? t.parent()->TransformPoint(localPoint) : localPoint;
    const Vector3 at = t.position();
    world.y = at.y;  // turn about the vertical only
    // A point straight above or below now equals the position and gives no direction to look in.
    if (glm::length(world - at) > 1e-6f) t.LookAt(world);
}

}  // namespace OutbreakBoardGame
