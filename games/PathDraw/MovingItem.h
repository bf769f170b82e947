#pragma once
// A moving obstacle or a walking human of PathDraw: its display follows a patrol path (a human only until it
// is bitten).
#include "games/PathDraw/PathDrawGame.h"

class MovingObject;

namespace PathDrawGame {

class MovingItem : public GameItem {
public:
    engine::Ref<MovingObject> movingObject;
    engine::Ref<engine::Entity> Display;
    bool shouldTurnFace = false;

    void UpdateGame(float dt) override;
};

}  // namespace PathDrawGame
