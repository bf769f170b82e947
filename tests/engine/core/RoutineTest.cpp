/*
 * Drives coroutines that belong to a component through simulated frames. StartRoutine runs the
 * body up to its first wait, and each later Frames call resumes those whose wait is over. The
 * tests watch counters and flags that the routines write through pointers, so those locals must
 * outlive the routine's last step. They also cover what ends a routine early: its handle, its
 * entity, or an exception.
 */
#include <gtest/gtest.h>

#include "tests/support/EngineFixture.h"
#include "engine/core/Entity.h"
#include "engine/core/FileSystem.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"

using namespace engine;

namespace {

struct Host : Component {};

class Routines_ : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        World::Get().scenes().CreateScene("Test");
        entity = Entity::Create("Host");
        host = entity->AddComponent<Host>();
    }
    Entity* entity = nullptr;
    Host* host = nullptr;
};

// Counts before it waits, so after k frames the counter is k + 1, up to the given limit. One more
// frame is needed after the last count for the routine to end.
Routine CountFrames(int* counter, int frames) {
    for (int i = 0; i < frames; ++i) {
        ++*counter;
        co_await NextFrame();
    }
}

TEST_F(Routines_, RunsAtOnceThenOncePerFrame) {
    int n = 0;
    auto h = host->StartRoutine(CountFrames(&n, 3));
    EXPECT_EQ(n, 1);  // up to the first wait, before StartRoutine returns
    Frames(1);
    EXPECT_EQ(n, 2);
    Frames(5);
    EXPECT_EQ(n, 3);
    EXPECT_FALSE(Routines::Get().IsRunning(h));
}

// Records the game time at which the wait ended, whichever clock the wait itself used.
Routine WaitThenMark(double seconds, bool realTime, double* at) {
    if (realTime)
        co_await WaitForSecondsRealtime(seconds);
    else
        co_await WaitForSeconds(seconds);
    *at = Time::time;
}

// At scale 0.5 a frame adds 0.01 s of game time, so 0.1 s of game time takes ten frames and ends
// at 0.1. A real wait of 0.1 s takes five frames, when game time is only 0.05. A wait of zero
// still lasts until the next frame, at 0.02. Twenty frames cover the slowest case.
TEST_F(Routines_, WaitsTable) {
    struct Case {
        double seconds;
        bool real;
        float timeScale;
        double expectAt;
    };
    // 0.02 s frames; game time halves with timeScale 0.5, real time does not.
    const Case cases[] = {
        {0.1, false, 1.0f, 0.1}, {0.1, false, 0.5f, 0.1}, {0.1, true, 0.5f, 0.05}, {0.0, false, 1.0f, 0.02}};
    for (const Case& c : cases) {
        // The expected times are absolute, so each case needs a clock that starts from zero.
        World::Reset();
        World::Get().scenes().CreateScene("Test");
        host = Entity::Create("Host")->AddComponent<Host>();
        Time::timeScale = c.timeScale;
        double at = -1;
        host->StartRoutine(WaitThenMark(c.seconds, c.real, &at));
        Frames(20, 0.02f);
        EXPECT_NEAR(at, c.expectAt, 1e-4)
            << "seconds " << c.seconds << " real " << c.real << " scale " << c.timeScale;
    }
}

Routine Child(int* steps) {
    ++*steps;
    co_await NextFrame();
    ++*steps;
}

Routine Parent(int* steps, bool* done) {
    co_await Child(steps);
    *done = true;
}

// The child runs at once up to its own first wait, so steps is 1 before any frame has passed,
// while the parent is held until the child has returned.
TEST_F(Routines_, AwaitingARoutineWaitsForItsEnd) {
    int steps = 0;
    bool done = false;
    host->StartRoutine(Parent(&steps, &done));
    EXPECT_EQ(steps, 1);
    EXPECT_FALSE(done);
    Frames(3);
    EXPECT_EQ(steps, 2);
    EXPECT_TRUE(done);
}

// a is 1 at the start and 3 after two frames, then stays there. Activating the entity again does
// not revive the routine, as the final count of zero shows. b is 1 at the start and 2 after the
// frame that ends with the destruction.
TEST_F(Routines_, DiesWithDeactivationAndDestruction) {
    int a = 0, b = 0;
    host->StartRoutine(CountFrames(&a, 100));
    Frames(2);
    entity->SetActive(false);
    Frames(3);
    EXPECT_EQ(a, 3);
    entity->SetActive(true);
    host->StartRoutine(CountFrames(&b, 100));
    Entity::Destroy(entity);  // at the end of the frame: the routine still runs in this one
    Frames(3);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(Routines::Get().Count(), 0u);
}

TEST_F(Routines_, StopByHandleAndUntilConditions) {
    int n = 0;
    auto h = host->StartRoutine(CountFrames(&n, 100));
    host->StopRoutine(h);
    Frames(3);
    EXPECT_EQ(n, 1);

    bool flag = false, passed = false;
    // The pointers are passed as parameters and not captured: a coroutine copies its parameters
    // into its frame, while captures live in the lambda object, which is gone at the end of this
    // statement.
    host->StartRoutine([](bool* f, bool* p) -> Routine {
        co_await WaitUntil([f] { return *f; });
        *p = true;
    }(&flag, &passed));
    Frames(3);
    EXPECT_FALSE(passed);
    flag = true;
    Frames(1);
    EXPECT_TRUE(passed);
}

TEST_F(Routines_, AwaitsAFileReadAndTheEndOfFrame) {
    std::string path = (dataDir / "f.txt").string();
    ASSERT_EQ(FileSystem::WriteAtomic(path, std::string_view("hello")), "");
    std::string got;
    bool endOfFrame = false;
    // One frame must be enough for the finished read to resume the routine and for the
    // end-of-frame wait that follows it.
    host->StartRoutine([](std::string p, std::string* out, bool* eof) -> Routine {
        auto op = FileSystem::ReadAsync(p);
        co_await op;
        *out = op->text();
        co_await WaitForEndOfFrame();
        *eof = true;
    }(path, &got, &endOfFrame));
    Frames(1);
    EXPECT_EQ(got, "hello");
    EXPECT_TRUE(endOfFrame);
}

// The throw comes after a wait, so it happens inside a frame and not in StartRoutine. It must end
// up as a log line and must not escape from Frames.
TEST_F(Routines_, AnExceptionStopsTheRoutineWithAnErrorLine) {
    LogCapture log;
    host->StartRoutine([]() -> Routine {
        co_await NextFrame();
        throw std::runtime_error("boom");
    }());
    Frames(2);
    EXPECT_TRUE(log.Contains("boom"));
    EXPECT_EQ(Routines::Get().Count(), 0u);
}

}  // namespace
