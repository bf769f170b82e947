#include <gtest/gtest.h>

#include "core/GameApplication.h"
#include "engine/core/Log.h"
#include "engine/core/Preferences.h"
#include "engine/core/Query.h"
#include "tests/startup/BootFixture.h"

namespace {

constexpr float DT = 1.0f / 60;

// When the game view comes, for starts that are ready this long after the start: the splash holds at least
// 3 s, and a slow start brings the game view as soon as the configuration is in.
TEST_F(BootFixture, GameViewWaitsForTheSplashMinimumOrForTheConfiguration) {
    struct Case {
        double configDelay;  // seconds from the start until everything is ready
        double pushedAt;
    };
    for (Case c : {Case{1.2, 3.0}, Case{5.0, 5.0}}) {
        SCOPED_TRACE(c.configDelay);
        engine::World::Reset();
        SetUp();
        FakeServices(true, c.configDelay);
        boot = MakeBoot();
        double configuredAt = -1;
        int n = FramesUntil(
            [&] {
                if (configuredAt < 0 && app->levelList) configuredAt = SinceStart();
                return engine::FindObjectOfType<GameView>(true) != nullptr;
            },
            600);
        ASSERT_GE(n, 0);
        EXPECT_NEAR(configuredAt, c.configDelay, 3 * DT);
        EXPECT_NEAR(SinceStart(), c.pushedAt, 3 * DT);
        EXPECT_TRUE(SplashShown()) << "the game view comes under the splash";
    }
}

// The first level loads while the splash is up, but its game begins only once the start-up has set the game
// view ready, after the splash is gone.
TEST_F(BootFixture, FirstLevelLoadsUnderTheSplashAndBeginsAfterSetReady) {
    FakeServices(true);
    boot = MakeBoot();
    bool loadedUnderSplash = false;
    int n = FramesUntil(
        [&] {
            GameView* view = boot->gameView();
            if (view && (view->IsLoadingLevel() || view->levelScene()) && !boot->IsBootLoaded() &&
                SplashShown())
                loadedUnderSplash = true;
            if (view && view->state == GameView::State::RUN) {
                EXPECT_TRUE(boot->IsBootLoaded());
                EXPECT_FALSE(SplashShown());
                return true;
            }
            EXPECT_FALSE(app->GetCurrentGame() &&
                         app->GetCurrentGame()->runState == BaseGame::BaseGame::RunState::RUNNING)
                << "begun before ready";
            return false;
        },
        900);
    ASSERT_GE(n, 0);
    EXPECT_TRUE(loadedUnderSplash);
}

// "loading_start" once at the start, "loading_end" once per run with the seconds it took, after the splash.
TEST_F(BootFixture, LoadingEndIsSentOnceAfterTheSplash) {
    FakeServices(true, 0.5);
    boot = MakeBoot();
    ASSERT_GE(FramesUntil([&] { return boot->IsBootLoaded(); }, 900), 0);
    Frames(5);
    // Focus comes and goes, a newer configuration arrives: none of it ends the loading again.
    engine::AppLifecycle::SetFocused(false);
    Frames(2);
    engine::AppLifecycle::SetFocused(true);
    Frames(60);
    boot->OnGameConfigResponse(Nubrisk::GameConfig{});
    Frames(60);
    EXPECT_EQ(EventCount("loading_start"), 1);
    ASSERT_EQ(EventCount("loading_end"), 1);
    for (auto& e : events) {
        if (e.name != "loading_end") continue;
        EXPECT_FALSE(e.splashShown);
        ASSERT_TRUE(e.value);
        ASSERT_TRUE(boot->loadingTime);
        EXPECT_NEAR(std::stod(*e.value), *boot->loadingTime, 1e-9);
        EXPECT_GE(*boot->loadingTime, 3.0);
    }
    EXPECT_EQ(engine::Preferences::GetString("BUILD_NUMBER"), boot->gameInfo->buildNumber);
}

// Regaining focus before the start-up is through starts no request; afterwards it retries them.
TEST_F(BootFixture, FocusRegainedBeforeTheEndRestartsNothing) {
    FakeServices(true, 1.0);
    boot = MakeBoot();
    Frames(30);
    for (int i = 0; i < 3; ++i) {
        engine::AppLifecycle::SetFocused(false);
        Frames(2);
        engine::AppLifecycle::SetFocused(true);
        Frames(20);
    }
    ASSERT_GE(FramesUntil([&] { return boot->IsBootLoaded(); }, 900), 0);
    EXPECT_EQ(calls["requestUserId"], 1);
    EXPECT_EQ(calls["checkNewVersion"], 1);
    EXPECT_EQ(calls["loadRemoteConfig"], 1);
    EXPECT_EQ(calls["checkNewConfig"], 0);

    engine::AppLifecycle::SetFocused(false);
    Frames(2);
    engine::AppLifecycle::SetFocused(true);
    Frames(2);
    EXPECT_EQ(calls["checkNewVersion"], 2);
    EXPECT_EQ(calls["checkNewConfig"], 1);
    EXPECT_EQ(calls["requestUserId"], 2) << "no user id is kept, so it is asked for again";
    EXPECT_TRUE(boot->IsInternetConnected());
}

// Offline, the configuration comes from the offline copy, which is told to take the shipped default on the
// first run of a new build (the stored build number differs or is absent).
TEST_F(BootFixture, FirstRunOfANewBuildForcesTheOfflineReload) {
    struct Case {
        std::optional<std::string> storedBuild;
        bool forced;
    };
    for (Case c : {Case{std::nullopt, true}, Case{"0", true}, Case{"same", false}}) {
        SCOPED_TRACE(c.storedBuild.value_or("(none)"));
        engine::World::Reset();
        SetUp();
        FakeServices(false);
        engine::Entity* e = engine::Entity::Create("Boot");
        e->SetActive(false);
        boot = e->AddComponent<Boot>();
        boot->gameInfoPath = "GameInfo.json";
        auto probe = Nubrisk::GameInfo::Load("");
        ASSERT_TRUE(probe);
        if (c.storedBuild)
            engine::Preferences::SetString("BUILD_NUMBER",
                                           *c.storedBuild == "same" ? probe->buildNumber : *c.storedBuild);
        e->SetActive(true);
        ASSERT_GE(FramesUntil([&] { return boot->IsBootLoaded(); }, 900), 0);
        EXPECT_EQ(calls["loadOfflineConfig"], 1);
        EXPECT_EQ(calls["loadRemoteConfig"], 0);
        EXPECT_EQ(calls["requestUserId"], 0);
        EXPECT_EQ(calls["checkNewVersion"], 0);
        EXPECT_EQ(offlineForced, c.forced);
        EXPECT_EQ(engine::Preferences::GetString("BUILD_NUMBER"), probe->buildNumber);
    }
}

// A configuration rebuilds the order of play and sets the push threshold and the debug code; --levels wins
// over its list.
TEST_F(BootFixture, ConfigurationIsAppliedAndTheLevelOverrideWins) {
    FakeServices(false);
    boot = MakeBoot();
    ASSERT_GE(FramesUntil([&] { return app->levelList.has_value(); }, 300), 0);
    EXPECT_EQ(*app->levelList, configLevels);
    EXPECT_EQ(app->PushNotificationMinLevel, 4);
    EXPECT_EQ(app->GetDebugCode(), "SOS");
    EXPECT_EQ(engine::Preferences::GetString("CFGID"), "cfg-test");

    Boot::levelsOverride = std::vector<std::string>{"Only_1", "Only_2"};
    Nubrisk::GameConfig again;
    again.levelsData = std::vector<std::string>{"X_1"};
    boot->OnGameConfigResponse(again);
    EXPECT_EQ(*app->levelList, *Boot::levelsOverride);
}

TEST_F(BootFixture, WithoutBuildSettingsNothingStarts) {
    FakeServices(true);
    std::vector<std::string> errors;
    int sink = engine::Log::AddSink([&](engine::LogLevel level, std::string_view line) {
        if (level == engine::LogLevel::Error) errors.emplace_back(line);
    });
    boot = MakeBoot((dataDir / "no-such-GameInfo.json").string());
    Frames(300);
    engine::Log::RemoveSink(sink);
    bool named = false;
    for (auto& line : errors) named |= line.find(Boot::MISSING_GAME_INFO) != std::string::npos;
    EXPECT_TRUE(named);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(calls["loadRemoteConfig"], 0);
    EXPECT_FALSE(SplashShown());
    EXPECT_EQ(boot->gameView(), nullptr);
}

}  // namespace
