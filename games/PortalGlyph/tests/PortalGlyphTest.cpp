// PortalGlyph's level scene played headless: portals and their recharge, the soldier's queue of zombies and
// his timer, and the win when a bite lands.
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Query.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "games/PortalGlyph/PortalGlyphGame.h"
#include "tests/support/UIFixture.h"

using namespace engine;
using PortalGlyphGame::Game;
using PortalGlyphGame::Portal;
using PortalGlyphGame::Solider;
using PortalGlyphGame::Zombie;

namespace {

class PortalGlyph : public UITest {
protected:
    Game* Open(const std::string& level = "PortalGlyph_3") {
        EXPECT_NE(World::Get().scenes().LoadSceneNow(level, LoadSceneMode::Additive), nullptr);
        Game* game = FindObjectOfType<Game>();
        EXPECT_NE(game, nullptr);
        if (!game) return nullptr;
        game->BeginGame(false);
        for (int i = 0; !game->isGestureDataLoaded && i < 30; ++i) Frames(1);
        EXPECT_TRUE(game->isGestureDataLoaded);
        return game;
    }
    static void Step(Game* game, float dt, int frames = 1) {
        for (int i = 0; i < frames; ++i) game->UpdateGame(dt);
    }
    static float Distance(const Entity& a, const Entity& b) {
        const Vector3 d = a.transform().position() - b.transform().position();
        return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    }
};

TEST_F(PortalGlyph, ARechargingPortalIgnoresItsDigit) {
    Game* game = Open();
    ASSERT_NE(game, nullptr);
    game->solider->shootTimer = 1.0f;
    ASSERT_EQ(game->portals.size(), 3u);
    EXPECT_EQ(game->state, Game::STATE::PLAYING);
    game->ProcessGesture("1");
    Step(game, 0.5f);
    game->ProcessGesture("1");
    EXPECT_EQ(game->activeZombies.size(), 1u);
    EXPECT_FALSE(game->portals[1]->IsReady());
    EXPECT_NEAR(game->portals[1]->ticker, 0.5f, 1e-5f);
    game->ProcessGesture("7");  // no such portal
    game->ProcessGesture("-1");
    EXPECT_EQ(game->activeZombies.size(), 1u);
    Step(game, 0.5f);
    EXPECT_TRUE(game->portals[1]->IsReady());
    game->ProcessGesture("1");
    EXPECT_EQ(game->activeZombies.size(), 1u);  // the first one was shot at 1 s
    Zombie* sent = game->activeZombies.back().Get();
    ASSERT_NE(sent, nullptr);
    EXPECT_LT(Distance(sent->entity(), game->portals[1]->entity()), 1e-3f);  // out of portal 1
}

TEST_F(PortalGlyph, TheOldestZombieIsShotFirstEvenWhileAppearing) {
    Game* game = Open();
    ASSERT_NE(game, nullptr);
    game->solider->shootTimer = 0.5f;
    game->ProcessGesture("0");
    Zombie* first = game->activeZombies.front().Get();
    Step(game, 0.2f);
    game->ProcessGesture("2");
    Zombie* second = game->activeZombies.back().Get();
    ASSERT_NE(first, second);
    Step(game, 0.2f);
    EXPECT_EQ(first->state, Zombie::STATE::APPEAR);
    Step(game, 0.1f);  // 0.5 s after the first was sent
    EXPECT_EQ(first->state, Zombie::STATE::DEAD);
    EXPECT_EQ(second->state, Zombie::STATE::APPEAR);
    ASSERT_EQ(game->activeZombies.size(), 1u);
    EXPECT_EQ(game->activeZombies.front().Get(), second);
}

TEST_F(PortalGlyph, WithNobodyOutTheSoldierWaitsAndStartsHisTimerAgain) {
    Game* game = Open();
    ASSERT_NE(game, nullptr);
    Solider* soldier = game->solider.Get();
    soldier->shootTimer = 1.0f;
    game->ProcessGesture("0");
    Step(game, 0.1f, 10);  // the shot at 1 s
    EXPECT_TRUE(game->activeZombies.empty());
    Step(game, 0.1f, 10);  // at 2 s nobody is out: he stops
    EXPECT_FALSE(soldier->_start);
    EXPECT_EQ(soldier->ticker, 0.0f);
    Step(game, 0.1f, 13);
    game->ProcessGesture("1");
    Zombie* next = game->activeZombies.front().Get();
    Step(game, 0.1f, 9);
    EXPECT_EQ(next->state, Zombie::STATE::APPEAR);  // not shot after 0.9 s
    Step(game, 0.1f, 1);
    EXPECT_EQ(next->state, Zombie::STATE::DEAD);  // one second after it was sent
}

// Without templates every stroke big enough to be a digit reads as the empty name: portal 0.
TEST_F(PortalGlyph, WithoutTemplatesEveryStrokeSendsFromPortalZero) {
    Game* game = Open();
    ASSERT_NE(game, nullptr);
    game->isGestureDataLoaded = false;
    Down(0, {300, 600});
    Frames(1);
    for (int i = 1; i < 12; ++i) {
        Move(0, {300.0f + 5.0f * i, 600.0f + 25.0f * i});
        Frames(1);
    }
    Up(0, {355, 875});
    Frames(1);
    ASSERT_EQ(game->activeZombies.size(), 1u);
    EXPECT_LT(Distance(game->activeZombies.front()->entity(), game->portals[0]->entity()), 0.1f);
    EXPECT_FALSE(game->portals[0]->IsReady());
}

// A tap or a jitter is no digit: it sends nobody, with or without templates.
TEST_F(PortalGlyph, AStrokeTooSmallToBeADigitSendsNobody) {
    Game* game = Open();
    ASSERT_NE(game, nullptr);
    for (bool templates : {true, false}) {
        SCOPED_TRACE(templates ? "templates loaded" : "no templates");
        game->isGestureDataLoaded = templates;
        Down(0, {300, 700});
        Frames(1);
        Move(0, {312, 708});
        Frames(1);
        Up(0, {312, 708});
        Frames(1);
        EXPECT_TRUE(game->activeZombies.empty());
        EXPECT_TRUE(game->portals[0]->IsReady());
    }
}

// The templates are read once per process: a replay (a second begin) finds them at once, with nothing to
// wait for.
TEST_F(PortalGlyph, AReplayHasItsTemplatesAtOnce) {
    Game* game = Open();
    ASSERT_NE(game, nullptr);
    game->EndGame(true);
    game->BeginGame(true);
    EXPECT_TRUE(game->isGestureDataLoaded);
}

TEST_F(PortalGlyph, ABiteThatLandsWinsOnceTheSoldierHasFallen) {
    Game* game = Open();
    ASSERT_NE(game, nullptr);
    game->solider->shootTimer = 100.0f;
    game->zombieSpeed = 4.0f;
    game->ProcessGesture("2");
    for (int i = 0; i < 600 && !game->HasEnd(); ++i) Frames(1);
    EXPECT_EQ(game->state, Game::STATE::RESULT);
    EXPECT_TRUE(game->HasWon());
    EXPECT_TRUE(game->activeZombies.empty());  // the queue cheered
    // Strokes after the bite start nothing.
    Down(0, {300, 700});
    Frames(1);
    EXPECT_FALSE(game->stroke.down);
    Up(0, {300, 700});
    Frames(1);
}

// On the phone's 540x1170 window every level's camera shows the soldier large enough to read (he stood about
// 25 px tall before the camera came closer) and every portal whole.
TEST_F(PortalGlyph, TheCameraShowsTheSoldierLargeAndEveryPortalWhole) {
    for (int n = 1; n <= 8; ++n) {
        const std::string level = "PortalGlyph_" + std::to_string(n);
        SCOPED_TRACE(level);
        Scene* scene = World::Get().scenes().LoadSceneNow(level, LoadSceneMode::Single);
        ASSERT_NE(scene, nullptr);
        Camera* camera = Camera::main();
        Game* game = FindObjectOfType<Game>();
        ASSERT_TRUE(camera && game && game->solider);
        auto screenBox = [camera](Entity& entity) {
            float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
            for (Renderer* r : entity.GetComponentsInChildren<Renderer>()) {
                const Bounds b = r->bounds();
                for (int corner = 0; corner < 8; ++corner) {
                    const Vector3 p = b.center + b.extents * Vector3(corner & 1 ? 1 : -1, corner & 2 ? 1 : -1,
                                                                     corner & 4 ? 1 : -1);
                    const Vector3 s = camera->WorldToScreenPoint(p);
                    x0 = std::min(x0, s.x), x1 = std::max(x1, s.x), y0 = std::min(y0, s.y),
                    y1 = std::max(y1, s.y);
                }
            }
            return Rect{x0, y0, x1 - x0, y1 - y0};
        };
        EXPECT_GE(screenBox(game->solider->entity()).height, 40.0f);
        // The pad whole, and the sign with its ring (about 50 px across) inside the width.
        for (Entity* portal : game->PortalsParent->children()) {
            Entity* pad = portal->Find("Pad");
            Entity* sign = portal->Find("Sign");
            ASSERT_TRUE(pad && sign) << portal->name();
            const Rect box = screenBox(*pad);
            EXPECT_GE(box.x, 0.0f) << portal->name();
            EXPECT_LE(box.x + box.width, 540.0f) << portal->name();
            const float signX = camera->WorldToScreenPoint(sign->transform().position()).x;
            EXPECT_GE(signX, 50.0f) << portal->name();
            EXPECT_LE(signX, 490.0f) << portal->name();
        }
    }
}

}  // namespace
