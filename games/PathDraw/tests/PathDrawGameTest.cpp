// PathDraw's level scenes played headless with pointer events on the drawing surface: selecting a zombie,
// recording its route, redrawing, the run with its bites and followers, crashes, gunners, and the result.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Query.h"
#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/ui/PointerEventData.h"
#include "gameplay/MovingObject.h"
#include "games/PathDraw/Character.h"
#include "games/PathDraw/DrawCanvas.h"
#include "games/PathDraw/Gunner.h"
#include "games/PathDraw/Human.h"
#include "games/PathDraw/PathDrawGame.h"
#include "tests/support/UIFixture.h"

using namespace engine;
using PathDrawGame::Character;
using PathDrawGame::DrawCanvas;
using PathDrawGame::Game;
using PathDrawGame::Gunner;
using PathDrawGame::Human;

namespace {

class PathDraw : public UITest {
protected:
    Game* Open(const std::string& level) {
        EXPECT_NE(World::Get().scenes().LoadSceneNow(level, LoadSceneMode::Additive), nullptr);
        Game* game = FindObjectOfType<Game>();
        EXPECT_NE(game, nullptr);
        if (game) game->BeginGame(false);
        return game;
    }
    // The window point (y up) over a ground point.
    static Vector2 At(Vector3 ground) {
        const Vector3 s = Camera::main()->WorldToScreenPoint({ground.x, 0.01f, ground.z});
        return {s.x, s.y};
    }
    static Vector3 Ground(const Entity& e) {
        const Vector3 p = e.transform().position();
        return {p.x, 0, p.z};
    }
    // A stroke from `from` through `to` in `moves` even steps, one a frame, then the release there.
    void Stroke(Vector3 from, Vector3 to, int moves, int finger = 0) {
        Down(finger, At(from));
        Frames(1);
        for (int i = 1; i <= moves; ++i) {
            Move(finger, At(from + (to - from) * (static_cast<float>(i) / moves)));
            Frames(1);
        }
        Up(finger, At(to));
        Frames(1);
    }
    Human* HumanAt(Game* game, size_t i) { return game->humanParent->GetChild(i)->GetComponent<Human>(); }
    // Frames until the game is decided (at most `limit`).
    void PlayOut(Game* game, int limit = 1200) {
        for (int i = 0; i < limit && !game->HasEnd(); ++i) Frames(1);
    }
};

TEST_F(PathDraw, TheFirstDragPointStartsTheRouteAndLongerDragsAreCutEvenly) {
    Game* game = Open("PathDraw_1");
    ASSERT_NE(game, nullptr);
    Character* zombie = game->chars[0].Get();
    const Vector3 start = Ground(zombie->entity());
    Down(0, At(start));
    Frames(1);
    EXPECT_EQ(game->selectedChar.Get(), zombie);
    EXPECT_TRUE(zombie->Path.empty());  // the touch-down point is not recorded
    const Vector3 first = start + Vector3{0, 0, 0.05f};
    Move(0, At(first));
    Frames(1);
    ASSERT_EQ(zombie->Path.size(), 1u);
    EXPECT_NEAR(zombie->Path[0].z, first.z, 0.01f);
    EXPECT_NEAR(zombie->Path[0].y, zombie->transform().position().y, 1e-4f);  // flat, at the zombie's height
    Move(0, At(first + Vector3{0.2f, 0, 0}));
    Frames(1);
    ASSERT_EQ(zombie->Path.size(), 4u);
    EXPECT_NEAR(zombie->Path[3].x - zombie->Path[2].x, (zombie->Path[3].x - zombie->Path[0].x) / 3, 1e-4f);
    EXPECT_EQ(game->gameState, Game::GameState::DRAWING);
    Up(0, At(first + Vector3{0.2f, 0, 0}));
    Frames(1);
    EXPECT_EQ(game->gameState, Game::GameState::RUNNING);  // the only zombie has its route
}

TEST_F(PathDraw, ARouteTakesADraggedPointPerSixtiethOfASecondAtAnyRefreshRate) {
    for (int hz : {60, 144}) {
        SCOPED_TRACE(std::to_string(hz) + " Hz");
        World::Reset();
        World::Get().scenes().CreateScene("UI");
        Game* game = Open("PathDraw_1");
        ASSERT_NE(game, nullptr);
        Character* zombie = game->chars[0].Get();
        const Vector3 start = Ground(zombie->entity());
        const float dt = 1.0f / static_cast<float>(hz);
        Down(0, At(start));
        Frames(1, dt);
        // One second of slow dragging (each step far below the route spacing), then the release.
        for (int i = 1; i <= hz; ++i) {
            Move(0, At(start + Vector3{0, 0, 1.0f * i / hz}));
            Frames(1, dt);
        }
        Up(0, At(start + Vector3{0, 0, 1}));
        Frames(1, dt);
        EXPECT_NEAR(static_cast<int>(zombie->Path.size()), 62,
                    2);  // 60 drags, the last one held back, the release
        EXPECT_NEAR(zombie->Path.back().z, start.z + 1, 0.01f);
    }
}

TEST_F(PathDraw, LeavingTheSurfacePausesTheStrokeAndComingBackGoesOnStraightFromWhereItLeft) {
    Game* game = Open("PathDraw_1");
    ASSERT_NE(game, nullptr);
    Character* zombie = game->chars[0].Get();
    const Vector3 start = Ground(zombie->entity());
    Down(0, At(start));
    Frames(1);
    Move(0, At(start + Vector3{0, 0, 0.5f}));
    Frames(1);
    const size_t before = zombie->Path.size();
    const Vector3 left = zombie->Path.back();
    PointerEventData finger;
    finger.pointerId = 0;
    game->OnTouchExit(finger);
    finger.pointerCurrentRaycast.entity = &zombie->entity();
    finger.pointerCurrentRaycast.worldPosition = start + Vector3{1, 0, 0.5f};
    game->OnTouchDrag(finger);  // outside: nothing recorded
    EXPECT_EQ(zombie->Path.size(), before);
    game->OnTouchEnter(finger);
    Frames(1);
    finger.pointerCurrentRaycast.worldPosition = start + Vector3{1, 0, 0.5f};
    game->OnTouchDrag(finger);
    // Back inside: one straight run of points from where it left to the finger.
    ASSERT_GT(zombie->Path.size(), before + 1);
    for (size_t i = before; i < zombie->Path.size(); ++i) EXPECT_NEAR(zombie->Path[i].z, left.z, 1e-4f);
    EXPECT_NEAR(zombie->Path.back().x, start.x + 1, 1e-4f);
}

TEST_F(PathDraw, ATouchSelectsTheFirstZombieInOrderWithinReachNotTheNearest) {
    Game* game = Open("PathDraw_7");
    ASSERT_NE(game, nullptr);
    Character* first = game->chars[0].Get();
    Character* second = game->chars[1].Get();
    first->transform().SetPosition({-0.45f, 0, -3});
    second->transform().SetPosition({0.4f, 0, -3});
    EXPECT_EQ(game->GetClosestCharacter({0, 0, -3}), first);
    EXPECT_EQ(game->GetClosestCharacter({0.85f, 0, -3}), second);  // out of the first's reach
    EXPECT_EQ(game->GetClosestCharacter({2.0f, 0, -3}), nullptr);
    Down(0, At({2.0f, 0, -3}));  // a touch that misses draws nothing
    Frames(1);
    EXPECT_EQ(game->selectedChar.Get(), nullptr);
    EXPECT_EQ(game->canvasRenderer->stampCount(), 0);
}

TEST_F(PathDraw, ASecondFingerIsIgnored) {
    Game* game = Open("PathDraw_1");
    ASSERT_NE(game, nullptr);
    Character* zombie = game->chars[0].Get();
    Stroke(Ground(zombie->entity()), Ground(zombie->entity()) + Vector3{0, 0, 2}, 10, 1);
    EXPECT_FALSE(zombie->HasPath());
    EXPECT_EQ(game->gameState, Game::GameState::DRAWING);
}

TEST_F(PathDraw, RedrawingARouteStartsItAfreshAndPaintsTheOtherRoutesAgain) {
    Game* game = Open("PathDraw_7");
    ASSERT_NE(game, nullptr);
    Character* red = game->chars[0].Get();
    Character* blue = game->chars[1].Get();
    // A third zombie without a route keeps the game drawing.
    Entity* third = Entity::Instantiate(blue->entity(), nullptr);
    third->transform().SetPosition({2.2f, 0, 3});
    game->chars.push_back(third->GetComponent<Character>());
    DrawCanvas* canvas = game->canvasRenderer.Get();
    ASSERT_TRUE(canvas->IsUsable());
    Stroke(Ground(red->entity()), Ground(red->entity()) + Vector3{0, 0, 1}, 6);
    Stroke(Ground(blue->entity()), Ground(blue->entity()) + Vector3{0, 0, 1}, 6);
    ASSERT_EQ(game->gameState, Game::GameState::DRAWING);
    const auto blueRoute = blue->Path;
    ASSERT_FALSE(blueRoute.empty());
    const long before = canvas->stampCount();
    Down(0, At(Ground(red->entity())));
    Frames(1);
    EXPECT_TRUE(red->Path.empty());
    EXPECT_EQ(blue->Path, blueRoute);
    // The blue line is painted again at once (a stamp per 0.01 along it) before the red dot.
    const float length = glm::length(blueRoute.back() - blueRoute.front());
    EXPECT_GE(canvas->stampCount() - before, static_cast<long>(length / canvas->maxBrushDistance));
    EXPECT_EQ(canvas->brushMaterial->GetColor("_Color"), red->pathColor);  // then back to red
}

TEST_F(PathDraw, ABiteStopsTheZombieForJustOverASecondThenItGoesOnFromTheSamePoint) {
    Game* game = Open("PathDraw_1");
    ASSERT_NE(game, nullptr);
    Character* zombie = game->chars[0].Get();
    Human* human = HumanAt(game, 0);
    Stroke(Ground(zombie->entity()), Ground(human->entity()) + Vector3{0, 0, 1.5f}, 60);
    int guard = 0;
    while (zombie->state != Character::STATE::ATTACK && ++guard < 600) Frames(1);
    ASSERT_EQ(zombie->state, Character::STATE::ATTACK);
    const int at = zombie->pointIndex;
    int paused = 0;
    while (zombie->state == Character::STATE::ATTACK && paused < 600) {
        Frames(1);
        ++paused;
        if (zombie->state == Character::STATE::ATTACK) {
            EXPECT_EQ(zombie->pointIndex, at);
        }
    }
    // It stood in the frame it stopped and 60 more: 61/60 s is the first count of frames over 1.0 s.
    EXPECT_EQ(paused, 60);
    EXPECT_TRUE(human->IsInfected());
    EXPECT_EQ(game->targetCount, 1);
    EXPECT_EQ(zombie->pointIndex, at + 1);  // it went on in the frame it stood up, from the same point
    PlayOut(game);
    EXPECT_TRUE(game->HasWon());
}

TEST_F(PathDraw, TheSecondHumanBittenFollowsFortyRoutePointsBehind) {
    Game* game = Open("PathDraw_2");
    ASSERT_NE(game, nullptr);
    Character* zombie = game->chars[0].Get();
    Human* near = HumanAt(game, 0);
    Human* far = HumanAt(game, 1);
    // Through the near human, then the far one, slowly enough for a dense route.
    const Vector3 z = Ground(zombie->entity()), a = Ground(near->entity()), b = Ground(far->entity());
    Down(0, At(z));
    Frames(1);
    for (int i = 1; i <= 60; ++i) {
        Move(0, At(z + (a - z) * (i / 60.0f)));
        Frames(1);
    }
    for (int i = 1; i <= 90; ++i) {
        Move(0, At(a + (b - a) * (i / 90.0f)));
        Frames(1);
    }
    // A long way on, so that both have stood up and caught their places while it still runs.
    const Vector3 end{-2, 0, -3};
    for (int i = 1; i <= 200; ++i) {
        Move(0, At(b + (end - b) * (i / 200.0f)));
        Frames(1);
    }
    Up(0, At(end));
    Frames(1);
    int guard = 0;
    while (!(near->state == Human::STATE::FOLLOWING && far->state == Human::STATE::FOLLOWING) &&
           ++guard < 900)
        Frames(1);
    ASSERT_EQ(far->state, Human::STATE::FOLLOWING);
    EXPECT_EQ(near->infectedIndex, 1);
    EXPECT_EQ(far->infectedIndex, 2);
    EXPECT_EQ(far->zombie.Get(), zombie);
    ASSERT_FALSE(game->HasEnd());
    // Were the zombie to stand, each would close up to 20 k of its route points behind it, and no nearer.
    for (int i = 0; i < 200; ++i) {
        near->UpdateGame(1.0f / 60);
        far->UpdateGame(1.0f / 60);
    }
    EXPECT_EQ(zombie->PointIndex() - near->pointerIndex, 20);
    EXPECT_EQ(zombie->PointIndex() - far->pointerIndex, 40);
    EXPECT_EQ(far->transform().position(), zombie->Path[static_cast<size_t>(far->pointerIndex - 1)]);
}

TEST_F(PathDraw, EachZombiesBittenHumansFollowThatZombie) {
    Game* game = Open("PathDraw_7");
    ASSERT_NE(game, nullptr);
    Character* red = game->chars[0].Get();
    Character* blue = game->chars[1].Get();
    Human* byBlue = HumanAt(game, 1);
    blue->Path = {Ground(byBlue->entity())};
    game->HitTarget(HumanAt(game, 0), red);
    game->HitTarget(byBlue, blue);
    EXPECT_EQ(byBlue->zombie.Get(), blue);
    EXPECT_EQ(byBlue->infectedIndex, 1);  // blue's first, however many the red one bit
}

TEST_F(PathDraw, AWalkingHumanStopsItsBeatOnceBitten) {
    Game* game = Open("PathDraw_5");
    ASSERT_NE(game, nullptr);
    Human* walker = HumanAt(game, 0);
    const Vector3 start = walker->transform().position();
    Frames(30);
    const Vector3 walked = walker->transform().position();
    EXPECT_GT(glm::length(walked - start), 0.1f);  // on its beat
    walker->Infect(game->chars[0].Get());
    Frames(30);
    EXPECT_EQ(walker->transform().position(), walked);  // standing up where it was bitten, not walking on
}

struct EndCase {
    const char* level;
    int humansOnRoute;  // how many of the level's humans the route passes, in order
    bool won;
};

TEST_F(PathDraw, TheLevelIsWonOnlyWhenEveryHumanIsBittenOnceEveryZombieIsFinished) {
    for (EndCase c : {EndCase{"PathDraw_2", 2, true}, EndCase{"PathDraw_2", 1, false}}) {
        SCOPED_TRACE(std::string(c.level) + " through " + std::to_string(c.humansOnRoute));
        World::Reset();
        World::Get().scenes().CreateScene("UI");
        Game* game = Open(c.level);
        ASSERT_NE(game, nullptr);
        Character* zombie = game->chars[0].Get();
        Vector3 from = Ground(zombie->entity());
        Down(0, At(from));
        Frames(1);
        for (int h = 0; h < c.humansOnRoute; ++h) {
            const Vector3 to = Ground(HumanAt(game, static_cast<size_t>(h))->entity());
            for (int i = 1; i <= 40; ++i) {
                Move(0, At(from + (to - from) * (i / 40.0f)));
                Frames(1);
            }
            from = to;
        }
        Up(0, At(from));
        Frames(1);
        PlayOut(game);
        ASSERT_TRUE(game->HasEnd());
        EXPECT_EQ(game->HasWon(), c.won);
        EXPECT_EQ(game->targetCount, c.humansOnRoute);
        EXPECT_EQ(zombie->state, c.won ? Character::STATE::WIN : Character::STATE::DIE);
        // Strokes after the end change nothing.
        Stroke(Ground(zombie->entity()), Ground(zombie->entity()) + Vector3{1, 0, 0}, 5);
        EXPECT_EQ(game->HasWon(), c.won);
        EXPECT_EQ(game->selectedChar.Get(), nullptr);
    }
}

TEST_F(PathDraw, RunningIntoAnObstacleKnocksTheZombieAwayAndFinishesIt) {
    Game* game = Open("PathDraw_4");
    ASSERT_NE(game, nullptr);
    Character* zombie = game->chars[0].Get();
    const Vector3 z = Ground(zombie->entity());
    Stroke(z, z + Vector3{0, 0, 5}, 60);  // straight at the wall
    PlayOut(game);
    EXPECT_TRUE(zombie->killed);
    EXPECT_EQ(zombie->state, Character::STATE::DIE);
    EXPECT_LT(zombie->PointIndex(), static_cast<int>(zombie->Path.size()));  // it never got to the end
    EXPECT_TRUE(game->HasLost());
    EXPECT_LT(zombie->transform().position().z, -0.6f);  // thrown back from the wall's side
}

TEST_F(PathDraw, AGunnerFiresOnceAtTheNearestZombieInRangeAndInView) {
    Game* game = Open("PathDraw_3");
    ASSERT_NE(game, nullptr);
    Gunner* gunner = FindObjectOfType<Gunner>();
    ASSERT_NE(gunner, nullptr);
    Character* zombie = game->chars[0].Get();
    const Vector3 g = gunner->display->transform().position();  // he looks along +x
    // A copy of the zombie further along his view, and the zombie itself nearer but behind him.
    Entity* copy = Entity::Instantiate(zombie->entity(), nullptr);
    Character* far = copy->GetComponent<Character>();
    far->transform().SetPosition(g + Vector3{1.6f, 0, 0});
    zombie->transform().SetPosition(g + Vector3{-0.5f, 0, 0});
    gunner->characters = {zombie, far};
    Frames(2);
    EXPECT_FALSE(gunner->isShooting);  // the nearest is behind him: no shot
    zombie->transform().SetPosition(g + Vector3{1.0f, 0, 0.2f});
    Frames(1);
    EXPECT_TRUE(gunner->isShooting);
    EXPECT_TRUE(zombie->killed);
    EXPECT_FALSE(far->killed);
    Frames(3);
    EXPECT_GT(zombie->rigBody->velocity().x, 0.0f);  // pushed away from him
    zombie->transform().SetPosition(g + Vector3{4.0f, 0, 0});
    Frames(10);
    EXPECT_FALSE(far->killed);  // one shot only
}

TEST_F(PathDraw, APatrollingGunnerWalksHisBeatFacingTheWayHeGoesAndSeesFromThere) {
    Game* game = Open("PathDraw_3");
    ASSERT_NE(game, nullptr);
    Gunner* gunner = FindObjectOfType<Gunner>();
    ASSERT_NE(gunner, nullptr);
    const Vector3 from = gunner->display->transform().position();
    // A beat of one unit up the screen and back.
    Entity* beat = Entity::Create("Beat");
    beat->transform().SetPosition(from);
    Entity::Create("P1", beat)->transform().SetPosition(from + Vector3{0, 0, 1});
    auto* mover = beat->AddComponent<MovingObject>();
    gunner->path = mover;
    Character* zombie = game->chars[0].Get();
    zombie->transform().SetPosition(from + Vector3{0, 0, 3.0f});  // ahead of his beat, out of his range
    Frames(30);
    const Vector3 at = gunner->display->transform().position();
    EXPECT_GT(at.z, from.z + 0.3f);
    EXPECT_TRUE(gunner->isWalking);
    EXPECT_GT(gunner->display->transform().forward().z, 0.99f);  // he turned to walk up
    EXPECT_FALSE(gunner->isShooting);
    Frames(40);  // nearer now, with the zombie in front of him
    EXPECT_TRUE(gunner->isShooting);
    EXPECT_TRUE(zombie->killed);
}

}  // namespace
