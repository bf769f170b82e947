/*
 * Loads the DemoHUD scene, plays it for about two seconds and then looks at the state its widgets
 * have reached. A log sink gathers warnings and errors throughout, so a broken reference that is
 * only logged still fails the test. The widgets are found by entity name, which ties the test to
 * the names in the scene's data.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/Image.h"
#include "tests/support/UIFixture.h"
#include "ui/ProgressBar.h"
#include "ui/ProgressBarCircular.h"
#include "ui/ResultIcon.h"
#include "ui/TargetUpdater.h"

namespace {

// The showcase scene is data only: its wiring breaks silently unless something plays it.
TEST_F(UITest, DemoHudScenePlaysItsWidgetsWithoutComplaint) {
    std::vector<std::string> complaints;
    // Added before the scene loads, so complaints made during loading are caught too.
    int sink = engine::Log::AddSink([&](engine::LogLevel level, std::string_view line) {
        if (level == engine::LogLevel::Warning || level == engine::LogLevel::Error)
            complaints.emplace_back(line);
    });
    engine::Scene* scene = engine::World::Get().scenes().LoadSceneNow("DemoHUD");
    ASSERT_NE(scene, nullptr);
    // 66 / 32 = 2.06 s, just past the two-second mark the checks below count on. 1/32 is exact in
    // binary, so the summed steps do not drift.
    Frames(66, 1.0f / 32);  // about 2 s
    engine::Log::RemoveSink(sink);
    EXPECT_TRUE(complaints.empty()) << (complaints.empty() ? "" : complaints.front());

    // Searches below each root in turn and returns the first match, or null, which the assertion
    // on all four reports before anything is dereferenced.
    auto find = [&](const char* name) -> engine::Entity* {
        for (engine::Entity* root : scene->GetRootEntities())
            if (engine::Entity* e = root->FindDeep(name)) return e;
        return nullptr;
    };
    engine::Entity* counter = find("Counter");
    engine::Entity* ring = find("Ring");
    engine::Entity* bar = find("Bar");
    engine::Entity* icon = find("Icon");
    ASSERT_TRUE(counter && ring && bar && icon);
    EXPECT_EQ(counter->GetComponent<TargetUpdater>()->content->text, "2/5");
    EXPECT_TRUE(counter->GetComponent<TargetUpdater>()->showingRoutine);
    EXPECT_TRUE(ring->GetComponent<ProgressBarCircular>()->halfFullBar->activeSelf())
        << "past the half at 2 s";
    EXPECT_NEAR(bar->GetComponent<ProgressBar>()->maskFill->fillAmount, 0.9f, 0.05f);
    EXPECT_EQ(icon->GetComponent<ResultIcon>()->animator->GetCurrentAnimatorStateInfo().name, "Win");
}

}  // namespace
