#pragma once
// The generic base of a mini-game's item class: P is that mini-game's Game, C its GameItem. An item knows the
// game that drives it; a game that is gone reads as none, and the item then behaves as if the game had ended.
#include "core/BaseGameItem.h"
#include "engine/core/Entity.h"
#include "engine/core/Object.h"

namespace BaseGame {

template <class P, class C>
class Game;

template <class P, class C>
class GameItem : public BaseGameItem {
public:
    engine::Ref<P> game;
    bool isDeleted = false;

    virtual void BeginGame() { isDeleted = false; }
    virtual void EndGame() {}
    virtual void UpdateGame(float) {}
    virtual void FixedUpdateGame(float) {}
    virtual void LateUpdateGame(float) {}

    void SetGame(P* value) { game = value; }
    void SetWin() {
        if (P* g = game.Get()) g->SetWin();
    }
    void SetLose() {
        if (P* g = game.Get()) g->SetLose();
    }
    bool HasEnd() const {
        P* g = game.Get();
        return g ? g->HasEnd() : true;
    }
    // Marks the item; its game ends and destroys it on its next walk.
    void Delete() { isDeleted = true; }
    bool IsDeleted() const { return isDeleted; }
    // Destroys the item's entity (at the end of the frame) once it is marked.
    void Destroy() {
        if (isDeleted) engine::Entity::Destroy(&entity());
    }

protected:
    GameItem() = default;
    // The game's list holds plain pointers, for a walk without look-ups; a destroyed item takes itself out.
    ~GameItem() override;

private:
    friend class Game<P, C>;
    // Destroyed: out of its game's list at once, though the memory lives until the frame's callbacks end.
    void ReleaseLinks() override;

    engine::ObjectId listedIn_;  // the game whose list holds this item
    size_t listIndex_ = 0;       // where, in that list
};

}  // namespace BaseGame

// The destructor lives with the list it leaves.
#include "core/Game.h"
