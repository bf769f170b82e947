#pragma once
// The generic base of each mini-game: P is the concrete game itself, C the mini-game's item base class. The
// game owns the list of items it drives and forwards begin, per-frame, fixed-step and after-update calls to
// them.
//
//   namespace BulletDodgeGame {
//   class GameItem;
//   class Game : public ::BaseGame::Game<Game, GameItem> { ... };
//   class GameItem : public ::BaseGame::GameItem<Game, GameItem> { ... };
//   }
#include <algorithm>
#include <type_traits>
#include <vector>

#include "core/BaseGame.h"
#include "core/GameItem.h"
#include "engine/core/Object.h"
#include "engine/core/Query.h"

namespace BaseGame {

template <class P, class C>
class Game : public BaseGame {
public:
    // In the order of first addition. An item destroyed while listed leaves a null entry, dropped by the next
    // walk.
    std::vector<C*> gameItems;
    bool autoAddItems = true;

    // Creation hook.
    void Awake() override {
        static_assert(std::is_base_of_v<GameItem<P, C>, C>, "C must derive from GameItem<P, C>");
        static_assert(std::is_base_of_v<Game<P, C>, P>, "P must derive from Game<P, C>");
        gameItems.clear();
    }
    // Destruction hook. During a walk (an item destroyed this game) the emptied list stays for the walk to
    // run out on; the world frees the game once the walk is over.
    void OnDestroy() override {
        for (C*& item : gameItems) {
            if (!item) continue;
            Unlist(*item);
            item = nullptr;
        }
        if (walking_) return;
        gameItems.clear();
        gameItems.shrink_to_fit();
    }

    void BeginGame(bool isRefresh = false) override {
        (void)isRefresh;
        begun_ = true;
        runState = RunState::RUNNING;
        if (!autoAddItems) return;
        // Handles, not pointers: an item's BeginGame may destroy another item.
        auto found = engine::FindObjectsOfType<C>();
        std::vector<engine::Ref<C>> items(found.begin(), found.end());
        for (auto& item : items)
            if (C* live = item.Get()) AddObject(live);
    }

    void EndGame(bool isRefresh = false) override { (void)isRefresh; }

    // One walk: marked items are ended and destroyed, the rest updated; the list is compacted in place and
    // its tail trimmed in one range removal, so a steady frame allocates nothing. Items added during the walk
    // lie past the walked range and are first updated on the next frame. Items released during the walk
    // (adopted by another game, destroyed) leave a null entry, as do all when the game itself is destroyed.
    void UpdateGame(float dt) override {
        Walk walk(*this);
        const size_t count = gameItems.size();
        size_t kept = 0;
        for (size_t i = 0; i < count; ++i) {
            C* item = gameItems[i];
            if (!item) continue;
            if (item->isDeleted) {
                Unlist(*item);
                item->game = nullptr;
                item->EndGame();
                item->Destroy();
                continue;
            }
            item->UpdateGame(dt);
            // An item destroyed or released in its own update has nulled its entry.
            if (!gameItems[i]) continue;
            item->listIndex_ = kept;
            gameItems[kept++] = item;
        }
        if (kept < count) {
            gameItems.erase(gameItems.begin() + static_cast<std::ptrdiff_t>(kept),
                            gameItems.begin() + static_cast<std::ptrdiff_t>(count));
            Reindex(kept);
        }
        walk.Finish();
    }

    void FixedUpdateGame(float dt) override {
        Visit([dt](C& item) { item.FixedUpdateGame(dt); });
    }
    void LateUpdateGame(float dt) override {
        Visit([dt](C& item) { item.LateUpdateGame(dt); });
    }

    // The game no longer runs, so no walk will remove the marked items: destroy them now (they stay listed).
    void Cleanup() override {
        const size_t count = gameItems.size();
        for (size_t i = 0; i < count; ++i) {
            C* item = gameItems[i];
            if (item && item->isDeleted) item->Destroy();
        }
    }

    // Adopts an item: it learns its game and is begun (again, when already listed), and is listed once. An
    // item listed by another game is released from it first: an item has one game.
    void AddObject(C* item) {
        if (!item) return;
        item->SetGame(static_cast<P*>(this));
        item->BeginGame();
        if (item->listedIn_ == GetInstanceId()) return;
        if (Game* other = ListOf(*item)) other->Release(*item);
        item->listedIn_ = GetInstanceId();
        item->listIndex_ = gameItems.size();
        gameItems.push_back(item);
    }

    // Releases an item at once, without EndGame and without destroying it.
    void RemoveObject(C* item) {
        if (!item) return;
        item->game = nullptr;
        if (item->listedIn_ == GetInstanceId()) Release(*item);
    }

protected:
    Game() = default;

private:
    friend class GameItem<P, C>;

    // Marks a walk of the list: while one runs, releases leave null entries instead of moving the others.
    class Walk {
    public:
        explicit Walk(Game& game) : game_(game) { ++game_.walking_; }
        ~Walk() { --game_.walking_; }
        // Drops the entries released behind the walk's position (only if the game outlived the walk).
        void Finish() {
            if (game_.walking_ > 1 || !game_.holes_) return;
            game_.holes_ = false;
            auto& items = game_.gameItems;
            items.erase(std::remove(items.begin(), items.end(), nullptr), items.end());
            game_.Reindex(0);
        }

    private:
        Game& game_;
    };

    template <class F>
    void Visit(F&& call) {
        Walk walk(*this);
        const size_t count = gameItems.size();
        for (size_t i = 0; i < count; ++i) {
            C* item = gameItems[i];
            if (item && !item->isDeleted) call(*item);
        }
        walk.Finish();
    }

    static Game* ListOf(const GameItem<P, C>& item) {
        return static_cast<Game*>(engine::Object::Resolve(item.listedIn_));
    }
    void Unlist(GameItem<P, C>& item) {
        if (item.listedIn_ == GetInstanceId()) item.listedIn_ = {};
    }
    size_t Find(const GameItem<P, C>& item) const {
        if (item.listIndex_ < gameItems.size() && gameItems[item.listIndex_] == &item) return item.listIndex_;
        for (size_t i = 0; i < gameItems.size(); ++i)
            if (gameItems[i] == &item) return i;
        return gameItems.size();
    }
    void Release(GameItem<P, C>& item) {
        size_t at = Find(item);
        Unlist(item);
        if (at == gameItems.size()) return;
        if (walking_) {
            gameItems[at] = nullptr;
            holes_ = true;
            return;
        }
        gameItems.erase(gameItems.begin() + static_cast<std::ptrdiff_t>(at));
        Reindex(at);
    }
    // Called from a listed item's destructor.
    void Forget(const GameItem<P, C>& item) {
        size_t at = Find(item);
        if (at < gameItems.size()) {
            gameItems[at] = nullptr;
            holes_ = true;
        }
    }
    void Reindex(size_t from) {
        for (size_t i = from; i < gameItems.size(); ++i)
            if (C* item = gameItems[i]) item->listIndex_ = i;
    }

    int walking_ = 0;
    bool holes_ = false;  // entries nulled during a walk
};

template <class P, class C>
void GameItem<P, C>::ReleaseLinks() {
    if (listedIn_ == engine::ObjectId{}) return;
    if (Game<P, C>* owner = Game<P, C>::ListOf(*this)) owner->Forget(*this);
    listedIn_ = {};
}

template <class P, class C>
GameItem<P, C>::~GameItem() {
    ReleaseLinks();
}

}  // namespace BaseGame
