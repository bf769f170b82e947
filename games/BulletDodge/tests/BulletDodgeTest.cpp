// BulletDodge's level scenes played headless: the camera's flight, the walk, the steering, the hit test, the
// spit with one puke per soldier, and the win and the loss at the end of the death animations.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "audio/SoundSystem.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Backends.h"
#include "engine/core/Entity.h"
#include "engine/core/FileSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Prefabs.h"
#include "engine/core/Query.h"
#include "engine/core/World.h"
#include "engine/device/NullDeviceServices.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/ui/PointerEventData.h"
#include "games/BulletDodge/BulletDodgeGame.h"
#include "tests/support/UIFixture.h"

using namespace engine;
using BulletDodgeGame::Bullet;
using BulletDodgeGame::BULLET_TYPE;
using BulletDodgeGame::Game;
using BulletDodgeGame::Solider;
using BulletDodgeGame::Zombie;
using S = BulletDodgeGame::Zombie::STATE;

namespace {

// Frame counts become seconds through this, so it has to match the step that Frames advances by
// when a test gives no frame time. Most tolerances are written in it, because a timer can only be
// seen to run out on a frame.
constexpr float kStep = 1.0f / 60.0f;

// Opens one level at a time and gives the tests handles on its inner state. Tests set timers and
// the walked distance directly, which brings a moment about in one frame instead of playing up to
// it.
class BulletDodge : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        // The raw pointer is taken before the move, because the unique_ptr is empty afterwards and
        // the tests still have to read the recorded pulses.
        auto services = std::make_unique<NullDeviceServices>();
        device = services.get();
        DeviceServices::Use(std::move(services));
    }

    // Returns null, with the failure recorded, if the level has no game. The EXPECTs here do not
    // stop the test, so each caller has to assert on the result before using it.
    Game* Open(const std::string& level = "BulletDodge_1") {
        EXPECT_NE(World::Get().scenes().LoadSceneNow(level, LoadSceneMode::Additive), nullptr);
        Game* game = FindObjectOfType<Game>();
        EXPECT_NE(game, nullptr);
        if (!game) return nullptr;
        game->BeginGame(false);
        return game;
    }
    // Plays frames until the zombie walks (the camera has flown out and back).
    void UntilChasing(Game* game) {
        // The cap of 400 frames, about 6.7 s, turns a flight that never ends into a failed
        // assertion instead of a hang. An ASSERT in a helper leaves only the helper, so the
        // calling test still goes on after a failure.
        for (int i = 0; i < 400 && game->zombie->state != S::CHASING; ++i) Frames(1);
        ASSERT_EQ(game->zombie->state, S::CHASING);
    }
    // The zombie's walking and steering values as the game's code has them (a scene may change them).
    static void UseDefaults(Zombie& zombie) {
        // The defaults are read from a newly made component, so the tests follow the class when a
        // default changes. The extra zombie stays in the world until the next reset.
        const Zombie* fresh = Entity::Create("Defaults")->AddComponent<Zombie>();
        zombie.distance = fresh->distance;
        zombie.speed = fresh->speed;
        zombie.hitRange = fresh->hitRange;
        zombie.MoveSpeed = fresh->MoveSpeed;
        zombie.moveLimitRange = fresh->moveLimitRange;
    }
    // A million seconds between shots puts the next one beyond the length of a test. Bullets
    // already in flight are not touched.
    static void HoldFire(Game* game) {
        for (auto& s : game->soliders) s->shootTimer = 1e6f;
    }
    // Builds an event whose finger is at worldX on the game's own entity. Press and current place
    // are the same, so steering has to come from the difference between successive events: a press
    // at 0 and a drag at 10 make ten units of movement.
    static PointerEventData Pointer(Game* game, int id, float worldX) {
        PointerEventData data;
        data.pointerId = id;
        data.pointerPressRaycast.entity = &game->entity();
        data.pointerPressRaycast.worldPosition = {worldX, 0, 10};
        data.pointerCurrentRaycast = data.pointerPressRaycast;
        return data;
    }
    // This is the local position, which is 0 on the centre line, so the tests can read it directly
    // as the distance steered.
    static float BodyX(Game* game) { return game->zombie->BodyLocalPosition().x; }
    // The game's item list can hold more than bullets, and a bullet that is finished may still be
    // listed. Both are left out, so the size of the result is the number of bullets still in the
    // air.
    static std::vector<Bullet*> Flying(Game* game) {
        std::vector<Bullet*> out;
        for (auto* item : game->gameItems)
            if (auto* b = dynamic_cast<Bullet*>(item); b && !b->isFinish) out.push_back(b);
        return out;
    }

    // Borrowed: DeviceServices owns the object after SetUp has handed it over.
    NullDeviceServices* device = nullptr;
};

// Follows the camera through its three phases in order, checking both how long each lasts and
// where the camera stands between them. Play must stay off until the last phase is over.
TEST_F(BulletDodge, TheCameraFliesOutHoldsAndFliesBackBeforeTheWalk) {
    Game* game = Open();
    ASSERT_NE(game, nullptr);
    Zombie* zombie = game->zombie.Get();
    Entity* camera = zombie->mainCamera.Get();
    ASSERT_NE(camera, nullptr);
    const Vector3 home = camera->transform().position();
    // The camera flies the distance from the zombie to the soldiers, less the offset at which it
    // stops short of them.
    const float reach =
        glm::length(game->solidersParent->transform().position() - zombie->transform().position()) -
        Zombie::OFFSET_Z;
    Frames(15);  // a quarter second: t = 0.5 of the flight, eased out to 0.75 of the way
    // Halfway through its time a quadratic ease-out has covered 1 - 0.5 * 0.5 = 0.75 of the way,
    // where an even flight would have covered only half.
    EXPECT_NEAR(camera->transform().position().z - home.z, reach * 0.75f, 1e-3f);
    // Each phase lasts its time, to within a frame (timers add up frame times).
    auto phase = [&](S s) {
        // Must be called in the order of the states, since a state that is not the current one
        // gives 0 at once. A phase that never ends stops at 400 frames and then fails the
        // comparison of its length.
        int frames = 0;
        while (zombie->state == s && frames < 400) {
            EXPECT_FALSE(game->isPlaying);
            Frames(1);
            ++frames;
        }
        return frames * kStep;
    };
    // The 15 frames played before counting began belong to this phase and are taken off its
    // expected length. The extra hundredth of a frame leaves room for rounding.
    EXPECT_NEAR(phase(S::PREPARING), Zombie::CAMERA_TIMER - 15 * kStep, kStep * 1.01f);
    EXPECT_NEAR(camera->transform().position().z - home.z, reach, 1e-3f);
    EXPECT_NEAR(phase(S::WAIT_CAMERA), Zombie::WAITING_TIMER, kStep * 1.01f);
    EXPECT_NEAR(phase(S::CAMERA_BACK), Zombie::CAMERA_TIMER, kStep * 1.01f);
    EXPECT_EQ(zombie->state, S::CHASING);
    EXPECT_TRUE(game->isPlaying);
    EXPECT_NEAR(glm::length(camera->transform().position() - home), 0.0f, 1e-4f);
}

// The walk is counted in steps of 1/60 s of game time, so any frame rate gives the same walk.
TEST_F(BulletDodge, WithTheDefaultsTheWalkLasts27AndAHalfSecondsAtOneShotASecond) {
    for (float frame : {1.0f / 60, 1.0f / 144, 1.0f / 30}) {
        SCOPED_TRACE("frame time " + std::to_string(frame));
        // Each frame rate needs an untouched level, because the pass before has walked its zombie
        // to the end. The pointers from that pass are dead after the reset, so everything is
        // looked up again.
        World::Reset();
        UITest::SetUp();
        Game* game = Open();
        ASSERT_NE(game, nullptr);
        Zombie* zombie = game->zombie.Get();
        // The 27.5 s expected below belongs to the default speed and distance, while the scene may
        // carry its own. Hit range is then overridden, so this has to come first.
        UseDefaults(*zombie);
        zombie->hitRange = 0;  // nothing hits: the walk runs to its end
        for (auto& s : game->soliders) s->shootTimer = 1.0f;
        double t = 0, chasingAt = -1, attackingAt = -1;
        int shots = 0;
        std::vector<float> tickers(game->soliders.size(), 0);
        while (t < 40 && attackingAt < 0) {
            Frames(1, frame);
            t += frame;
            if (chasingAt < 0 && zombie->state == S::CHASING) chasingAt = t;
            // Either state marks the end of the walk, so the time is still caught if the spit is
            // already over when the frame is looked at.
            if (zombie->state == S::ATTACKING || zombie->state == S::PUKE_MOVING) attackingAt = t;
            for (size_t i = 0; i < tickers.size(); ++i) {
                // A ticker grows until its soldier fires and then drops, so a lower value than on
                // the last frame means one shot. This counts correctly only while a frame is
                // shorter than the one second between shots.
                if (game->soliders[i]->ticker < tickers[i]) ++shots;
                tickers[i] = game->soliders[i]->ticker;
            }
        }
        ASSERT_GT(chasingAt, 0);
        ASSERT_GT(attackingAt, 0);
        // Both moments are noticed only at the end of a frame, so each can be up to one frame out.
        EXPECT_NEAR(attackingAt - chasingAt, 27.5, 2 * frame + 1e-3);
        // In 27.5 s at one shot a second, 27 shots are complete and the next is half a second
        // away. That margin keeps the count the same at all three frame rates.
        EXPECT_EQ(shots, 27 * static_cast<int>(game->soliders.size()));
    }
}

// One bullet placed beside the body and whether it must kill. The cases in pairs sit 0.01 on
// either side of a radius, so a small change of that radius fails one of them.
struct HitCase {
    const char* name;
    BULLET_TYPE type;
    float sideways;  // from the body's centre, in the ground plane
    float height;    // ignored by the test
    bool hits;
};

// All cases share one game, so each has to leave it as it found it: a miss takes its bullet back,
// and a hit revives the zombie.
TEST_F(BulletDodge, ABulletHitsWithinHalfAUnitAndAFireBallWithinOne) {
    const HitCase cases[] = {
        {"a bullet just inside", BULLET_TYPE::BULLET, 0.49f, 1.0f, true},
        {"a bullet just outside", BULLET_TYPE::BULLET, 0.51f, 1.0f, false},
        {"a bullet high above the head still hits", BULLET_TYPE::BULLET, 0.3f, 8.0f, true},
        {"a fire ball inside its wide radius", BULLET_TYPE::FIRE_BALL, 0.99f, 1.0f, true},
        {"a fire ball just outside", BULLET_TYPE::FIRE_BALL, 1.01f, 1.0f, false},
    };
    Game* game = Open();
    ASSERT_NE(game, nullptr);
    UntilChasing(game);
    HoldFire(game);
    Zombie* zombie = game->zombie.Get();
    for (const HitCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Vector3 body = zombie->BodyPosition();
        // At rest just in front of the body: one update decides.
        game->SpawnBullet(body + Vector3{c.sideways, c.height, 0.05f}, {0, 0, -1}, 0.0f, c.type);
        // Exactly one bullet may be in the air here. One left over from the case before would fail
        // the count instead of being tested by mistake.
        std::vector<Bullet*> flying = Flying(game);
        ASSERT_EQ(flying.size(), 1u);
        Bullet* bullet = flying.front();
        // Only the bullet is updated, so the walk does not move the body away from the place the
        // bullet was set by. Even with the 0.05 in front counted, 0.49 sideways is 0.493 away and
        // 0.99 is 0.991, still inside the radius.
        bullet->UpdateGame(kStep);
        EXPECT_EQ(zombie->state == S::DEAD, c.hits);
        // A miss leaves the bullet in flight, where the next case would find it.
        if (!c.hits) game->UnspawnBullet(bullet);
        if (c.hits) {
            EXPECT_TRUE(bullet->isFinish);
            EXPECT_FALSE(bullet->entity().activeSelf());  // back in the pool
            zombie->SetState(S::CHASING);                 // the next case
            // The hit switched this off, and the next case needs play to be running.
            game->isPlaying = true;
        }
    }
}

// The bullet comes straight at the body and is of the kind with the wider radius, so it would
// surely hit if the zombie could still be hit.
TEST_F(BulletDodge, ABulletPassingWhileTheZombieSpitsCannotHitAndGoesTwoUnitsBehind) {
    Game* game = Open();
    ASSERT_NE(game, nullptr);
    UntilChasing(game);
    HoldFire(game);
    Zombie* zombie = game->zombie.Get();
    // A thousandth short of the end of the walk, so the next frame's step crosses it and the spit
    // begins by the normal route.
    zombie->display->transform().localPosition.z = zombie->distance - 0.001f;
    Frames(1);
    ASSERT_EQ(zombie->state, S::ATTACKING);
    const Vector3 body = zombie->BodyPosition();
    // At 20 units a second a step covers a third of a unit. From 3.1 in front, 15 steps lead to
    // 1.9 behind and the 16th passes 2. A start at exactly 3 would land on the limit itself and
    // leave the result to rounding.
    game->SpawnBullet(body + Vector3{0, 1, 3.1f}, {0, 0, -1}, 20.0f, BULLET_TYPE::FIRE_BALL);
    Bullet* bullet = Flying(game).front();
    float lastZ = bullet->transform().position().z;
    for (int i = 0; i < 60 && !bullet->isFinish; ++i) {
        // Taken before the update, so after the loop it holds the place from which the last step
        // was made. The bullet returns to the pool in that step, and its position then says
        // nothing about the flight.
        lastZ = bullet->transform().position().z;
        game->UpdateGame(kStep);
    }
    EXPECT_TRUE(bullet->isFinish);
    EXPECT_NE(zombie->state, S::DEAD);
    // The last place before the end must lie within one step of the two-unit line, on the near
    // side. With the numbers above it is -1.9, between -2 and about -1.67.
    EXPECT_LT(lastZ - body.z, -2.0f + 20.0f * kStep + 1e-3f);  // it flew until two units behind
    EXPECT_GT(lastZ - body.z, -2.0f);
    EXPECT_FALSE(bullet->entity().activeSelf());
}

// Excess movement beyond the limit must be forgotten, not stored up, or the player would drag back
// for a while with no effect.
TEST_F(BulletDodge, DraggingFarRightStopsAtTheLimitAndDraggingBackMovesAtOnce) {
    Game* game = Open();
    ASSERT_NE(game, nullptr);
    UntilChasing(game);
    HoldFire(game);
    // The places expected below hold for the default steering speed and limit, which the scene may
    // have changed.
    UseDefaults(*game->zombie);
    game->OnPointerDown(Pointer(game, 0, 0));
    game->OnDrag(Pointer(game, 0, 10));  // 10 units: 5 at half speed, more than the limit
    EXPECT_NEAR(BodyX(game), 4.75f, 1e-5f);
    game->OnDrag(Pointer(game, 0, 14));
    EXPECT_NEAR(BodyX(game), 4.75f, 1e-5f);
    game->OnDrag(Pointer(game, 0, 13));  // one unit back: half a unit at once, not after undoing the excess
    EXPECT_NEAR(BodyX(game), 4.25f, 1e-5f);
    // From 13 to -20 is 33 units, or 16.5 at half speed. That would carry the body from 4.25 to
    // -12.25, so it stops at the opposite limit.
    game->OnDrag(Pointer(game, 0, -20));
    EXPECT_NEAR(BodyX(game), -4.75f, 1e-5f);
}

struct FingerCase {
    const char* name;
    int pointerId;
    bool steers;
};

// Every case makes the same one-unit drag and differs only in the pointer's id.
TEST_F(BulletDodge, OnlyTheFirstFingerOrTheMouseSteers) {
    const FingerCase cases[] = {
        {"the mouse", -1, true},
        {"the first finger", 0, true},
        {"a second finger", 1, false},
    };
    for (const FingerCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new level puts the body back on the centre line. Without it, a finger that must not
        // steer would appear to, through the movement left by the case before.
        World::Reset();
        UITest::SetUp();
        Game* game = Open();
        ASSERT_NE(game, nullptr);
        UntilChasing(game);
        game->OnPointerDown(Pointer(game, c.pointerId, 1));
        game->OnDrag(Pointer(game, c.pointerId, 2));
        game->OnPointerUp(Pointer(game, c.pointerId, 2));
        EXPECT_EQ(BodyX(game) != 0, c.steers);
    }
}

// The jump from -2 to 1 spans the start of play and must not be applied, or the zombie would leap
// sideways as the camera returns. Only movement between two events during play counts.
TEST_F(BulletDodge, AFingerDownDuringTheCameraFlightSteersFromItsNextMove) {
    Game* game = Open();
    ASSERT_NE(game, nullptr);
    game->OnPointerDown(Pointer(game, 0, -3));  // pressed while the camera flies
    game->OnDrag(Pointer(game, 0, -2));
    EXPECT_EQ(BodyX(game), 0.0f);
    UntilChasing(game);
    game->OnDrag(Pointer(game, 0, 1));  // the first move once playing only takes its place
    EXPECT_EQ(BodyX(game), 0.0f);
    game->OnDrag(Pointer(game, 0, 2));
    EXPECT_NEAR(BodyX(game), game->zombie->MoveSpeed * 1.0f, 1e-5f);
}

// Through the window's pointer events and the scene's touch zone: a drag to the right steers right.
TEST_F(BulletDodge, ADragOnTheScreenSteersTheZombieTheSameWay) {
    Game* game = Open();
    ASSERT_NE(game, nullptr);
    UntilChasing(game);
    HoldFire(game);
    // Only directions are compared in this test, since how far a pixel moves the zombie depends on
    // the camera and the scene.
    Down(0, {270, 700});
    Frames(1);
    Move(0, {330, 700});
    Frames(1);
    const float right = BodyX(game);
    EXPECT_GT(right, 0.1f);
    Move(0, {250, 700});
    Frames(1);
    EXPECT_LT(BodyX(game), right);
    Up(0, {250, 700});
    Frames(1);
    EXPECT_FALSE(game->isTouchDown);
}

// Nobody steers and the soldiers keep the scene's own timing, so this also shows that the level's
// first shots are aimed well enough to hit a zombie standing still.
TEST_F(BulletDodge, AStillZombieIsShotAndTheLossComesAtTheEndOfItsDeath) {
    Game* game = Open();
    ASSERT_NE(game, nullptr);
    UntilChasing(game);
    int frames = 0;
    while (game->zombie->state != S::DEAD && frames++ < 600) Frames(1);
    ASSERT_EQ(game->zombie->state, S::DEAD);
    ASSERT_TRUE(game->zombie->deadFX);
    EXPECT_TRUE(game->zombie->deadFX->isPlaying());
    EXPECT_FALSE(game->isPlaying);
    // The others must stop as well, so that no more shots are fired at a dead zombie.
    for (auto& s : game->soliders) EXPECT_FALSE(s->_start);
    EXPECT_FALSE(game->HasEnd());  // the zombie is still falling
    // Drags after the hit change nothing.
    game->OnPointerDown(Pointer(game, 0, 0));
    game->OnDrag(Pointer(game, 0, 3));
    EXPECT_EQ(BodyX(game), 0.0f);
    // The result may take up to two seconds, which covers the death animation.
    for (int i = 0; i < 120 && !game->HasEnd(); ++i) Frames(1);
    EXPECT_TRUE(game->HasLost());
}

TEST_F(BulletDodge, ThreeSoldiersGetThreePukesAtOnceEachLandingAtItsSoldier) {
    Game* game = Open("BulletDodge_5");
    ASSERT_NE(game, nullptr);
    ASSERT_EQ(game->soliders.size(), 3u);
    UntilChasing(game);
    HoldFire(game);
    Zombie* zombie = game->zombie.Get();
    // On the centre line the error of flying to a wrong sideways place could go unnoticed.
    zombie->Move(1.5f);  // off the centre line, so each puke flies its own way
    zombie->display->transform().localPosition.z = zombie->distance - 0.001f;
    // The spit animation runs between reaching the end and the launch, so the launch is waited for
    // instead of expected on the next frame.
    for (int i = 0; i < 120 && zombie->state != S::PUKE_MOVING; ++i) Frames(1);
    ASSERT_EQ(zombie->state, S::PUKE_MOVING);
    ASSERT_EQ(zombie->pukes.size(), 3u);
    // The spit has decided the level: a drag now changes nothing.
    const float spatAt = BodyX(game);
    game->OnPointerDown(Pointer(game, 0, 0));
    game->OnDrag(Pointer(game, 0, -4));
    EXPECT_EQ(BodyX(game), spatAt);
    // Launch point, body and soldiers are noted while the pukes are still flying, because the
    // expected landing places are worked out from them after the flight.
    const Vector3 launch = zombie->startPos;
    const Vector3 body = zombie->BodyPosition();
    const std::vector<Vector3> soldiers = game->GetSolidersPosition();
    std::vector<Vector3> last(3);
    int flying = 0;
    while (zombie->state == S::PUKE_MOVING && flying++ < 60) {
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_TRUE(zombie->pukes[i]->activeSelf()) << "puke " << i;
            // Read before the frame is played, so when the state changes this holds each puke's
            // place one frame before it landed. Afterwards the pukes are switched off.
            last[i] = zombie->pukes[i]->transform().position();
        }
        Frames(1);
    }
    EXPECT_EQ(zombie->state, S::WIN);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE("puke " + std::to_string(i));
        // On the frame before landing it is one step short of its soldier's place seen from the launch point.
        const Vector3 landing = launch + (soldiers[i] - body);
        // The flight is straight and even in time, so with one frame to go the share of the way
        // still missing is kStep / PUKE_TIMER.
        const Vector3 stepShort = launch + (landing - launch) * (1.0f - kStep / Zombie::PUKE_TIMER);
        EXPECT_LT(glm::length(last[i] - stepShort), 1e-3f);
        EXPECT_FALSE(zombie->pukes[i]->activeSelf());
    }
    EXPECT_FALSE(game->HasEnd());  // the soldiers are falling
    for (int i = 0; i < 120 && !game->HasEnd(); ++i) Frames(1);
    EXPECT_TRUE(game->HasWon());
}

TEST_F(BulletDodge, EachMomentHasItsHapticPulseAndEffect) {
    Game* game = Open();
    ASSERT_NE(game, nullptr);
    UntilChasing(game);
    Zombie* zombie = game->zombie.Get();
    Solider* soldier = game->soliders.front().Get();
    // Half a step short of firing, so the very next frame brings the shot whatever the soldier's
    // own timer is.
    soldier->ticker = soldier->shootTimer - kStep / 2;
    // Earlier pulses are dropped, so the comparison below covers this one frame and would also
    // fail on a second pulse in it.
    device->haptics.clear();
    Frames(1);
    EXPECT_EQ(device->haptics, std::vector<HapticPulse>{HapticPulse::ImpactMedium});  // the shot
    ASSERT_TRUE(soldier->gunShotFX);
    EXPECT_TRUE(soldier->gunShotFX->isPlaying());
    // The bullet just fired is still on its way, but it cannot hit once the zombie has begun to
    // spit, so the win below is not at risk from it.
    zombie->display->transform().localPosition.z = zombie->distance - 0.001f;
    device->haptics.clear();
    ASSERT_TRUE(soldier->deadFX);
    for (int i = 0; i < 200 && zombie->state != S::WIN; ++i) Frames(1);
    EXPECT_TRUE(soldier->deadFX->isPlaying());  // the puke has landed
    for (int i = 0; i < 200 && !game->HasEnd(); ++i) Frames(1);
    ASSERT_TRUE(game->HasWon());
    // The pukes leave, then the soldier falls.
    EXPECT_EQ(device->haptics,
              (std::vector<HapticPulse>{HapticPulse::ImpactLight, HapticPulse::ImpactMedium}));
}

TEST_F(BulletDodge, ALevelWithoutItsPartsSaysWhatIsMissingAndDoesNotCrash) {
    // Set up before the component exists, so that complaints made while it awakes are caught as
    // well as those from the start of the game.
    LogCapture log;
    Game* game = Entity::Create("Game")->AddComponent<Game>();
    game->BeginGame(false);
    Frames(10);
    EXPECT_TRUE(log.Contains("no zombie (Game.zombie)"));
    EXPECT_TRUE(log.Contains("no soldiers (Game.solidersParent)"));
    EXPECT_TRUE(log.Contains("no bullet template (Game.bulletTemplate)"));
    // With no zombie and no soldiers there is nothing to win or lose, and the game must not report
    // an end.
    EXPECT_FALSE(game->HasEnd());
}

// The game's sound system, started, and which of its clips sound now.
class BulletDodgeSound : public BulletDodge {
protected:
    void SetUp() override {
        BulletDodge::SetUp();
        Backends::headless = true;
        Entity* templ = Prefabs::Load("Audio/Prefabs/SoundSystem");
        ASSERT_NE(templ, nullptr);
        sound = Entity::Instantiate(*templ)->GetComponent<SoundSystem>();
        // The sound system gets one frame to start before its sources and clips are used.
        Frames(1);
        ASSERT_TRUE(sound);
    }
    // Stopping everything just before a frame means that whatever sounds after it was started in
    // that frame. Without this, a long clip from an earlier moment could pass for the one being
    // tested.
    void Hush() {
        for (auto& source : sound->sfxPool)
            if (source) source->Stop();
    }
    // Whether a clip of the group [from, to] sounds now.
    bool Sounds(SoundIDs from, SoundIDs to) {
        for (auto& source : sound->sfxPool) {
            if (!source || !source->isPlaying()) continue;
            // A group is played by random choice, so any clip in its range of ids counts. Ids are
            // indices into the clip table, and the null check keeps an empty slot there from
            // matching a source without a clip.
            for (int id = static_cast<int>(from); id <= static_cast<int>(to); ++id)
                if (source->clip && source->clip == sound->clips[static_cast<size_t>(id)]) return true;
        }
        return false;
    }
    Ref<SoundSystem> sound;
};

// Each loop silences the sources before every frame, so when it stops only the frame that changed
// the state can be heard. The walk is awaited here by hand because UntilChasing does not do that.
TEST_F(BulletDodgeSound, EachMomentPlaysItsGroup) {
    Game* game = Open();
    ASSERT_NE(game, nullptr);
    Zombie* zombie = game->zombie.Get();
    for (int i = 0; i < 400 && zombie->state != S::CHASING; ++i) {
        Hush();
        Frames(1);
    }
    EXPECT_TRUE(Sounds(SoundIDs::SFX_NEUTRAL_1, SoundIDs::SFX_NEUTRAL_3)) << "the walk begins";
    Solider* soldier = game->soliders.front().Get();
    soldier->ticker = soldier->shootTimer - kStep / 2;
    Hush();
    Frames(1);
    EXPECT_TRUE(Sounds(SoundIDs::SFX_GUNSHOT_1, SoundIDs::SFX_GUNSHOT_2)) << "a shot";
    // From here on a gunshot would only add noise and further bullets.
    HoldFire(game);
    zombie->display->transform().localPosition.z = zombie->distance - 0.001f;
    Hush();
    Frames(1);
    EXPECT_TRUE(Sounds(SoundIDs::SFX_PUKE_1, SoundIDs::SFX_PUKE_2)) << "the spit";
    for (int i = 0; i < 120 && zombie->state != S::PUKE_MOVING; ++i) {
        Hush();
        Frames(1);
    }
    EXPECT_TRUE(Sounds(SoundIDs::SFX_IMPACT_SQUISHY_1, SoundIDs::SFX_IMPACT_SQUISHY_3)) << "the pukes leave";
    for (int i = 0; i < 120 && zombie->state != S::WIN; ++i) {
        Hush();
        Frames(1);
    }
    EXPECT_TRUE(Sounds(SoundIDs::SFX_IMPACT_SQUISHY_1, SoundIDs::SFX_IMPACT_SQUISHY_3)) << "a puke lands";
    EXPECT_TRUE(Sounds(SoundIDs::SFX_HUMAN_PAIN_1, SoundIDs::SFX_HUMAN_PAIN_3)) << "the soldier cries out";
}

// Both groups must be heard after the same frame, the one in which the zombie died. The hiss is a
// group of one clip.
TEST_F(BulletDodgeSound, AHitSoundsHardAndHisses) {
    Game* game = Open();
    ASSERT_NE(game, nullptr);
    UntilChasing(game);
    for (int i = 0; i < 600 && game->zombie->state != S::DEAD; ++i) {
        Hush();
        Frames(1);
    }
    ASSERT_EQ(game->zombie->state, S::DEAD);
    EXPECT_TRUE(Sounds(SoundIDs::SFX_IMPACT_HARD_1, SoundIDs::SFX_IMPACT_HARD_3));
    EXPECT_TRUE(Sounds(SoundIDs::SFX_HISS, SoundIDs::SFX_HISS));
}

// One fault put into an otherwise good scene, with the text that must appear in the log for it.
struct BadDataCase {
    const char* name;
    const char* entity;  // the scene's root entity changed
    const char* change;  // JSON merged into its first component
    const char* place;   // what the load error names
};

// A level that a typo broke says where, and the game still begins safely.
TEST_F(BulletDodge, BadLevelDataIsALoadErrorNamingItsPlace) {
    const BadDataCase cases[] = {
        {"an unknown bullet type", "Soldiers", R"({"bulletType": "LASER"})",
         "Soldier1/BulletDodgeGame.Solider.bulletType"},
        {"a timer that is not a number", "Soldiers", R"({"shootTimer": "fast"})",
         "Soldier1/BulletDodgeGame.Solider.shootTimer"},
        {"a bullet template that does not exist", "Game",
         R"({"bulletTemplate": {"prefab": "Prefabs/BulletDodge/NoSuchBullet"}})",
         "Prefabs/BulletDodge/NoSuchBullet"},
        {"a zombie reference to nothing", "Game", R"({"zombie": {"ref": 999}})", "999"},
    };
    // The scene is read once and changed only in memory, so the file itself stays as it is.
    const auto text = FileSystem::ReadText(std::string(ZP_SOURCE_DIR) + "/assets/Scenes/BulletDodge_1.json");
    ASSERT_TRUE(text);
    for (const BadDataCase& c : cases) {
        SCOPED_TRACE(c.name);
        World::Reset();
        UITest::SetUp();
        // Parsed again for each case, so the faults do not add up.
        auto scene = nlohmann::json::parse(*text);
        for (auto& e : scene["entities"]) {
            if (e["name"] != c.entity) continue;
            // The change goes to the first child where the entity has children, as for the
            // soldiers' parent, and otherwise to the entity itself.
            nlohmann::json& target = e.contains("children") ? e["children"][0] : e;
            // A merge patch replaces only the keys it names, so the component keeps its other
            // values and just one thing is wrong.
            if (target.contains("components") && !target["components"].empty())
                target["components"][0].merge_patch(nlohmann::json::parse(c.change));
        }
        LogCapture log;
        World::Get().scenes().LoadSceneFromText("BulletDodge_1", scene.dump(), LoadSceneMode::Additive);
        EXPECT_TRUE(log.Contains(c.place));
        // A broken level may come without a game at all, which is accepted. If there is one, it
        // must run for half a second without reporting a win.
        if (Game* game = FindObjectOfType<Game>()) {
            game->BeginGame(false);
            Frames(30);
            EXPECT_FALSE(game->HasWon());
        }
    }
}

}  // namespace
