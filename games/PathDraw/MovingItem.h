#pragma once
// A moving obstacle (or any moved thing) of PathDraw: its display follows a patrol path.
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
