// Background scene loads spread over frames: a few root entities each frame, references between entities of
// different frames still resolved, nothing awake before activation, and a scene removed mid-build fails its
// load cleanly.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Entity.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

// Holds the tags in the order in which the probes woke. It outlives each test, so SetUp empties
// it.
std::vector<std::string> woken;

// Awake reads tagName, so the recorded tag is right only if the fields were filled in before
// waking.
struct BuildProbe : Component {
    std::string tagName;
    Ref<BuildProbe> peer;
    void Awake() override { woken.push_back(tagName); }
};

ZP_COMPONENT(BuildProbe, "Test.BuildProbe") {
    type.Field("tagName", &BuildProbe::tagName);
    type.Field("peer", &BuildProbe::peer);
}

// Four roots; the first refers to the last, so the reference crosses every frame of a spread build.
constexpr const char* kScene = R"({"entities": [
    {"name": "A", "components": [{"type": "Test.BuildProbe", "tagName": "a", "peer": {"ref": 9}}]},
    {"name": "B", "children": [{"name": "B1"}, {"name": "B2"}]},
    {"name": "C"},
    {"name": "D", "components": [{"type": "Test.BuildProbe", "id": 9, "tagName": "d"}]}
]})";

class SceneBuildTest : public EngineTest {
protected:
    // The scene file is placed under Scenes in the test's data folder, where the name "Four" is
    // looked up. The scene "Test" is made first, so the additive loads have one to join.
    void SetUp() override {
        EngineTest::SetUp();
        woken.clear();
        World::Get().scenes().CreateScene("Test");
        auto dir = dataDir / "assets" / "Scenes";
        std::filesystem::create_directories(dir);
        FILE* f = std::fopen((dir / "Four.json").c_str(), "w");
        std::fputs(kScene, f);
        std::fclose(f);
        oldData = Application::dataPath();
        Application::SetDataPath((dataDir / "assets").string());
    }
    // The budget is replaced and the data path put back, so that the tiny budget and the test's
    // folder do not reach later tests.
    void TearDown() override {
        World::Get().scenes().SetBuildBudget(-1);
        Application::SetDataPath(oldData);
        EngineTest::TearDown();
    }
    std::string oldData;
};

// With 1e-9 s a frame still builds one root, so a build always moves on however small the budget
// is. Activation is held back before the first frame; otherwise the scene could wake as soon as
// its last root was built, and the Built stage could not be observed.
TEST_F(SceneBuildTest, TinyBudgetBuildsOneRootPerFrameAndStillResolvesReferences) {
    auto& sm = World::Get().scenes();
    sm.SetBuildBudget(1e-9);  // every step is over budget at once: one root entity per frame
    auto op = sm.LoadSceneAsync("Four", LoadSceneMode::Additive);
    ASSERT_TRUE(op);
    op->allowSceneActivation = false;
    std::vector<size_t> roots;
    float lastProgress = 0;
    for (int frame = 0; frame < 4; ++frame) {
        Frames(1);
        // The scene is reachable through the operation while it is still being built, so its roots
        // can be counted from the first frame on.
        ASSERT_NE(op->scene, nullptr);
        roots.push_back(op->scene->GetRootEntities().size());
        EXPECT_GT(op->progress(), lastProgress) << "frame " << frame;
        lastProgress = op->progress();
    }
    EXPECT_EQ(roots, (std::vector<size_t>{1, 2, 3, 4}));
    EXPECT_EQ(op->stage, SceneLoadOperation::Stage::Built);
    // Progress rests at 0.9 while the finished scene waits for permission to activate.
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_TRUE(woken.empty()) << "a held-back scene woke up";
    op->allowSceneActivation = true;
    Frames(1);
    ASSERT_TRUE(op->isDone());
    // Waking follows the order of the roots, and only A and D carry a probe.
    EXPECT_EQ(woken, (std::vector<std::string>{"a", "d"}));
    Entity* a = op->scene->GetRootEntities()[0];
    auto* probe = a->GetComponent<BuildProbe>();
    // Id 9 belongs to the component on D and not to the entity. A is built three frames before D,
    // so its peer can be bound only once D is there.
    ASSERT_TRUE(probe && probe->peer);
    EXPECT_EQ(probe->peer->tagName, "d");
}

TEST_F(SceneBuildTest, NoBudgetBuildsTheWholeSceneInTheFrameThatReadsIt) {
    auto& sm = World::Get().scenes();
    // Zero lifts the limit and does not mean "no time", which is why it acts so differently from
    // 1e-9.
    sm.SetBuildBudget(0);
    auto op = sm.LoadSceneAsync("Four", LoadSceneMode::Additive);
    op->allowSceneActivation = false;
    Frames(1);
    EXPECT_EQ(op->stage, SceneLoadOperation::Stage::Built);
    EXPECT_EQ(op->scene->GetRootEntities().size(), 4u);
}

// One frame builds A and leaves three roots to go, so the unload meets a load in the Building
// stage. The load must then end as failed, with its scene pointer cleared, since the scene it
// pointed to is gone. The capture starts after the request, so the single error is the one from
// the failed load. A was already built but must never wake.
TEST_F(SceneBuildTest, SceneUnloadedWhileBuildingFailsItsLoad) {
    auto& sm = World::Get().scenes();
    sm.SetBuildBudget(1e-9);
    auto op = sm.LoadSceneAsync("Four", LoadSceneMode::Additive);
    Frames(1);
    ASSERT_EQ(op->stage, SceneLoadOperation::Stage::Building);
    auto unload = sm.UnloadSceneAsync(op->scene);
    LogCapture log;
    Frames(2);
    EXPECT_TRUE(unload->isDone());
    EXPECT_TRUE(op->isDone());
    EXPECT_TRUE(op->failed);
    EXPECT_EQ(op->scene, nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(woken.empty());
}

}  // namespace
