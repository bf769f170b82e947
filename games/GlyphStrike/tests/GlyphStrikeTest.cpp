// GlyphStrike's level scene played headless: spawning, targeting, the weapon's flight and the level's end.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Query.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/ui/Text.h"
#include "games/GlyphStrike/GlyphStrikeGame.h"
#include "tests/support/UIFixture.h"

using namespace engine;
using GlyphStrikeGame::Game;
using GlyphStrikeGame::GESTURES;
using GlyphStrikeGame::Solider;
using GlyphStrikeGame::WeaponItem;

namespace {

class GlyphStrike : public UITest {
protected:
    // Loads a level scene, lets the templates load and begins the game; without a view stack the game starts
    // playing once told the HUD answered (with none).
    Game* Open(const std::string& level = "GlyphStrike_2") {
        EXPECT_NE(World::Get().scenes().LoadSceneNow(level, LoadSceneMode::Additive), nullptr);
        Game* game = FindObjectOfType<Game>();
        EXPECT_NE(game, nullptr);
        if (!game) return nullptr;
        for (int i = 0; !game->isGestureDataLoaded && i < 30; ++i) Frames(1);
        game->BeginGame(false);
        game->OnHUDLoaded(nullptr);
        return game;
    }
    // The game's own step, without the world's frame: exact frame lengths, however long.
    static void Step(Game* game, float dt, int frames = 1) {
        for (int i = 0; i < frames; ++i) game->UpdateGame(dt);
    }
    // Spawned soldiers walk from the next frame on; this lets the first `n` finish appearing.
    static std::vector<Solider*> WalkingSoldiers(Game* game, int n) {
        game->numSpawn = n;
        game->spawnTime = 0.5f;
        Step(game, 0.5f);
        game->spawnTime = 1000.0f;  // no more
        Step(game, 0.25f, 5);
        return {game->items.begin(), game->items.begin() + n};
    }
};

TEST_F(GlyphStrike, SpawnTicksCarryTheRemainderOver) {
    Game* game = Open();
    ASSERT_NE(game, nullptr);
    ASSERT_EQ(game->items.size(), 5u);
    game->numSpawn = 1;
    game->spawnTime = 0.5f;
    EXPECT_EQ(game->state, Game::STATE::PLAYING);
    Step(game, 0.4f);
    EXPECT_EQ(game->obstacleCount, 0);
    Step(game, 0.1f);
    EXPECT_EQ(game->obstacleCount, 1);
    // On the spawn circle around the zombie, on the ground.
    const Vector3 d = game->items[0]->entity().transform().position() - game->ZombiePosition();
    EXPECT_NEAR(std::sqrt(d.x * d.x + d.z * d.z), game->Radius, 1e-3f);
    EXPECT_NEAR(d.y, 0.0f, 1e-3f);
    // A long frame gives one tick and keeps 0.7 s, which gives the next tick on the next frame.
    Step(game, 1.2f);
    EXPECT_EQ(game->obstacleCount, 2);
    EXPECT_NEAR(game->ticker, 0.7f, 1e-4f);
    Step(game, 0.0f);
    EXPECT_EQ(game->obstacleCount, 3);
    Step(game, 0.5f, 4);
    EXPECT_EQ(game->obstacleCount, 5);  // never more than the level holds
    EXPECT_EQ(game->activeItems.size(), 5u);
}

TEST_F(GlyphStrike, AStrokeTargetsTheFirstWalkingSoldierWithItsDigit) {
    Game* game = Open();
    ASSERT_NE(game, nullptr);
    std::vector<Solider*> soldiers = WalkingSoldiers(game, 3);
    for (Solider* s : soldiers) {
        ASSERT_EQ(s->state, Solider::STATE::CHASING);
        s->_gesture = GESTURES::TWO;
    }
    soldiers[0]->_gesture = GESTURES::ONE;
    game->ProcessGesture("3");  // nobody shows 3: nothing happens
    EXPECT_EQ(game->activeItems.size(), 3u);
    game->ProcessGesture("2");
    ASSERT_EQ(game->activeItems.size(), 2u);
    EXPECT_EQ(game->activeItems[0], soldiers[0]);
    EXPECT_EQ(game->activeItems[1], soldiers[2]);  // the earlier of the two 2s was taken
    WeaponItem* weapon = FindObjectOfType<WeaponItem>();
    ASSERT_NE(weapon, nullptr);
    EXPECT_EQ(weapon->target.Get(), soldiers[1]);
    EXPECT_EQ(soldiers[1]->gestureText->color, soldiers[1]->lockOnColor);
    // A name that is not a number reads as 0, which nobody shows.
    game->ProcessGesture("X");
    EXPECT_EQ(game->activeItems.size(), 2u);
}

TEST_F(GlyphStrike, AnAppearingSoldierCannotBeTargeted) {
    Game* game = Open();
    ASSERT_NE(game, nullptr);
    game->spawnTime = 0.5f;
    Step(game, 0.5f);
    Solider* soldier = game->items[0];
    ASSERT_EQ(soldier->state, Solider::STATE::APPEAR);
    EXPECT_FALSE(soldier->gestureSR->activeSelf());  // its sign shows once it walks
    game->ProcessGesture(std::to_string(static_cast<int>(soldier->Gesture())));
    EXPECT_EQ(game->activeItems.size(), 1u);
    Step(game, 0.25f, 4);
    ASSERT_EQ(soldier->state, Solider::STATE::CHASING);
    EXPECT_TRUE(soldier->gestureSR->activeSelf());
    game->ProcessGesture(std::to_string(static_cast<int>(soldier->Gesture())));
    EXPECT_TRUE(game->activeItems.empty() || game->activeItems[0] != soldier);
}

// Strokes reach the game through the touch zone's pointer relay, in window pixels.
TEST_F(GlyphStrike, AStrokeOfTenPointsCountsAsZero) {
    Game* game = Open();
    ASSERT_NE(game, nullptr);
    std::vector<Solider*> soldiers = WalkingSoldiers(game, 2);
    soldiers[0]->_gesture = GESTURES::ONE;
    soldiers[1]->_gesture = GESTURES::ZERO;
    auto draw = [&](int points) {
        Down(0, {270, 600});
        Frames(1);
        for (int i = 1; i < points; ++i) {
            Move(0, {270.0f, 600.0f + 30.0f * i});
            Frames(1);
        }
        Up(0, {270.0f, 600.0f + 30.0f * (points - 1)});
        Frames(1);
    };
    draw(10);  // a straight line down, too short to be read: the 0 is hit, not the 1
    EXPECT_EQ(game->stroke.points.size(), 10u);
    ASSERT_EQ(game->activeItems.size(), 1u);
    EXPECT_EQ(game->activeItems[0], soldiers[0]);
    draw(11);  // long enough: read as 1
    EXPECT_EQ(game->stroke.points.size(), 11u);
    EXPECT_TRUE(game->activeItems.empty());
}

// The soldiers' digits and places come from the game's random source at every begin: the same seed draws the
// same, another seed or a replay (the source moved on) draws anew.
TEST_F(GlyphStrike, EachBeginDrawsItsSoldiersFromTheRandomSource) {
    auto draw = [&](uint64_t seed, bool reseed) {
        EXPECT_NE(World::Get().scenes().LoadSceneNow("GlyphStrike_1", LoadSceneMode::Additive), nullptr);
        Game* game = FindObjectsOfType<Game>().back();
        for (int i = 0; !game->isGestureDataLoaded && i < 30; ++i) Frames(1);
        if (reseed) Random::InitState(seed);
        game->BeginGame(false);
        game->OnHUDLoaded(nullptr);
        game->numSpawn = static_cast<int32_t>(game->items.size());
        Step(game, game->spawnTime);
        std::vector<float> soldiers;
        for (Solider* soldier : game->items) {
            soldiers.push_back(static_cast<float>(soldier->Gesture()));
            soldiers.push_back(soldier->entity().transform().position().x);
        }
        return soldiers;
    };
    const std::vector<float> first = draw(7, true);
    ASSERT_EQ(first.size(), 8u);
    EXPECT_EQ(draw(7, true), first);
    EXPECT_NE(draw(8, true), first);
    EXPECT_NE(draw(7, false), draw(7, false));
}

// A tap, a few points or a jitter smaller than a digit throw nothing, not even at a soldier showing 0 (an
// unread stroke would count as 0).
TEST_F(GlyphStrike, AStrokeTooSmallToBeADigitThrowsNothing) {
    struct Case {
        const char* what;
        std::vector<glm::vec2> points;
    };
    std::vector<glm::vec2> jitter;
    for (int i = 0; i < 30; ++i) jitter.emplace_back(270.0f + (i % 2) * 15.0f, 700.0f + (i % 3) * 6.0f);
    const Case cases[] = {
        {"a tap", {{270, 700}}},
        {"four points far apart", {{270, 600}, {270, 700}, {270, 800}, {270, 900}}},
        {"thirty points within 15 pixels", jitter},
    };
    Game* game = Open();
    ASSERT_NE(game, nullptr);
    std::vector<Solider*> soldiers = WalkingSoldiers(game, 1);
    soldiers[0]->_gesture = GESTURES::ZERO;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Down(0, c.points.front());
        Frames(1);
        for (size_t i = 1; i < c.points.size(); ++i) {
            Move(0, c.points[i]);
            Frames(1);
        }
        Up(0, c.points.back());
        Frames(1);
        EXPECT_FALSE(game->stroke.down);
        ASSERT_EQ(game->activeItems.size(), 1u);
        EXPECT_EQ(game->activeItems[0], soldiers[0]);
    }
}

// Every level load after the first finds the shared templates: the game is ready in the frame it wakes.
TEST_F(GlyphStrike, ALaterLevelLoadHasItsTemplatesAtOnce) {
    Game* first = Open("GlyphStrike_1");
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(first->isGestureDataLoaded);
    ASSERT_NE(World::Get().scenes().LoadSceneNow("GlyphStrike_2", LoadSceneMode::Additive), nullptr);
    Game* second = nullptr;
    for (Game* g : FindObjectsOfType<Game>())
        if (g != first) second = g;
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->isGestureDataLoaded);
}

TEST_F(GlyphStrike, AShotWhileAWeaponFliesLosesTheLevel) {
    Game* game = Open();
    ASSERT_NE(game, nullptr);
    std::vector<Solider*> soldiers = WalkingSoldiers(game, 2);
    soldiers[0]->_gesture = GESTURES::ONE;
    soldiers[1]->_gesture = GESTURES::TWO;
    game->ProcessGesture("1");
    // The other soldier is put at the ring's edge: it shoots on its next step, with the weapon in the air.
    soldiers[1]->entity().transform().SetPosition(game->ZombiePosition() +
                                                  Vector3(0.9f * game->deadRange, 0, 0));
    Step(game, 0.1f);
    // It shot (the level is decided) and, still listed, was set to cheer, keeping its shooting pose.
    EXPECT_EQ(game->state, Game::STATE::RESULT);
    EXPECT_EQ(soldiers[1]->state, Solider::STATE::WIN);
    Step(game, 0.1f, 5);  // the weapon lands and still kills
    EXPECT_EQ(soldiers[0]->state, Solider::STATE::DEAD);
    EXPECT_EQ(game->targetCount, 1);
    EXPECT_EQ(soldiers[1]->state, Solider::STATE::WIN);
    EXPECT_FALSE(game->HasEnd());
    Step(game, 0.1f, 15);
    EXPECT_TRUE(game->HasLost());
}

TEST_F(GlyphStrike, KillingEverySoldierWinsTwoSecondsLater) {
    Game* game = Open("GlyphStrike_1");
    ASSERT_NE(game, nullptr);
    std::vector<Solider*> soldiers = WalkingSoldiers(game, 4);
    for (Solider* s : soldiers) {
        s->_gesture = GESTURES::THREE;
        s->speed = 0;
        s->direction = {0, 0, 0};
    }
    for (int i = 0; i < 4; ++i) game->ProcessGesture("3");
    Step(game, 0.1f, 6);
    EXPECT_EQ(game->targetCount, 4);
    EXPECT_EQ(game->state, Game::STATE::RESULT);
    Step(game, 0.1f, 17);
    EXPECT_FALSE(game->HasEnd());
    Step(game, 0.1f, 4);
    EXPECT_TRUE(game->HasWon());
    // The death animations end (the world's frames play them): the soldiers dissolve and are hidden.
    Frames(150);
    Step(game, 0.1f, 6);
    for (Solider* s : soldiers) {
        EXPECT_EQ(s->state, Solider::STATE::NONE);
        EXPECT_FALSE(s->display->activeSelf());
    }
}

}  // namespace
