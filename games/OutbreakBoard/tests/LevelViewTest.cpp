// Every shipped level on the phone's 540x1170 window, as its camera shows it once the game has begun: the whole
// board, every human and soldier within the width, below the HUD's level counter and above the cross-promotion
// banner, and tiles large enough to read at a glance.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/Entity.h"
#include "engine/core/Query.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "gameplay/FieldOfView.h"
#include "games/OutbreakBoard/Characters.h"
#include "tests/support/UIFixture.h"

using namespace engine;
using namespace OutbreakBoardGame;

namespace {

// Window pixels from the top: the level counter's foot and the banner's top edge.
constexpr float COUNTER_FOOT = 410;
constexpr float BANNER_TOP = 1058;
constexpr float SCREEN_W = 540, SCREEN_H = 1170;

struct Box {
    float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
};

// The window box (y down) of everything an entity draws but a view cone (which may reach past the board).
Box WindowBox(Camera& camera, Entity& entity) {
    Box box;
    for (Renderer* r : entity.GetComponentsInChildren<Renderer>()) {
        if (r->entity().GetComponent<FieldOfView>()) continue;
        const Bounds b = r->bounds();
        for (int corner = 0; corner < 8; ++corner) {
            const Vector3 p =
                b.center + b.extents * Vector3(corner & 1 ? 1 : -1, corner & 2 ? 1 : -1, corner & 4 ? 1 : -1);
            const Vector3 s = camera.WorldToScreenPoint(p);
            box.left = std::min(box.left, s.x), box.right = std::max(box.right, s.x);
            box.top = std::min(box.top, SCREEN_H - s.y), box.bottom = std::max(box.bottom, SCREEN_H - s.y);
        }
    }
    return box;
}

class OutbreakBoardLevels : public UITest {};

TEST_F(OutbreakBoardLevels, EveryLevelShowsItsWholeBoardAndEveryoneOnItBetweenTheHudAndTheBanner) {
    for (int n = 1; n <= 8; ++n) {
        const std::string level = "OutbreakBoard_" + std::to_string(n);
        SCOPED_TRACE(level);
        ASSERT_NE(World::Get().scenes().LoadSceneNow(level, LoadSceneMode::Single), nullptr);
        Camera* camera = Camera::main();
        Game* game = FindObjectOfType<Game>();
        ASSERT_TRUE(camera && game && game->gameBoard);
        game->BeginGame(false);  // the flocks spawn their humans
        auto inView = [&](Entity& entity) {
            const Box box = WindowBox(*camera, entity);
            EXPECT_GE(box.left, 0) << entity.name();
            EXPECT_LE(box.right, SCREEN_W) << entity.name();
            EXPECT_GE(box.top, COUNTER_FOOT) << entity.name();
            EXPECT_LE(box.bottom, BANNER_TOP) << entity.name();
        };
        float narrowest = 1e9f;
        for (Entity* tile : game->gameBoard->entity().children()) {
            inView(*tile);
            if (tile->name().rfind("Tile_", 0) != 0) continue;  // a portal's disc lies on its tile
            const Box box = WindowBox(*camera, *tile);
            narrowest = std::min(narrowest, box.right - box.left);
        }
        EXPECT_GE(narrowest, 45.0f) << "the farthest tiles: a twelfth of the width";
        for (auto& flock : game->flocks)
            for (auto& human : flock->humanList) inView(human->entity());
        for (Solider* soldier : FindObjectsOfType<Solider>()) inView(*soldier->display);
        inView(game->zombie->entity());
    }
}

}  // namespace
