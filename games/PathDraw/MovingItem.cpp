/*
 * Moves a display along the positions its mover returns, optionally turning it to face the way it
 * goes. It keeps no state of its own: each update reads the display's position, asks the mover for
 * the next one and writes it back, unless the display is a bitten human.
 */
#include "games/PathDraw/MovingItem.h"

#include "engine/core/Fields.h"
#include "gameplay/MovingObject.h"
#include "games/PathDraw/Human.h"

ZP_COMPONENT(PathDrawGame::MovingItem, "PathDrawGame.MovingItem") {
    using M = PathDrawGame::MovingItem;
    type.Base<PathDrawGame::GameItem>();
    type.Field("movingObject", &M::movingObject);
    type.Field("Display", &M::Display);
    type.Field("shouldTurnFace", &M::shouldTurnFace);
}

namespace PathDrawGame {

using namespace engine;

void MovingItem::UpdateGame(float dt) {
    MovingObject* mover = movingObject.Get();
    Entity* shown = Display.Get();
    if (!mover || !shown) return;
    // A bitten human leaves its beat: from then on it walks its zombie's trail.
    if (const Human* h = shown->GetComponent<Human>(); h && h->IsInfected()) return;
    Transform& t = shown->transform();
    const Vector3 at = t.position();
    const Vector3 p = mover->GetPosition(dt, at);
    if (p == at) return;
    // The turn comes before the move, while the old position still gives a direction: going from x
    // = 1 to x = 2 it faces +x. A move in height alone keeps the facing.
    if (shouldTurnFace && (p.x != at.x || p.z != at.z)) t.LookAt({p.x, at.y, p.z});
    t.SetPosition(p);
}

}  // namespace PathDrawGame
