// The game on small scenes built from its own templates: targets and the win, the joystick, the bite and its
// chain, panic, soldiers and the loss, and steps counted per 1/60 s of game time.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/Query.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/device/NullDeviceServices.h"
#include "engine/ui/PointerEventData.h"
#include "gameplay/TurningObject.h"
#include "games/OutbreakBoard/Characters.h"
#include "tests/support/EngineFixture.h"

using namespace engine;
using nlohmann::json;
using namespace OutbreakBoardGame;

namespace {

// Humans stand one unit apart in rows of width + 1, centred on the spawn point: width 2 at x = 6
// gives x = 5, 6 and 7. The count decides how many there are, even where they need more rows than
// the height covers.
struct FlockLayout {
    int count;
    float width, height;
    Vector3 spawn;
};

// The defaults let a test name only a place and a heading. A zombie within 3 units and inside the
// 90 degree view is then seen.
struct SoldierLayout {
    Vector3 at;
    float facing;  // degrees about the vertical, 0 along +z
    float range = 3, angle = 90;
    std::vector<TurningInfo> turns = {};  // run back and forth; none: he stands still
};

// By default an open floor of 9 x 9 tiles, with the zombie on column 4 of row 7. Tests change just
// the parts they depend on.
struct LevelLayout {
    BoardInfo board{9, 9, std::vector<int>(81, 1)};
    Vector3 zombie{4, 0, -7};
    std::vector<FlockLayout> flocks;
    std::vector<SoldierLayout> soldiers;
};

json Vec(Vector3 v) {
    return json::array({v.x, v.y, v.z});
}

// A level of the game's own templates; the joystick and the camera sit at the origin unturned, so a drag's
// world offset is the joystick's offset.
std::string LevelJson(const LevelLayout& s) {
    // Entities refer to each other by id, so the ids must stay distinct: 1 to 8 for the game,
    // camera and joystick, 20 for the board, 30 for the zombie, 40 + i for flocks, 60 + i for
    // their spawn points and 100 + k for soldiers' turns. A 21st flock would get id 60, already
    // taken by the first spawn point.
    json entities = json::array();
    entities.push_back(
        {{"name", "Camera"}, {"components", {{{"type", "OutbreakBoardGame.CameraFollower"}, {"id", 3}}}}});
    entities.push_back({{"name", "Joystick"},
                        {"components",
                         {{{"type", "Gameplay.DragController"},
                           {"id", 5},
                           {"firstPoint", {{"ref", 6}}},
                           {"secondPoint", {{"ref", 7}}},
                           {"lineRenderer", {{"ref", 8}}}},
                          {{"type", "LineRenderer"}, {"id", 8}}}},
                        {"children", {{{"name", "Press"}, {"id", 6}}, {{"name", "Finger"}, {"id", 7}}}}});
    // The cells are written as given, even when their number does not match the rows and columns;
    // the load error test relies on that.
    entities.push_back(
        {{"name", "Board"},
         {"components",
          {{{"type", "OutbreakBoardGame.GameBoard"},
            {"id", 20},
            {"boardInfo", {{"row", s.board.row}, {"col", s.board.col}, {"cells", s.board.cells}}}}}}});
    // Filled in layout order, so that game->flocks[i] is layout.flocks[i] and Humans(i) returns
    // the flock a test means.
    json flockRefs = json::array();
    for (size_t i = 0; i < s.flocks.size(); ++i) {
        const FlockLayout& f = s.flocks[i];
        const int id = 40 + static_cast<int>(i);
        flockRefs.push_back({{"ref", id}});
        entities.push_back(
            {{"name", "Flock_" + std::to_string(i + 1)},
             {"components",
              {{{"type", "OutbreakBoardGame.FlockOfCharacters"},
                {"id", id},
                {"maxHuman", f.count},
                {"spawnWidth", f.width},
                {"spawnHeight", f.height},
                {"spawnPoint", {{"ref", id + 20}}},
                {"humanTemplates", {{"prefab", "Prefabs/OutbreakBoard/Human"}}}}}},
             {"children", {{{"name", "Spawn"}, {"id", id + 20}, {"position", Vec(f.spawn)}}}}});
    }
    entities.push_back({{"name", "Game"},
                        {"components",
                         {{{"type", "OutbreakBoardGame.Game"},
                           {"id", 1},
                           {"zombie", {{"ref", 30}}},
                           {"flocks", flockRefs},
                           {"gameBoard", {{"ref", 20}}},
                           {"controller", {{"ref", 5}}}}}}});
    // The override sets fields on the template's own Zombie component. Speed 0.1 is the step per
    // 1/60 s for each unit of drag, which the expected distances in the tests below are worked out
    // from.
    entities.push_back({{"prefab", "Prefabs/OutbreakBoard/Zombie"},
                        {"name", "Zombie"},
                        {"position", Vec(s.zombie)},
                        {"components",
                         {{{"type", "OutbreakBoardGame.Zombie"},
                           {"id", 30},
                           {"override", true},
                           {"Speed", 0.1},
                           {"follower", {{"ref", 3}}}}}}});
    // The sight sits on a child of the template, so its range and angle are set through the
    // child's path, while the heading turns the whole soldier.
    for (size_t k = 0; k < s.soldiers.size(); ++k) {
        const SoldierLayout& so = s.soldiers[k];
        json soldier = {{"prefab", "Prefabs/OutbreakBoard/Soldier"},
                        {"name", "Soldier_" + std::to_string(k + 1)},
                        {"position", Vec(so.at)},
                        {"rotation", {0, so.facing, 0}},
                        {"overrides",
                         {{{"path", "Display/Sight"},
                           {"components",
                            {{{"type", "Gameplay.FieldOfView"},
                              {"override", true},
                              {"range", so.range},
                              {"angle", so.angle}}}}}}}};
        // A soldier without turns gets no TurningObject at all. One with turns needs both parts:
        // the component that turns and the reference to it in his Solider component.
        if (!so.turns.empty()) {
            json infos = json::array();
            for (const TurningInfo& t : so.turns)
                infos.push_back({{"angle", t.angle}, {"waitTime", t.waitTime}, {"rotateTime", t.rotateTime}});
            const int id = 100 + static_cast<int>(k);
            soldier["components"] = {
                {{"type", "Gameplay.TurningObject"}, {"id", id}, {"isPingPong", true}, {"infos", infos}},
                {{"type", "OutbreakBoardGame.Solider"}, {"override", true}, {"turningObj", {{"ref", id}}}}};
        }
        entities.push_back(soldier);
    }
    return json{{"entities", entities}}.dump();
}

// Loads a layout into a fresh engine and plays it by calling the game's pointer handlers and
// stepping frames. The usual order is Load, then Press, then DragTo, then Frames. A test that
// loads several levels calls World::Reset before each one and fetches its humans again, since the
// old pointers belong to the world that was dropped.
class OutbreakBoard : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        auto null = std::make_unique<NullDeviceServices>();
        // Taken before the move, which leaves the unique_ptr empty; the tests read the recorded
        // haptics through this pointer.
        device = null.get();
        DeviceServices::Use(std::move(null));
    }
    // Steps one frame after loading the scene, then begins the game and remembers its zombie. The
    // result is null when no Game was found, so callers wrap the call in ASSERT_TRUE to stop
    // before they use the members.
    Game* Load(const LevelLayout& layout) {
        World::Get().scenes().LoadSceneFromText("OutbreakBoardTest", LevelJson(layout));
        Frames(1);
        game = FindObjectOfType<Game>();
        // An ASSERT cannot stand here: it returns without a value, and this function returns a
        // pointer. The null check below does its work.
        EXPECT_NE(game, nullptr);
        if (!game) return nullptr;
        game->BeginGame(false);
        zombie = game->zombie.Get();
        return game;
    }
    // A copy in spawn order. Bitten humans leave the flock's list, so tests keep this copy to go
    // on addressing the same human by the same index.
    std::vector<HumanAI*> Humans(size_t flock = 0) {
        std::vector<HumanAI*> out;
        for (auto& h : game->flocks[flock]->humanList) out.push_back(h.Get());
        return out;
    }
    // Press and current point are the same and no entity is hit, which is enough for pressing and
    // lifting. Id -1 is the pointer that steers; the tests use 1 for another finger.
    static PointerEventData Pointer(Vector3 world, int id = -1) {
        PointerEventData d;
        d.pointerId = id;
        d.pointerPressRaycast.worldPosition = world;
        d.pointerCurrentRaycast.worldPosition = world;
        return d;
    }
    // A drag's current point must have hit something, as the touch zone does.
    PointerEventData DragTo(Vector3 world, int id = -1) {
        PointerEventData d = Pointer(world, id);
        d.pointerCurrentRaycast.entity = &game->entity();
        return d;
    }
    // With the press at the origin, the point later given to DragTo is the drag's offset itself.
    void Press(Vector3 at = {0, 0, 0}) { game->OnPointerDown(Pointer(at)); }

    // Plain pointers that own nothing. The game and zombie are set by Load and live as long as its
    // world.
    Game* game = nullptr;
    Zombie* zombie = nullptr;
    NullDeviceServices* device = nullptr;
};

// Calls the placing function directly, without a scene. A row starts half the width left of the
// centre and half the height behind it, and the next row is one unit nearer.
TEST(OutbreakBoardSpawn, HumansStandOnAGridFromTheBackLeftCorner) {
    struct Case {
        const char* why;
        Vector3 center;
        int count;
        float width, height;
        std::vector<Vector3> places;
    };
    // Width 3 gives x = -1.5, -0.5, 0.5 and 1.5, so the fifth human opens a second row. In the
    // second case the height is 0, yet the fourth human still gets a row of his own at z = -4.
    const Case cases[] = {
        {"5 in 3 x 3: four in the back row, the fifth in the next",
         {0, 0, 0},
         5,
         3,
         3,
         {{-1.5f, 0, 1.5f}, {-0.5f, 0, 1.5f}, {0.5f, 0, 1.5f}, {1.5f, 0, 1.5f}, {-1.5f, 0, 0.5f}}},
        {"width 2 from a spawn point off the origin",
         {2, 0, -3},
         4,
         2,
         0,
         {{1, 0, -3}, {2, 0, -3}, {3, 0, -3}, {1, 0, -4}}},
        {"none", {0, 0, 0}, 0, 3, 3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto got = FlockOfCharacters::SpawnPositions(c.center, c.count, c.width, c.height);
        ASSERT_EQ(got.size(), c.places.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_FLOAT_EQ(got[i].x, c.places[i].x) << i;
            EXPECT_FLOAT_EQ(got[i].z, c.places[i].z) << i;
        }
    }
}

// The win needs the bites of both flocks together, 5 + 3 = 8, and the end may not show before the
// eighth.
TEST_F(OutbreakBoard, FlocksSpawnOnTheirGridAndTheLastOfEveryFlocksBitesWins) {
    LevelLayout layout;
    layout.flocks = {{5, 3, 3, {2.5f, 0, -2.5f}}, {3, 2, 0, {6, 0, -2}}};
    ASSERT_TRUE(Load(layout));
    EXPECT_EQ(game->maxTarget, 8);
    auto first = Humans(0), second = Humans(1);
    ASSERT_EQ(first.size(), 5u);
    ASSERT_EQ(second.size(), 3u);
    // The grid starts at (2.5 - 1.5, -2.5 + 1.5) = (1, -1); after four in that row the fifth
    // stands at (1, -2).
    EXPECT_EQ(first[4]->transform().position(), (Vector3{1, 0, -2}));
    // Collected before the bites, because each flock's list is emptied by them.
    std::vector<HumanAI*> all = first;
    all.insert(all.end(), second.begin(), second.end());
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_FALSE(game->HasEnd()) << "before bite " << i + 1;
        all[i]->SetState(HumanAI::STATE::WAIT_INFECTED);
        all[i]->SetState(HumanAI::STATE::WAIT_INFECTED);  // a bite is counted once
    }
    EXPECT_EQ(game->target, 8);
    EXPECT_TRUE(game->HasWon());
    EXPECT_TRUE(game->flocks[0]->humanList.empty());
}

TEST_F(OutbreakBoard, ADragSteersTheZombieAtMostTwoUnitsAndHoldingStillKeepsItWalking) {
    LevelLayout layout;
    layout.zombie = {4, 0, -4};
    ASSERT_TRUE(Load(layout));
    struct Case {
        Vector3 finger;
        Vector3 step;  // per 1/60 s, with Speed 0.1
    };
    // The step is the drag, cut to a length of 2, times Speed 0.1: five units to the right count
    // as 2 and give 0.2, while (0.5, 1) is short enough to stay whole and gives 0.05 and 0.1.
    const Case cases[] = {
        {{5, 0, 0}, {0.2f, 0, 0}},  // five units away moves as two
        {{2, 0, 0}, {0.2f, 0, 0}},
        {{0.5f, 1, 0}, {0.05f, 0, 0.1f}},  // the joystick's y is the board's z
        {{0, -4, 0}, {0, 0, -0.2f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.finger.x << "," << c.finger.y);
        Press();
        game->OnPointerDrag(DragTo(c.finger));
        EXPECT_NEAR(zombie->direction.x, c.step.x, 1e-5f);
        EXPECT_NEAR(zombie->direction.z, c.step.z, 1e-5f);
        EXPECT_EQ(zombie->state, Zombie::STATE::WALKING);
        const Vector3 before = zombie->transform().localPosition;
        // The direction from the last drag stays in force, so five frames must cover five steps, 1
        // unit in the first case.
        Frames(5);  // no more pointer events
        const Vector3 walked = zombie->transform().localPosition - before;
        EXPECT_NEAR(walked.x, 5 * c.step.x, 1e-4f);
        EXPECT_NEAR(walked.z, 5 * c.step.z, 1e-4f);
        game->OnPointerUp(Pointer(c.finger));
        EXPECT_EQ(zombie->state, Zombie::STATE::IDLE);
        zombie->transform().localPosition = {4, 0, -4};
    }
}

TEST_F(OutbreakBoard, ASecondFingerIsIgnored) {
    LevelLayout layout;
    ASSERT_TRUE(Load(layout));
    // Even with no other finger down, pointer 1 does not start a drag.
    game->OnPointerDown(Pointer({0, 0, 0}, 1));
    EXPECT_FALSE(game->isTouchDown);
    Press();
    game->OnPointerDrag(DragTo({1, 0, 0}));
    // The second finger's move would turn the zombie up the board and its lift would stop him.
    // Afterwards the touch must still be down and the step still 0.1 to the right, as the first
    // finger left it.
    game->OnPointerDrag(DragTo({0, 2, 0}, 1));
    game->OnPointerUp(Pointer({0, 2, 0}, 1));
    EXPECT_TRUE(game->isTouchDown);
    EXPECT_NEAR(zombie->direction.x, 0.1f, 1e-5f);
    EXPECT_EQ(zombie->direction.z, 0);
}

// A window steps at its own rate: what a level is timed by (the zombie's walk, a soldier's turns and pauses,
// a bitten human's turning) keeps to game time whatever the frame time.
TEST_F(OutbreakBoard, StepsAreTakenPerSixtiethOfASecondWhateverTheFrameRate) {
    // What one run shows at fixed moments of game time, so that runs at different frame rates can
    // be compared field by field.
    struct Sample {
        float walked;       // the zombie's x after 0.5 s of walking right
        float facing;       // a turning soldier's heading at 1.9 s, mid-way through turning back
        bool stillTurning;  // the bitten human, 2.95 s after the bite landed
        bool hunting;       // and at 3.05 s
    };
    // Plays the same level at the given frame rate. The bite, the walk and the soldier's turn all
    // start together, and the readings follow in order of time.
    auto sample = [&](float rate) {
        // The lambda runs once per rate within one test, so each run has to drop the level of the
        // run before.
        World::Reset();
        LevelLayout layout;
        layout.zombie = {0, 0, -4};
        layout.flocks = {{3, 2, 0, {4, 0, -1}}};
        // Far from the zombie's row, so he never fires: a quarter turn in 0.6 s, a second's pause, and back.
        layout.soldiers = {{{8, 0, -8}, 0, 1, 10, {{90, 1.0f, 0.6f}}}};
        // Returned as zeros when the level does not load; the checks on the 60 Hz run then fail
        // instead of reading null pointers.
        Sample out{};
        if (!Load(layout)) return out;
        auto humans = Humans();
        // The two states a bitten human passes through, set by hand so that his turning starts at
        // a known moment without the zombie near him.
        humans[0]->SetState(HumanAI::STATE::WAIT_INFECTED);
        humans[0]->SetState(HumanAI::STATE::INFECTED);
        Press();
        game->OnPointerDrag(DragTo({1, 0, 0}));
        const float dt = 1.0f / rate;
        const double start = Time::time;
        // Runs frames up to a moment counted from the start, not from the previous call, so errors
        // do not add up. The half frame of slack keeps rounding from adding a frame: at 60 Hz, 0.5
        // s is 30 frames, and a sum just under 0.5 would otherwise ask for a 31st.
        auto until = [&](double seconds) {
            while (Time::time - start < seconds - dt / 2) Frames(1, dt);
        };
        until(0.5);
        out.walked = zombie->transform().localPosition.x;
        game->OnPointerUp(Pointer({1, 0, 0}));
        until(1.9);
        // The quarter turn ends at 0.6 s, the pause at 1.6 s and the way back at 2.2 s, so at 1.9
        // s he is halfway and faces 45 degrees. Taking atan2 of x over z measures from +z, like
        // the layout's facing.
        const Vector3 ahead = FindObjectOfType<Solider>()->display->transform().TransformDirection({0, 0, 1});
        out.facing = glm::degrees(std::atan2(ahead.x, ahead.z));
        // The human turns for about 3 s. Readings 0.05 s to either side leave room for the longest
        // frame used here, 1/30 s.
        until(2.95);
        out.stillTurning = humans[0]->state == HumanAI::STATE::INFECTED;
        until(3.05);
        out.hunting = humans[0]->state == HumanAI::STATE::CHASE_HUMAN;
        return out;
    };
    // The 60 Hz run is checked against worked-out values first, since the other rates are only
    // compared with it.
    const Sample at60 = sample(60);
    EXPECT_NEAR(at60.walked, 3.0f, 1e-3f);  // 30 steps of 0.1
    EXPECT_NEAR(at60.facing, 45.0f, 3.0f);
    EXPECT_TRUE(at60.stillTurning);
    EXPECT_TRUE(at60.hunting);
    for (float rate : {30.0f, 144.0f}) {
        SCOPED_TRACE(rate);
        const Sample s = sample(rate);
        // Within a step of 1/60 s: a step is 0.1 of walking and 2.5 degrees of the turn.
        EXPECT_NEAR(s.walked, at60.walked, 0.11f);
        EXPECT_NEAR(s.facing, at60.facing, 2.6f);
        EXPECT_EQ(s.stillTurning, at60.stillTurning);
        EXPECT_EQ(s.hunting, at60.hunting);
    }
}

TEST_F(OutbreakBoard, TheZombieBitesOnlyStrictlyCloserThanItsRadiusAndTheFlockPanics) {
    struct Case {
        float gap;
        bool bitten;
    };
    // The pair brackets the radius of 0.5. The zombie starts a step further away, at x = 4.4 or
    // 4.41, and one frame of walking brings him to 4.5 or 4.51, with the first human at 5.
    const Case cases[] = {{0.5f, false}, {0.49f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gap);
        World::Reset();
        LevelLayout layout;
        layout.zombie = {1, 0, -4};
        layout.flocks = {{2, 2, 0, {6, 0, -4}}};  // humans at x = 5, 6, 7 (two of them)
        ASSERT_TRUE(Load(layout));
        auto humans = Humans();
        // One step of 0.1 to the right ends `gap` short of the first human.
        zombie->transform().localPosition = {5 - c.gap - 0.1f, 0, -4};
        Press();
        game->OnPointerDrag(DragTo({1, 0, 0}));
        Frames(1);
        // A bite shows in four places within the same frame: the victim waits to be infected, the
        // zombie attacks, the other human flees and the count rises. Without a bite none of them
        // may change.
        EXPECT_EQ(humans[0]->state == HumanAI::STATE::WAIT_INFECTED, c.bitten);
        EXPECT_EQ(zombie->state, c.bitten ? Zombie::STATE::ATTACKING : Zombie::STATE::WALKING);
        EXPECT_EQ(humans[1]->state, c.bitten ? HumanAI::STATE::RUN_AWAY : HumanAI::STATE::IDLE);
        EXPECT_EQ(game->target, c.bitten ? 1 : 0);
    }
}

TEST_F(OutbreakBoard, AfterABiteTheZombieWalksWhereTheJoystickPointsNow) {
    struct Case {
        const char* why;
        bool steer;      // the finger turns down during the bite
        bool lift;       // then lifts
        Vector3 walked;  // over 10 steps once the bite is over
    };
    const Case cases[] = {
        {"held still: on the way it went", false, false, {1, 0, 0}},
        {"turned during the bite: the new way", true, false, {0, 0, -1}},
        {"lifted during the bite: it stays", true, true, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        World::Reset();
        LevelLayout layout;
        // One step takes him to 3.55, which is 0.45 from the human at x = 4 and so inside the
        // radius of 0.5.
        layout.zombie = {3.45f, 0, -4};
        layout.flocks = {{2, 2, 0, {5, 0, -4}}};  // humans at x = 4 and 5 (a single bite would win)
        ASSERT_TRUE(Load(layout));
        Press();
        game->OnPointerDrag(DragTo({1, 0, 0}));
        Frames(1);  // a step of 0.1 brings it within the bite
        ASSERT_EQ(zombie->state, Zombie::STATE::ATTACKING);
        if (c.steer) game->OnPointerDrag(DragTo({0, -1, 0}));
        if (c.lift) game->OnPointerUp(Pointer({0, -1, 0}));
        // The bite lasts 90 frames; two more let the zombie leave the attack before his state is
        // read.
        Frames(92);  // just past the bite's 1.5 s
        EXPECT_NE(zombie->state, Zombie::STATE::ATTACKING);
        // Measured from here, so the steps already taken in the frames just after the bite do not
        // count. Ten steps of 0.1 then make 1 unit.
        const Vector3 from = zombie->transform().localPosition;
        Frames(10);
        const Vector3 walked = zombie->transform().localPosition - from;
        EXPECT_NEAR(walked.x, c.walked.x, 1e-3f);
        EXPECT_NEAR(walked.z, c.walked.z, 1e-3f);
    }
}

TEST_F(OutbreakBoard, PanicStepsGrowWithDistanceFromTheZombie) {
    LevelLayout layout;
    layout.flocks = {{3, 2, 0, {1, 0, -1}}};
    ASSERT_TRUE(Load(layout));
    auto humans = Humans();
    struct Case {
        Vector3 at;
        float step;
    };
    // Ten units away gives a step of 0.3. At 0.5 and at 0.2 the step is the same 0.03, so coming
    // closer than half a unit shrinks it no further.
    const Case cases[] = {{{10, 0, 0}, 0.3f}, {{0.5f, 0, 0}, 0.03f}, {{0, 0, -0.2f}, 0.03f}};
    for (size_t i = 0; i < 3; ++i) humans[i]->transform().SetPosition(cases[i].at);
    // The point handed over is what counts as the zombie's place. The distances in the table are
    // measured from it, not from the zombie in the level, who stands at (4, 0, -7).
    game->flocks[0]->TriggerPanicMode({0, 0, 0});
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(glm::length(humans[i]->direction), cases[i].step, 1e-6f);
        EXPECT_EQ(humans[i]->state, HumanAI::STATE::RUN_AWAY);
    }
    // A zero vector has no direction to scale, and dividing by its length would give NaN; it has
    // to come out as zero.
    humans[0]->Move({0, 0, 0});  // no step stays none
    EXPECT_EQ(glm::length(humans[0]->direction), 0);
}

// Follows one human through the chain: bitten, turning, hunting the nearest, biting and hunting
// the next. Frame counts stand just before and just after each change, at 60 frames a second.
TEST_F(OutbreakBoard, ATurnedHumanHuntsAfterJustOverThreeSecondsAndBitesAtItsRadius) {
    LevelLayout layout;
    layout.flocks = {{3, 2, 0, {4, 0, -2}}};  // x = 3, 4, 5
    ASSERT_TRUE(Load(layout));
    auto humans = Humans();
    humans[0]->SetState(HumanAI::STATE::WAIT_INFECTED);
    humans[0]->SetState(HumanAI::STATE::INFECTED);  // the bite landed
    // 179 frames are 2.98 s; the two that follow make 3.02 s.
    Frames(179);
    EXPECT_EQ(humans[0]->state, HumanAI::STATE::INFECTED) << "still turning just before 3 s";
    Frames(2);
    ASSERT_EQ(humans[0]->state, HumanAI::STATE::CHASE_HUMAN);
    // From x = 3 the candidates are 1 and 2 units away. The chosen one is also marked as a target.
    EXPECT_EQ(humans[0]->humanTarget.Get(), humans[1]);  // the nearest
    EXPECT_TRUE(humans[1]->IsMarked());

    // Exactly its radius away: bitten at once.
    humans[0]->transform().SetPosition(humans[1]->transform().position() + Vector3{-0.5f, 0, 0});
    Frames(1);
    EXPECT_EQ(humans[1]->state, HumanAI::STATE::WAIT_INFECTED);
    EXPECT_EQ(humans[0]->state, HumanAI::STATE::ATTACKING);
    // One for the human infected by hand above and one for this bite: a turned human's bites count
    // towards the win like the zombie's.
    EXPECT_EQ(game->target, 2);
    // 88 frames are 1.47 s of biting, and three more pass 1.5 s. The hunter then picks the last
    // human, as the one he bit is no longer a target.
    Frames(88);
    EXPECT_EQ(humans[0]->state, HumanAI::STATE::ATTACKING) << "still biting just before 1.5 s";
    Frames(3);
    EXPECT_EQ(humans[0]->state, HumanAI::STATE::CHASE_HUMAN);
    EXPECT_EQ(humans[0]->humanTarget.Get(), humans[2]);
}

// The target is set directly, which spares the three seconds of turning. A gap of 0.52 is just
// over the radius of 0.5, so the first frame takes a step of 0.03 and leaves 0.49.
TEST_F(OutbreakBoard, AChaserJustOutsideItsRadiusClosesInAtTheSlowPace) {
    LevelLayout layout;
    layout.flocks = {{2, 2, 0, {4, 0, -2}}};
    ASSERT_TRUE(Load(layout));
    auto humans = Humans();
    humans[0]->SetHumanTarget(humans[1]);
    humans[0]->transform().SetPosition(humans[1]->transform().position() + Vector3{-0.52f, 0, 0});
    Frames(1);
    // Still idle although the gap is now under the radius: the distance was tested before the
    // step, so the bite comes in the next frame.
    EXPECT_EQ(humans[1]->state, HumanAI::STATE::IDLE);
    EXPECT_NEAR(humans[1]->transform().position().x - humans[0]->transform().position().x, 0.49f, 1e-5f);
    Frames(1);
    EXPECT_EQ(humans[1]->state, HumanAI::STATE::WAIT_INFECTED);
}

TEST_F(OutbreakBoard, TwoSoldiersFireOnceEachAndTheLevelIsLostWhenTheDeathEnds) {
    LevelLayout layout;
    layout.zombie = {4, 0, -4};
    layout.soldiers = {{{4, 0, -6}, 0}, {{6, 0, -4}, 270}};  // below it looking up, right of it looking left
    // One human, far off at x = -1, stays unbitten, so the level cannot be won here and its end
    // can come only from the death.
    layout.flocks = {{1, 2, 0, {0, 0, 0}}};
    ASSERT_TRUE(Load(layout));
    Frames(1);
    EXPECT_TRUE(zombie->IsDead());
    // Both soldiers must be shooting, including the one whose shot was not needed to kill. Each
    // shot gives one haptic pulse, which is how the test counts them.
    int shooting = 0;
    for (Solider* s : FindObjectsOfType<Solider>()) shooting += s->isShooting;
    EXPECT_EQ(shooting, 2);
    EXPECT_EQ(device->haptics.size(), 2u);
    // The dead zombie takes no steering; the soldiers fire no more.
    game->OnPointerDown(Pointer({0, 0, 0}));
    game->OnPointerDrag(DragTo({1, 0, 0}));
    // Half a second in which a second shot or a step would show: the count of pulses stays at 2
    // and the zombie stays exactly where he fell.
    Frames(30);
    EXPECT_EQ(device->haptics.size(), 2u);
    EXPECT_EQ(zombie->transform().localPosition, (Vector3{4, 0, -4}));
    EXPECT_FALSE(game->HasEnd()) << "the death animation is still playing";
    // With the 30 frames before, 1.5 s after the shots the death has ended. Only then is the loss
    // decided and reported.
    Frames(60);
    EXPECT_TRUE(game->HasLost());
    EXPECT_TRUE(game->Report().decided);
    EXPECT_FALSE(game->Report().won);
}

TEST_F(OutbreakBoard, ASoldierLookingAwayOrTooFarDoesNotFire) {
    LevelLayout layout;
    layout.zombie = {4, 0, -4};
    // Each soldier fails a single condition. The first is 2 units away, within his range of 3, but
    // has his back turned; the second looks straight at the zombie but from 4 units.
    layout.soldiers = {{{4, 0, -6}, 180}, {{8, 0, -4}, 270}};  // facing away; looking at it from 4 units
    layout.flocks = {{1, 2, 0, {0, 0, 0}}};
    ASSERT_TRUE(Load(layout));
    Frames(10);
    EXPECT_FALSE(zombie->IsDead());
    EXPECT_TRUE(device->haptics.empty());
}

TEST_F(OutbreakBoard, AFailedEdgeCrossingIsLoggedOncePerCharacter) {
    LevelLayout layout;
    layout.board = {1, 1, {1}};
    // The tile's edge is at 0.5. Pushes of 0.15 bring him from 1.6 to 0.4 in eight frames, and the
    // steady drag to the right then holds him at 0.35 for the rest of the twelve.
    layout.zombie = {1.6f, 0, 0};  // off the board: pushed back a few frames in a row
    ASSERT_TRUE(Load(layout));
    // Opened after loading, so just the messages of the walk are counted.
    LogCapture log;
    Press();
    game->OnPointerDrag(DragTo({0.5f, 0, 0}));
    Frames(12);  // 0.15 back per frame, then held 0.15 inside the right edge
    EXPECT_NEAR(zombie->transform().localPosition.x, 0.35f, 1e-5f);
    // Four errors in total for eight frames of pushing back, so later pushes add nothing. The
    // position logged is the one of the first frame.
    EXPECT_EQ(log.Count(LogLevel::Error), 4u);
    EXPECT_TRUE(log.Contains("A: (1.6, 0.0, 0.0)"));
}

TEST_F(OutbreakBoard, ABoardThatDoesNotFitItsCellsIsALoadErrorNamingIt) {
    LevelLayout layout;
    layout.board = {2, 3, {1, 1, 1}};
    // Opened before loading here, since the message is written during the load.
    LogCapture log;
    ASSERT_TRUE(Load(layout));
    EXPECT_TRUE(log.Contains("Board/OutbreakBoardGame.GameBoard.boardInfo: the board has 3 cells for 2 x 3"));
    Press();
    game->OnPointerDrag(DragTo({1, 0, 0}));
    Frames(3);
    // Compared exactly: on a board that does not fit its cells the level still loads and takes the
    // drag, but the zombie does not move at all.
    EXPECT_EQ(zombie->transform().localPosition, layout.zombie);
}

TEST_F(OutbreakBoard, TheReportCountsBitesAndGrowsAsTheZombieNearsAFreeHuman) {
    LevelLayout layout;
    layout.zombie = {4, 0, -8};
    layout.flocks = {{1, 2, 0, {4, 0, 0}}};
    ASSERT_TRUE(Load(layout));
    // The report is worked out from the present positions, so it can be read again straight after
    // the zombie is moved, with no frame in between.
    const float far = game->Report().progress;
    zombie->transform().localPosition = {4, 0, -3};
    const float near = game->Report().progress;
    EXPECT_GT(near, far);
    EXPECT_LT(near, 1.0f);
    // With a single human this bite is the last one, so progress goes to its full 1, a value that
    // nearness alone did not reach above.
    Humans()[0]->SetState(HumanAI::STATE::WAIT_INFECTED);
    EXPECT_TRUE(game->Report().won);
    EXPECT_FLOAT_EQ(game->Report().progress, 1.0f);
}

}  // namespace
