// LatchPuzzle played headless on its first level (a zombie on one pin, a human below): how pins are taken,
// their fly-out, the zombie's fall, wait, chase and bite, the outcome's delay and the rules that end a stalled
// level.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/Query.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/render/Camera.h"
#include "gameplay/MovingObject.h"
#include "games/LatchPuzzle/Gunner.h"
#include "games/LatchPuzzle/Human.h"
#include "games/LatchPuzzle/LatchPuzzleGame.h"
#include "games/LatchPuzzle/Pin.h"
#include "games/LatchPuzzle/PinMotion.h"
#include "games/LatchPuzzle/Zombie.h"
#include "tests/support/UIFixture.h"

using namespace engine;
using LatchPuzzleGame::Game;
using LatchPuzzleGame::Gunner;
using LatchPuzzleGame::Human;
using LatchPuzzleGame::Pin;
using LatchPuzzleGame::STATE;
using LatchPuzzleGame::Zombie;

namespace {

// Until adds this much for each frame, so it has to equal the step that Frames takes when it is
// given no dt.
constexpr float kFrame = 1.0f / 60;

// The sign is what matters here: `direction` points into the slot, so a drag of -0.4 along {1, 0,
// 0} is a pull of +0.4, and the part of a drag across the axis drops out of the dot product.
TEST(LatchPuzzlePinMotion, ADragPullsOnlyTowardsThePinsStartEnd) {
    struct Case {
        const char* why;
        Vector3 drag, direction;
        float pull;
    } cases[] = {
        {"along the pull, towards the start end", {-0.4f, 0, 0}, {1, 0, 0}, 0.4f},
        {"into the slot", {0.4f, 0, 0}, {1, 0, 0}, -0.4f},
        {"across the bar counts for nothing", {0, 0.7f, 0}, {1, 0, 0}, 0},
        {"a slanted drag counts its part along the axis", {-0.3f, 0.5f, 0}, {1, 0, 0}, 0.3f},
        {"an upward pin pulled up", {0, 0.25f, 0}, {0, -1, 0}, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_NEAR(LatchPuzzleGame::SignedPull(c.drag, c.direction), c.pull, 1e-6f);
    }
}

TEST(LatchPuzzlePinMotion, TheFlyOutEasesOut) {
    const Vector3 from{0, 0, 0}, to{-10, 0, 0};
    struct Case {
        // Each x is -10 * t * (2 - t) with t = ticker / 0.5. At 0.125 s, t is 0.25 and the pin has
        // covered 0.25 * 1.75 = 0.4375 of the way, so nearly half the flight is done in its first
        // quarter.
        float ticker, x;
    } cases[] = {{0, 0}, {0.125f, -4.375f}, {0.25f, -7.5f}, {0.375f, -9.375f}, {0.5f, -10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ticker);
        EXPECT_NEAR(LatchPuzzleGame::FlyOutPosition(from, to, c.ticker, 0.5f).x, c.x, 1e-5f);
    }
}

// Plays the real first level. Tests with a table of cases call SetUp and TearDown themselves for
// each case, on top of the calls gtest makes around the test, so both have to bear being repeated.
// The pointers below are found anew by each SetUp and must not be kept across one.
class LatchPuzzle : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        ASSERT_NE(World::Get().scenes().LoadSceneNow("LatchPuzzle_1", LoadSceneMode::Additive), nullptr);
        game = FindObjectOfType<Game>();
        pin = FindObjectOfType<Pin>();
        zombie = FindObjectOfType<Zombie>();
        human = FindObjectOfType<Human>();
        ASSERT_TRUE(game && pin && zombie && human);
        game->BeginGame(false);
        Frames(2);  // the camera fits the window; the zombie settles on its pin
    }

    // The pin's bar on the screen (pixels, y up).
    Vector2 PinOnScreen(Vector3 offset = {0, 0, 0}) const {
        // Projected from where the pin is now, not from its slot, so a point taken before a pull
        // no longer fits afterwards. The offset is in world units.
        const Vector3 s = Camera::main()->WorldToScreenPoint(pin->transform().position() + offset);
        return {s.x, s.y};
    }
    // Takes two frames, one with the finger down and one after it lifts. Tests that count frames
    // after a tap have to reckon with the second one.
    void Tap(int finger, Vector2 at) {
        Down(finger, at);
        Frames(1);
        Up(finger, at);
        Frames(1);
    }
    // Frames until `done` holds (at most `limit` seconds); the seconds it took.
    float Until(const std::function<bool()>& done, float limit = 10) {
        // The condition is tested before the first frame, so one that already holds gives 0.
        // Running out of time is not an error here: the result is then about `limit`, and a caller
        // that cares has to check the state itself.
        float t = 0;
        while (!done() && t < limit) {
            Frames(1);
            t += kFrame;
        }
        return t;
    }

    Game* game = nullptr;
    Pin* pin = nullptr;
    Zombie* zombie = nullptr;
    Human* human = nullptr;
};

TEST_F(LatchPuzzle, PinsAreTakenByATapOrADragOfTheFirstFingerOnly) {
    struct Case {
        const char* why;
        // The lambdas read the fixture's members when they are called, so they touch the level
        // that SetUp has just loaded and not the one present when the table was built.
        std::function<void()> touch;
        bool pulled;
    };
    const Case cases[] = {
        {"a tap without a drag", [this] { Tap(0, PinOnScreen()); }, true},
        {"a drag towards the knob pulls before the finger lifts",
         [this] {
             const Vector2 at = PinOnScreen();
             Down(0, at);
             Frames(1);
             // Left is towards the start end, as this pin's direction is {1, 0, 0}. No Up follows,
             // so only the drag can have pulled it.
             Move(0, {at.x - 30, at.y});
             Frames(1);
         },
         true},
        {"a drag into the slot leaves it in, until the finger lifts",
         [this] {
             const Vector2 at = PinOnScreen();
             Down(0, at);
             Frames(1);
             Move(0, {at.x + 30, at.y});
             Frames(1);
             EXPECT_FALSE(pin->isDone);
             // The bar does not follow a finger that pushes it inwards, so the position is still
             // exactly the default one.
             EXPECT_EQ(pin->transform().position(), pin->defaultPos);
         },
         false},
        {"a second finger", [this] { Tap(1, PinOnScreen()); }, false},
        {"a tap beside the pin",
         [this] {
             Tap(0, PinOnScreen({0, 1.5f, 0}));
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        SetUp();
        c.touch();
        EXPECT_EQ(pin->isDone, c.pulled);
        // A pull moves the game on because this pin's doneAction sets the zombie loose, and
        // Zombie::TriggerAction turns a PLAYING game to ACTION.
        EXPECT_EQ(game->state, c.pulled ? Game::STATE::ACTION : Game::STATE::PLAYING);
        TearDown();
    }
}

TEST_F(LatchPuzzle, TheFlyOutTakesHalfASecondAndEndsTenUnitsOutAlongTheAxis) {
    Tap(0, PinOnScreen());
    ASSERT_TRUE(pin->isDone);
    const Vector3 end = pin->defaultPos - pin->direction * 10.0f;
    EXPECT_EQ(pin->direction, Vector3(1, 0, 0));  // its knob is on the left: it flies left
    // The pull came with the finger's lift, and that frame was the flight's first.
    Frames(28);
    // With the frame inside Tap, 29 of the flight's 30 frames are done. The ease-out then stands
    // at 1 - (1/30)^2 of ten units, about 0.011 short of the end, which is why the next check can
    // ask for more than 1e-3.
    EXPECT_TRUE(pin->isAutoRun);
    EXPECT_GT(glm::length(pin->transform().position() - end), 1e-3f);
    Frames(1);
    EXPECT_FALSE(pin->isAutoRun);
    EXPECT_FLOAT_EQ(pin->ticker, Pin::GOBACK_TIMER);
    EXPECT_NEAR(glm::length(pin->transform().position() - end), 0, 1e-4f);
    // Another half second shows that the pin rests at the end and does not drift on or return.
    Frames(30);
    EXPECT_NEAR(glm::length(pin->transform().position() - end), 0, 1e-4f);
}

TEST_F(LatchPuzzle, OnceTheZombieIsLoosePinsIgnoreTapsAndDrags) {
    // Called directly, so the game leaves PLAYING while the pin is still in its slot. The tap and
    // the leftward drag below would each pull it in a fresh level.
    zombie->TriggerAction();
    ASSERT_EQ(game->state, Game::STATE::ACTION);
    Tap(0, PinOnScreen());
    const Vector2 at = PinOnScreen();
    Down(0, at);
    Frames(1);
    Move(0, {at.x - 40, at.y});
    Frames(1);
    Up(0, {at.x - 40, at.y});
    Frames(1);
    EXPECT_FALSE(pin->isDone);
    EXPECT_EQ(pin->transform().position(), pin->defaultPos);
}

TEST_F(LatchPuzzle, TheZombieFallsLandsWaitsAQuarterSecondThenChases) {
    LogCapture log;
    Tap(0, PinOnScreen());
    // FLOATING has to be awaited first: the zombie is IDLE on its pin too, so waiting for IDLE
    // straight away would return at once without a fall.
    EXPECT_LT(Until([&] { return zombie->state == STATE::FLOATING; }), 0.5f);
    Until([&] { return zombie->state == STATE::IDLE; });
    ASSERT_EQ(zombie->state, STATE::IDLE);
    EXPECT_LT(zombie->transform().position().y, 0.1f);  // on the floor
    const float wait = Until([&] { return zombie->state == STATE::ACTION; });
    // The tolerance is a little over one frame, since summing 1/60 in floats may reach 0.25 on the
    // 15th frame or just miss it and need the 16th.
    EXPECT_NEAR(wait, Zombie::TIMER, kFrame * 1.01f);
    EXPECT_TRUE(log.Contains("haptic pulse ImpactLight"));  // the landing
    EXPECT_GT(zombie->chaseDirection.x, 0);
    EXPECT_NEAR(glm::length(zombie->chaseDirection), Zombie::CHASE_SPEED, 1e-4f);
}

TEST_F(LatchPuzzle, AZombieSetLooseWhereItStandsChasesAQuarterSecondLater) {
    // ticker is still 0 here, as it runs only once the zombie is set loose. That is what separates
    // this case from a patrol stop, which leaves it at TIMER.
    zombie->TriggerAction();  // released, still on its pin
    const float wait = Until([&] { return zombie->state == STATE::ACTION; });
    EXPECT_NEAR(wait, Zombie::TIMER, kFrame * 1.01f);
}

TEST_F(LatchPuzzle, AZombieThatPatrolledToAStopChasesOnlyAfterItFallsAndLands) {
    // A short walk along its pin: it stops at the end of the path.
    const Vector3 at = zombie->transform().position();
    Entity* path = Entity::Create("ZombiePath");
    path->transform().SetPosition(at);
    Entity* end = Entity::Create("End", path);
    end->transform().SetPosition(at + Vector3{0.3f, 0, 0});
    auto* mover = path->AddComponent<MovingObject>();
    mover->isWaitAtTheEnd = true;
    // Longer than all the waits of this test together, so the path never sends the zombie walking
    // again.
    mover->waitTime = 100;  // it stays at the end
    zombie->Path = mover;
    EXPECT_LT(Until([&] { return zombie->state == STATE::WALKING; }, 0.5f), 0.5f);
    Until([&] { return zombie->state == STATE::IDLE; }, 2);
    ASSERT_EQ(zombie->state, STATE::IDLE);
    EXPECT_FLOAT_EQ(zombie->ticker, Zombie::TIMER);
    zombie->TriggerAction();
    // A full second, four times TIMER, so a wait that was running would have ended well before the
    // check.
    Frames(60);
    EXPECT_EQ(zombie->state, STATE::IDLE);  // no chase from a patrol stop
    // Pulled by a direct call, because TriggerAction has already taken the game out of PLAYING and
    // the pin would ignore a tap.
    pin->PullOut();
    Until([&] { return zombie->state == STATE::FLOATING; });
    Until([&] { return zombie->state == STATE::IDLE; });
    // The zombie is still set loose from before; landing puts ticker back to 0, and that alone
    // starts the quarter second.
    EXPECT_NEAR(Until([&] { return zombie->state == STATE::ACTION; }), Zombie::TIMER, kFrame * 1.01f);
}

TEST_F(LatchPuzzle, TheBiteComesWithinThreeQuartersOfAUnitAndTheWinASecondAfterIt) {
    Tap(0, PinOnScreen());
    Until([&] { return zombie->state == STATE::ACTION; });
    // The distance the zombie's bite check saw in each frame is the one the frame before left.
    float seenBefore = -1, seen = zombie->DistanceToHuman();
    while (zombie->state == STATE::ACTION) {
        // Sampling before each frame leaves two values when the loop ends: `seen` is what the
        // biting frame measured, and `seenBefore` what the frame before it measured and passed
        // over. One frame of running closes at most 0.025 units, so together they pin the
        // threshold closely.
        seenBefore = seen;
        seen = zombie->DistanceToHuman();
        Frames(1);
    }
    ASSERT_EQ(zombie->state, STATE::WIN);
    EXPECT_GE(seenBefore, Zombie::BITE_DISTANCE);
    EXPECT_LT(seen, Zombie::BITE_DISTANCE);
    // The bite lands with the attack animation's hit; then the human turns and the win follows after 1 s.
    LogCapture log;
    // The zombie's WIN only means that its attack has begun. The game's WIN comes with the
    // animation's hit, hence this second wait.
    Until([&] { return game->state == Game::STATE::WIN; }, 2);
    EXPECT_TRUE(log.Contains("haptic pulse ImpactMedium"));
    ASSERT_EQ(game->state, Game::STATE::WIN);
    EXPECT_EQ(human->state, STATE::DEAD);
    // The win is decided but not yet reported; HasEnd turns true only after WAITING_TIMER.
    EXPECT_FALSE(game->HasEnd());
    EXPECT_NEAR(Until([&] { return game->HasEnd(); }, 2), Game::WAITING_TIMER, kFrame * 1.01f);
    EXPECT_TRUE(game->HasWon());
}

// Timers count game seconds, not frames: a window at another refresh rate plays the level as the solver does.
TEST_F(LatchPuzzle, TheLevelPlaysTheSameAtAnyFrameRate) {
    // The tap runs at the default step in every pass, and only the time after it is counted, in
    // game seconds. A level still open after 10 s fails on HasWon.
    auto play = [this](float dt) {
        SetUp();
        Tap(0, PinOnScreen());
        float t = 0;
        while (!game->HasEnd() && t < 10) {
            Frames(1, dt);
            t += dt;
        }
        EXPECT_TRUE(game->HasWon());
        TearDown();
        return t;
    };
    const float at60 = play(kFrame);
    for (float dt : {1.0f / 30, 1.0f / 144}) {
        SCOPED_TRACE(dt);
        // Each timer ends on a whole frame, so some difference is expected: the zombie's 0.25 s
        // takes 8 frames at 1/30 s, or about 0.267 s. The margin of 0.1 s is three such frames.
        EXPECT_NEAR(play(dt), at60, 0.1f);
    }
}

TEST_F(LatchPuzzle, AGunnersLateShotTurnsTheWinIntoALossASecondAfterTheShot) {
    struct Case {
        const char* why;
        bool afterTheBite;  // else between the attack's start and its bite
        float shotAfter;    // seconds after that moment
    };
    const Case cases[] = {
        {"half a second after the bite lands", true, 0.5f},
        {"as the attack starts", false, 0},
        {"a moment before the attack's bite lands: it does not", false, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        SetUp();
        Entity* post = Entity::Create("Gunner");
        post->transform().SetPosition({2.6f, 0, 0});
        auto* gunner = post->AddComponent<Gunner>();
        gunner->zombie = zombie;
        // The gunner is not part of the loaded scene, so it has to be handed to the game by hand.
        game->AddObject(gunner);
        Tap(0, PinOnScreen());
        // The two waits stop at different moments: the game turns to WIN when the bite lands, the
        // zombie already when its attack starts.
        if (c.afterTheBite)
            Until([&] { return game->state == Game::STATE::WIN; });
        else
            Until([&] { return zombie->state == STATE::WIN; });
        // Gives 30, 0 and 15 frames for the three cases.
        Frames(static_cast<int>(c.shotAfter * 60));
        gunner->TriggerAction();
        EXPECT_EQ(zombie->state, STATE::DEAD);
        EXPECT_EQ(game->state, Game::STATE::LOSE);
        // The delay counts from the shot. In the first case half a second of the win's delay has
        // already gone by, so a timer that merely ran on would report the end after about 0.5 s.
        EXPECT_NEAR(Until([&] { return game->HasEnd(); }, 3), Game::WAITING_TIMER, kFrame * 1.01f);
        EXPECT_TRUE(game->HasLost());
        // A shot before the hit saves the human: the animation may still raise its event, but
        // OnAttackHitEvent returns early for a dead zombie.
        EXPECT_EQ(human->state, c.afterTheBite ? STATE::DEAD : STATE::IDLE);
        TearDown();
    }
}

TEST_F(LatchPuzzle, AStalledLevelIsLost) {
    struct Case {
        const char* why;
        std::function<void()> stall;
        float byAbout;  // seconds from the pull to the reported loss
    };
    const Case cases[] = {
        {"the zombie runs out of the level after a human beyond it",
         [this] {
             human->transform().SetPosition({9, 0, 0});
         },
         5.4f},
        {"every pin is out and the zombie, never set loose, stands",
         [this] { pin->doneAction.calls.clear(); }, 5.0f},
        {"the zombie is loose but a wall stops it",
         [this] {
             Entity* wall = Entity::Create("Wall");
             wall->layer = 8;
             // Centred at a height of 1 and 2 units high, the box reaches down to the floor, so
             // the zombie cannot pass beneath it.
             wall->transform().SetPosition({0, 1, 0});
             wall->AddComponent<BoxCollider2D>()->size = {0.4f, 2};
         },
         5.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        SetUp();
        c.stall();
        Tap(0, PinOnScreen());
        // The 12 s limit lies well past the slowest case with its margin, 5.5 + 1 s, so a level
        // that never ends fails on HasLost instead of hanging the test.
        const float took = Until([&] { return game->HasEnd(); }, 12);
        EXPECT_TRUE(game->HasLost());
        // The expected times are rough, covering the fall, the run and the game's own delays, so a
        // whole second either way is accepted.
        EXPECT_NEAR(took, c.byAbout, 1.0f);
        TearDown();
    }
}

}  // namespace
