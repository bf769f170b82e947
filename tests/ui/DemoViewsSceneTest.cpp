// The menu-view showcase scene is data only: its wiring breaks silently unless something plays it.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Backends.h"
#include "engine/core/Log.h"
#include "engine/core/Prefabs.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "tests/support/UIFixture.h"
#include "tests/ui/ViewStackFixture.h"
#include "ui/UIManager.h"

// Plays 20 * 32 steps of 1/32 s, or 20 s of frame time, and after each one notes the active view
// of both layers. Comparing whole sets makes the test fail for a view that never appeared and also
// for one nobody expected.
TEST_F(UITest, DemoViewsSceneShowsEveryMenuViewInTurnWithoutComplaint) {
    engine::Backends::headless = true;
    engine::Application::SetDataPath(RealAssetsPath());
    std::vector<std::string> complaints;
    // In place before the load, so that complaints about the scene's wiring are collected along
    // with those made while it plays.
    int sink = engine::Log::AddSink([&](engine::LogLevel level, std::string_view line) {
        if (level == engine::LogLevel::Warning || level == engine::LogLevel::Error)
            complaints.emplace_back(line);
    });
    ASSERT_NE(engine::World::Get().scenes().LoadSceneNow("DemoViews"), nullptr);
    // A view that stays up for many frames is kept once, and the order in which views appear is
    // not checked.
    std::set<std::string> shown;
    for (int i = 0; i < 20 * 32; ++i) {
        Frames(1, 1.0f / 32);
        // Looked up afresh on each step; a step without a manager is passed over.
        if (UIManager* m = UIManager::Instance())
            for (UILayer layer : {UILayer::FOREGROUND, UILayer::OVERLAY})
                if (UIView* v = m->GetActiveView<UIView>(layer)) shown.insert(v->entity().name());
    }
    engine::Log::RemoveSink(sink);
    engine::Prefabs::Clear();
    EXPECT_TRUE(complaints.empty()) << (complaints.empty() ? "" : complaints.front());
    EXPECT_EQ(shown,
              (std::set<std::string>{"Splash", "ResultView", "SettingView", "RateView", "UpdateView"}));
}
