/*
 * Checks SpitChain's aim maths on its own, then its shots, chains and slime pool in a running
 * level. LevelJson builds a scene as text from a list of humans, Load brings it into the world and
 * begins the game, and UntilPlaying steps through the intro. From there a test sends pointer
 * events, or skips them by launching a slime or turning a human directly, then steps frames and
 * reads the state back. The helpers work through the fixture's game pointer, so Load has to come
 * first, and pulls need UntilPlaying because earlier touches are ignored.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <numbers>
#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/core/Entity.h"
#include "engine/core/Query.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/ui/PointerEventData.h"
#include "games/SpitChain/SpitChainGame.h"
#include "tests/support/EngineFixture.h"

using namespace engine;
using nlohmann::json;
using SpitChainGame::Character;
using SpitChainGame::FakePhysicInfo;
using SpitChainGame::Game;
using SpitChainGame::Puke;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Equal components give the diagonals, one per quadrant, so a lost sign shows up as a wrong
// quadrant. A pull along an axis gives 0 whatever its sign, which lies below the 0.01745 minimum,
// so such a pull is no valid aim.
TEST(SpitChainAim, PullDirectionsGiveFullTurnAnglesAndAxesGiveZero) {
    struct Case {
        Vector3 pull;
        float angle;
    } cases[] = {
        {{1, 1, 0}, kPi / 4},
        {{-1, 1, 0}, 3 * kPi / 4},
        {{-1, -1, 0}, 5 * kPi / 4},
        {{1, -1, 0}, 7 * kPi / 4},
        {{1, std::sqrt(3.0f), 0}, kPi / 3},
        {{1, 0, 0}, 0},
        {{0, 1, 0}, 0},
        {{0, 0, 0}, 0},
        {{-1, 0, 0}, 0},
        {{0, -1, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pull.x << "," << c.pull.y);
        EXPECT_NEAR(SpitChainGame::PullAngle(c.pull), c.angle, 1e-5f);
    }
    FakePhysicInfo info;
    // The upper limit is inclusive: kPi / 2 is the same float as 1.5707964f, so a strict
    // comparison would refuse a shot straight up.
    info.UpdateInfo(0.1f, 1.0f, kPi / 2);
    EXPECT_TRUE(info.CanRenderPath(0.017453292f, 1.5707964f));  // 90 degrees is still valid
    // With angle 0 the whole speed goes along x: 0.5 * 4 = 2. The same angle is then refused as an
    // aim because it is under the minimum.
    info.UpdateInfo(0.1f, 0.5f, 0);
    Vector3 at = info.GetPosition(4);
    EXPECT_NEAR(at.x, 2.0f, 1e-5f);
    EXPECT_NEAR(at.y, -0.8f, 1e-5f);  // 0 - 0.5 * 0.1 * 16
    EXPECT_FALSE(info.CanRenderPath(0.017453292f, 1.5707964f));
}

// One human to place in the level. The next field names the human it spits at once turned and has
// to match another entry in the list; leave it empty to end the chain.
struct Human {
    std::string name;
    float x, y;
    std::string next;
};

// A level scene made of the game's own templates: the zombie launches from (-1.85, 1.45).
std::string LevelJson(const std::vector<Human>& humans) {
    // Ids 1 to 7 belong to the fixed entities and components and are what the Game's refs point
    // at. Humans start at 100, clear of them.
    json entities = json::array();
    entities.push_back({{"name", "Main Camera"},
                        {"id", 2},
                        {"tag", "MainCamera"},
                        {"position", {0.4, 3.9, -22}},
                        {"components", {{{"type", "Camera"}, {"fieldOfView", 40}}}}});
    entities.push_back({{"name", "MaxCamPos"}, {"id", 3}, {"position", {0.4, 3.9, -22}}});
    entities.push_back({{"name", "Game"},
                        {"components",
                         {{{"type", "SpitChainGame.Game"},
                           {"id", 1},
                           {"charactersParent", {{"ref", 4}}},
                           {"startToxicTransform", {{"ref", 5}}},
                           {"pointMaterial", "Materials/SpitChain/AimDot"},
                           {"deadFX", {{"prefab", "Prefabs/SpitChain/DeadFX"}}},
                           {"pukeTemplate", {{"prefab", "Prefabs/SpitChain/Slime"}}},
                           {"zombieAnimator", {{"ref", 6}}},
                           {"zombieEventCatcher", {{"ref", 7}}},
                           {"mainCamera", {{"ref", 2}}},
                           {"maxCamPos", {{"ref", 3}}}}}}});
    // The ids go on the zombie's animator and event catcher, so the Game's refs 6 and 7 reach the
    // components of this very zombie.
    entities.push_back({{"prefab", "Prefabs/Characters/Zombie"},
                        {"name", "Zombie"},
                        {"position", {-2.3, 0, 0}},
                        {"components",
                         {{{"type", "Animator"}, {"id", 6}, {"override", true}},
                          {{"type", "Gameplay.ZombieAnimationCatcher"}, {"id", 7}, {"override", true}}}}});
    entities.push_back({{"name", "SpitFrom"}, {"id", 5}, {"position", {-1.85, 1.45, 0}}});
    json children = json::array();
    int id = 100;
    std::map<std::string, int> ids;
    // Ids are handed out in a pass of their own, so a human can name a next target that comes
    // later in the list. The step of 10 leaves room for the three children, which take me + 1 to
    // me + 3.
    for (const Human& h : humans) ids[h.name] = id, id += 10;
    for (const Human& h : humans) {
        int me = ids[h.name];
        json character = {{"type", "SpitChainGame.Character"},
                          {"id", me},
                          {"variantModels", {{{"prefab", "Prefabs/Characters/HumanA"}}}},
                          {"animatorController", "Animations/Human"},
                          {"display", {{"ref", me + 1}}},
                          {"pukeTemplate", {{"prefab", "Prefabs/SpitChain/HumanSpit"}}},
                          {"spittingPoint", {{"ref", me + 2}}},
                          {"deadFXPoint", {{"ref", me + 3}}},
                          {"nextTarget", h.next.empty() ? json(nullptr) : json{{"ref", ids[h.next]}}}};
        // The trigger box is 0.75 wide and stands on the ground, from 0 to 1.7 in height. A human
        // at x = 0.3 therefore covers x from -0.075 to 0.675, which the flight tests count on.
        children.push_back({{"name", h.name},
                            {"position", {h.x, h.y, 0}},
                            {"components",
                             {character,
                              {{"type", "BoxCollider"},
                               {"isTrigger", true},
                               {"center", {0, 0.85, 0}},
                               {"size", {0.75, 1.7, 0.9}}}}},
                            {"children",
                             {{{"name", "Display"}, {"id", me + 1}, {"scale", {1.5, 1.5, 1.5}}},
                              {{"name", "Mouth"}, {"id", me + 2}, {"position", {-0.2, 1.25, 0}}},
                              {{"name", "FxPoint"}, {"id", me + 3}, {"position", {0, 0.95, 0}}}}}});
    }
    entities.push_back({{"name", "Humans"}, {"id", 4}, {"children", children}});
    return json{{"entities", entities}}.dump();
}

class SpitChain : public EngineTest {
protected:
    // BeginGame is called by hand because the scene is loaded alone, without the level flow around
    // it. The game is then still in its intro.
    Game* Load(const std::vector<Human>& humans) {
        World::Get().scenes().LoadSceneFromText("SpitChainTest", LevelJson(humans));
        Frames(1);
        game = FindObjectOfType<Game>();
        EXPECT_NE(game, nullptr);
        game->BeginGame(false);
        return game;
    }
    // Through the 1 s pause and the 1 s camera move.
    void UntilPlaying() {
        // The frame cap turns a stuck intro into a failure instead of an endless loop. The ASSERT
        // only leaves this helper; the calling test carries on.
        for (int i = 0; i < 200 && game->state != Game::STATE::PLAYING; ++i) Frames(1);
        ASSERT_EQ(game->state, Game::STATE::PLAYING);
    }
    // Searches the game's own character list, skipping empty refs, and gives null when no human
    // has that name.
    Character* Named(const std::string& name) {
        for (auto& c : game->characters)
            if (c && c->entity().name() == name) return c.Get();
        return nullptr;
    }
    // The active check leaves out slimes that have gone back to the pool, so the count is of those
    // still flying.
    int SlimesInFlight() {
        int n = 0;
        for (auto* item : game->gameItems)
            if (auto* p = dynamic_cast<Puke*>(item); p && p->entity().activeInHierarchy()) ++n;
        return n;
    }
    // Builds an event from the two world positions and the pointer id alone. Id 0 is the first
    // finger, 1 a second one and -1 the mouse. The pull is press minus now, so moving the finger
    // left and down aims right and up.
    static PointerEventData At(Vector3 press, Vector3 now, int pointerId = 0) {
        PointerEventData e;
        e.pointerId = pointerId;
        e.pointerPressRaycast.worldPosition = press;
        e.pointerCurrentRaycast.worldPosition = now;
        return e;
    }
    // A press at the origin of the touch plane and a drag by `pull` back from it.
    void Pull(Vector3 pull, bool release = true) {
        // With release false the finger stays down, so a test can look at the aim or drag further.
        Vector3 press{0, 0, 2};
        game->OnPointerDown(At(press, press));
        game->OnDrag(At(press, press - pull));
        if (release) game->OnPointerUp(At(press, press - pull));
    }
    // Goes past the touch, the wind-up and the spit animation, so several slimes can leave within
    // one frame and at angles given in degrees.
    void Launch(float speed, float degrees) {
        game->pInfo.UpdateInfo(Game::GRAVITY, speed, degrees * kPi / 180);
        game->GeneratePuke();
    }
    Game* game = nullptr;
};

// Without a drag the pull has no length, so speed and angle are both 0, and angle 0 is under the
// minimum: the release is refused.
TEST_F(SpitChain, ATapWithoutADragWindsUpAndGoesBackToIdleWithoutAShot) {
    Load({{"Human", 1.0f, 0, ""}});
    UntilPlaying();
    Vector3 press{0.5f, 0.5f, 2};
    game->OnPointerDown(At(press, press));
    EXPECT_TRUE(game->isTouchDown);
    EXPECT_EQ(game->zombieAnimator->speed, 0.0f);  // the wind-up pose freezes
    game->OnPointerUp(At(press, press));
    EXPECT_EQ(game->zombieAnimator->speed, 1.0f);
    EXPECT_EQ(game->state, Game::STATE::PLAYING);
    EXPECT_FLOAT_EQ(game->pInfo.gravity, 0.1f);
    EXPECT_EQ(game->pInfo.speed, 0.0f);
    EXPECT_EQ(game->pInfo.angle, 0.0f);
    EXPECT_FALSE(game->lastPInfo.HasSpeed());
    // A launch normally comes some frames after the release, from the zombie's spit event, so the
    // absence of a slime means something only after a wait.
    Frames(90);
    EXPECT_EQ(SlimesInFlight(), 0);
    EXPECT_EQ(game->target, 0);
    EXPECT_NE(game->zombieAnimator->GetCurrentAnimatorStateInfo(0).name, "Spit");
}

TEST_F(SpitChain, OtherFingersAndTouchesBeforePlayingAreIgnored) {
    Load({{"Human", 1.0f, 0, ""}});
    Vector3 press{0, 0, 2};
    game->OnPointerDown(At(press, press));  // still in the intro
    EXPECT_FALSE(game->isTouchDown);
    UntilPlaying();
    game->OnPointerDown(At(press, press, 1));  // a second finger
    EXPECT_FALSE(game->isTouchDown);
    // The accepted press comes last: it leaves isTouchDown true, which would hide whether the
    // earlier presses were ignored.
    game->OnPointerDown(At(press, press, -1));  // the mouse
    EXPECT_TRUE(game->isTouchDown);
}

TEST_F(SpitChain, NoAimOrShotOnceTheLevelIsDecided) {
    struct Case {
        const char* name;
        bool win;
        bool pressedBefore;  // the drag began while the level still ran
    };
    for (Case c : {Case{"after a win", true, false}, Case{"after a loss", false, false},
                   Case{"a drag held over the win", true, true}}) {
        SCOPED_TRACE(c.name);
        // Rebuilds the fixture by hand so that each case starts in a fresh world, with no win,
        // loss or frozen pose carried over.
        TearDown();
        SetUp();
        Load({{"Human", 3.0f, 0, ""}});
        UntilPlaying();
        // This would be a good shot in a running level: about 31 degrees, and 1.17 of the 3 units
        // of pull. Only the decided level can be the reason it is refused.
        Vector3 press{0, 0, 2}, pull{1.0f, 0.6f, 0};
        // This press freezes the animator at speed 0, so here the win or the later events have to
        // set it running again.
        if (c.pressedBefore) game->OnPointerDown(At(press, press));
        if (c.win)
            game->SetWin();
        else
            game->SetLose();
        if (!c.pressedBefore) game->OnPointerDown(At(press, press));
        game->OnDrag(At(press, press - pull));
        game->OnPointerUp(At(press, press - pull));
        EXPECT_FALSE(game->isTouchDown);
        EXPECT_EQ(game->zombieAnimator->speed, 1.0f) << "no wind-up pose left frozen";
        EXPECT_NE(game->state, Game::STATE::START_SPIT);
        Frames(90);
        EXPECT_EQ(SlimesInFlight(), 0);
        EXPECT_NE(game->zombieAnimator->GetCurrentAnimatorStateInfo(0).name, "Spit");
    }
}

TEST_F(SpitChain, ALongPullIsCappedAndTheWindUpSitsAtItsEnd) {
    Load({{"Human", 1.0f, 0, ""}});
    UntilPlaying();
    Pull({4, 4, 0}, false);  // straight down-left by 5.7 units, over the 3-unit cap
    // The cap is MaxPull = 2 * 0.5 * 3 = 3 units, and a full pull gives speed 1. Capping shortens
    // the pull but keeps its direction, so the angle stays at 45 degrees.
    EXPECT_NEAR(game->pInfo.speed, 1.0f, 1e-6f);
    EXPECT_NEAR(game->pInfo.angle, kPi / 4, 1e-6f);
    Frames(1);
    AnimatorStateInfo pose = game->zombieAnimator->GetCurrentAnimatorStateInfo(0);
    EXPECT_EQ(pose.name, "HoldSpit");
    EXPECT_NEAR(pose.normalizedTime, 1.0f, 1e-4f);
    // A shorter pull scales the speed: 1.5 units of 3.
    Vector3 press{0, 0, 2};
    // The tiny y keeps the pull off the axis, where the angle would be forced to 0. The aim is
    // still under the minimum angle, which shows that the speed follows the drag even when the
    // shot would be refused.
    game->OnDrag(At(press, press - Vector3{1.5f, 0.0001f, 0}));
    EXPECT_NEAR(game->pInfo.speed, 0.5f, 1e-4f);
}

TEST_F(SpitChain, AnAimDownOrBackIsRefusedAndKeepsTheLastValidShot) {
    Load({{"Human", 3.5f, 0, ""}});
    UntilPlaying();
    Pull({1, 2, 0});  // up and forward
    EXPECT_EQ(game->state, Game::STATE::START_SPIT);
    // A copy, to compare with after the refused pulls, since the game keeps changing its own.
    const FakePhysicInfo shot = game->lastPInfo;
    EXPECT_TRUE(shot.HasSpeed());
    // The release only starts the animation; the state returns to PLAYING once the slime is out.
    for (int i = 0; i < 120 && game->state != Game::STATE::PLAYING; ++i) Frames(1);
    ASSERT_EQ(game->state, Game::STATE::PLAYING);  // the zombie's spit event launched it
    EXPECT_EQ(SlimesInFlight(), 1);

    // These pulls point to 315, 135 and about 194 degrees, all outside the 1 to 90 degrees
    // allowed.
    for (Vector3 pull : {Vector3{1, -1, 0}, Vector3{-1, 1, 0}, Vector3{-2, -0.5f, 0}}) {
        SCOPED_TRACE(testing::Message() << pull.x << "," << pull.y);
        Pull(pull, false);
        EXPECT_FALSE(game->pInfo.CanRenderPath(game->MIN_ANGLE, game->MAX_ANGLE));
        game->OnPointerUp(At({0, 0, 2}, {0, 0, 2}));
        EXPECT_EQ(game->state, Game::STATE::PLAYING);
        EXPECT_EQ(game->lastPInfo.angle, shot.angle);
        EXPECT_EQ(game->lastPInfo.speed, shot.speed);
    }
}

// A flat shot crosses the near human at head height and comes down on the far one.
TEST_F(SpitChain, ASlimePassesATurnedHumanAndHitsTheOneBehind) {
    // By the arc formula the slime enters Near's box at a height of about 1.45 and Far's at about
    // 0.87, both under the 1.7 top. Whichever human is still standing first on the way stops it.
    struct Case {
        bool nearTurnedFirst;
        bool nearTurned, farTurned;
    } cases[] = {{false, true, false}, {true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nearTurnedFirst ? "near already turned" : "near still human");
        // Spare stands behind the zombie, out of the slime's way. It stays human, so turning both
        // others does not win the level midway.
        Load({{"Near", 0.3f, 0, ""}, {"Far", 2.9f, 0, ""}, {"Spare", -10.0f, 0, ""}});
        UntilPlaying();
        if (c.nearTurnedFirst) Named("Near")->HitCharacter();
        // Read after the optional first hit, so the difference counts only what the slime did.
        const int before = game->target;
        Launch(1.0f, 5.0f);
        for (int i = 0; i < 120 && SlimesInFlight() > 0; ++i) Frames(1);
        EXPECT_EQ(SlimesInFlight(), 0);
        EXPECT_EQ(Named("Near")->IsDead(), c.nearTurned);
        EXPECT_EQ(Named("Far")->IsDead(), c.farTurned);
        EXPECT_EQ(game->target - before, 1);
        World::Reset();
        World::Get().scenes().CreateScene("Main");
    }
}

TEST_F(SpitChain, AThreeLinkChainCountsOneTwoThreeAndWinsAfterTwoFlights) {
    Load({{"A", 3.0f, 0, "B"}, {"B", 1.5f, 0, "C"}, {"C", 0.0f, 0, ""}});
    UntilPlaying();
    std::vector<int> counts;
    std::vector<double> hitTimes;
    double flightA = 0, flightB = 0;
    // Turning A directly starts the chain without depending on an aimed shot. C has no next
    // target, so only A and B spit.
    Named("A")->HitCharacter();
    counts.push_back(game->target);
    hitTimes.push_back(Time::time);
    for (int i = 0; i < 600 && !game->HasEnd(); ++i) {
        Frames(1);
        // The puke ref is set only while that human's slime is flying, so adding up frame times
        // measures the flight. The 0.04 tolerance below allows for counting in whole frames.
        if (Named("A")->puke) flightA += Time::deltaTime;
        if (Named("B")->puke) flightB += Time::deltaTime;
        // Looking after every frame records each change of the count. Two humans turned in the
        // same frame would show up as a skipped number.
        if (game->target != counts.back()) {
            counts.push_back(game->target);
            hitTimes.push_back(Time::time);
        }
    }
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(game->HasWon());
    ASSERT_EQ(hitTimes.size(), 3u);
    // Each link: the spit animation, then a 0.5 s flight.
    EXPECT_NEAR(flightA, 0.5, 0.04);
    EXPECT_NEAR(flightB, 0.5, 0.04);
    EXPECT_GT(hitTimes[1] - hitTimes[0], 0.5);
    EXPECT_GT(hitTimes[2] - hitTimes[1], 0.5);
}

TEST_F(SpitChain, AHumanWhoseNextTargetHasTurnedStartsNoChainSpit) {
    Load({{"B", 1.5f, 0, "C"}, {"C", 0.0f, 0, ""}, {"Spare", -10.0f, 0, ""}});
    UntilPlaying();
    // The order matters: C has to be turned before B is hit, so that B finds its next target
    // already taken.
    Named("C")->HitCharacter();
    Named("B")->HitCharacter();
    bool spat = false;
    for (int i = 0; i < 150; ++i) {
        Frames(1);
        // Checked every frame, because a spit that came and went would leave no trace at the end.
        spat = spat || Named("B")->puke;
    }
    EXPECT_FALSE(spat);
    EXPECT_EQ(game->target, 2);
    EXPECT_FALSE(game->HasEnd());
}

TEST_F(SpitChain, SlimesBelowTheGroundGoBackToThePoolWhichGrowsWhenAllAreOut) {
    Load({{"Human", 3.5f, 0, ""}});
    UntilPlaying();
    ASSERT_TRUE(game->slimePool.has_value());
    // The pool starts with three idle slimes, so the fourth launch below has to create one.
    EXPECT_EQ(game->slimePool->deactiveGroup.size(), 3u);
    // Four weak lobs that fall just in front of the zombie, all in the air at once.
    for (int i = 0; i < 4; ++i) Launch(0.2f, 80.0f);
    EXPECT_EQ(SlimesInFlight(), 4);
    EXPECT_EQ(game->slimePool->activeGroup.size(), 4u);
    EXPECT_EQ(game->slimePool->createdCount(), 4);
    // Each lob lands at about x = -1.6, far short of the human at 3.5, so only the fall below the
    // ground can end it.
    for (int i = 0; i < 120 && SlimesInFlight() > 0; ++i) Frames(1);
    EXPECT_EQ(SlimesInFlight(), 0);
    EXPECT_TRUE(game->slimePool->activeGroup.empty());
    EXPECT_EQ(game->slimePool->deactiveGroup.size(), 4u);
    EXPECT_EQ(game->target, 0);
    // A fifth shot reuses one of them.
    Launch(0.2f, 80.0f);
    EXPECT_EQ(game->slimePool->createdCount(), 4);
}

}  // namespace
