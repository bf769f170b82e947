// The ad wrapper's rules against an SDK driven by hand: the interstitial frequency clock, the rewarded video's
// order of callbacks, the retry schedules, pause and debug mode, and the tracking event of each happening.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/BaseGame.h"
#include "core/GameApplication.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/core/AppLifecycle.h"
#include "engine/core/Entity.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/Rigidbody2D.h"
#include "gameplay/BoolEvent.h"
#include "gameplay/EventChannel.h"
#include "tests/monetisation/FakeAdsSdk.h"
#include "ui/MenuServices.h"

namespace {

using Events = std::vector<std::string>;

// Writes down each value raised on its channel.
class RecordingListener : public BoolEventListener {
public:
    std::vector<bool> raised;
    void OnEventRaised(bool value) override { raised.push_back(value); }
};

class AdMediationTest : public AdMediationFixture {
protected:
    // Shows an interstitial now (the clock allowing) and closes it; false when none showed.
    bool ShowAndClose() {
        // The callback holds a reference to this local, so the advert has to be closed before the
        // method returns.
        bool closed = false;
        // The SDK's show counter tells whether an advert really came up; the callback cannot,
        // since a refused request may run it too.
        int shows = sdk->interstitialShows;
        ads->ShowInterstitial([&closed] { closed = true; });
        if (sdk->interstitialShows == shows) return false;
        // Quarter-second frames keep every clock reading exact.
        Frames(2, 0.25f);
        EXPECT_FALSE(closed) << "the callback waits for the close";
        sdk->onInterstitialClosed.Raise();
        Frames(1, 0.25f);
        EXPECT_TRUE(closed);
        // Makes an advert ready again, so that the next request is decided by the wrapper's rules
        // and not by a lack of adverts.
        sdk->interstitialReady = true;
        return true;
    }
};

// The default gap is 90 s and exactly 90 is still too early. The refused requests at 89 and 90
// must not restart the clock, or the one at 91 would be refused as well.
TEST_F(AdMediationTest, InterstitialNeedsStrictlyMoreThanTheGapSinceTheLastClose) {
    ads->Initialize("key");
    Seconds(100);
    ASSERT_TRUE(ShowAndClose());
    // Seconds since that close, and whether a request then shows: the caller goes on at once when not.
    struct Case {
        double at;
        bool shows;
    };
    // Holds the time already run since the close, so the loop advances by 89, 1 and 1 seconds
    // rather than by the full figure each time.
    double now = 0;
    bool called = false;  // outlives the loop: the shown one's callback runs at its close
    for (Case c : {Case{89, false}, Case{90, false}, Case{91, true}}) {
        SCOPED_TRACE(c.at);
        Seconds(c.at - now);
        now = c.at;
        called = false;
        int shows = sdk->interstitialShows;
        ads->ShowInterstitial([&called] { called = true; });
        EXPECT_EQ(sdk->interstitialShows > shows, c.shows);
        // Exactly one of the two happens at once: either an advert shows and the callback waits,
        // or the callback runs and no advert shows.
        EXPECT_EQ(called, !c.shows);
    }
    // The last case left its advert on screen; its callback has to run after the close, within one
    // frame.
    sdk->onInterstitialClosed.Raise();
    Frames(1);
    EXPECT_TRUE(called);
    EXPECT_FALSE(ads->isShowingInterstitial);
}

// If the clock ran from the start of the app, the 500 s would let the first request through.
// Counted from Initialize, 89 s is too early and 91 s is enough.
TEST_F(AdMediationTest, TheFirstInterstitialWaitsTheGapFromSetUp) {
    Seconds(500);  // time before the set-up does not count
    ads->Initialize("key");
    Seconds(89);
    EXPECT_FALSE(ShowAndClose());
    Seconds(2);
    EXPECT_TRUE(ShowAndClose());
}

TEST_F(AdMediationTest, ARewardedVideoSkipsTheNextInterstitialRequestOnly) {
    ads->Initialize("key");
    // Well past the gap, so the clock allows a show and only the rewarded video can be the reason
    // for the refusal.
    Seconds(200);
    sdk->onRewardedVideoOpened.Raise();
    EXPECT_TRUE(ads->isShowVideoRewarded);
    EXPECT_FALSE(ShowAndClose()) << "right after a rewarded video";
    // The refused request itself clears the flag, which is why the next one shows with no further
    // wait.
    EXPECT_FALSE(ads->isShowVideoRewarded);
    EXPECT_TRUE(ShowAndClose()) << "the request after that may show";
}

// Unlike the other refusals, which run the callback at once, this one drops it for good: a caller
// that asks twice hears back for the first request only.
TEST_F(AdMediationTest, ARequestWhileOneIsOnScreenIsIgnoredCallbackAndAll) {
    ads->Initialize("key");
    Seconds(100);
    // The first request has no callback, so its close also checks that an empty one is accepted.
    ads->ShowInterstitial(nullptr);
    ASSERT_TRUE(ads->isShowingInterstitial);
    bool called = false;
    ads->ShowInterstitial([&called] { called = true; });
    sdk->onInterstitialClosed.Raise();
    Frames(2);
    EXPECT_FALSE(called);
    EXPECT_EQ(sdk->interstitialShows, 1);
}

TEST_F(AdMediationTest, AFailedShowEndsLikeACloseAndRestartsTheClock) {
    ads->Initialize("key");
    Seconds(100);
    bool called = false;
    ads->ShowInterstitial([&called] { called = true; });
    // The SDK reports a failed show instead of a close. The wrapper must still run the callback
    // and clear its showing flag, or the caller would wait forever and later requests would be
    // ignored.
    sdk->onInterstitialShowFailed.Raise("no fill");
    Frames(2);
    EXPECT_TRUE(called);
    EXPECT_FALSE(ads->isShowingInterstitial);
    // With an advert ready, the refusal after 50 s can only come from the clock, which needs more
    // than 90 s.
    sdk->interstitialReady = true;
    Seconds(50);
    EXPECT_FALSE(ShowAndClose()) << "the failed show restarted the clock";
}

TEST_F(AdMediationTest, NoInterstitialWhenNoneIsReadyOrAdvertsAreOff) {
    ads->Initialize("key");
    Seconds(100);
    sdk->interstitialReady = false;
    bool called = false;
    ads->ShowInterstitial([&called] { called = true; });
    EXPECT_TRUE(called);
    // Ready again, so the second refusal is due to the adverts being off. In both cases the caller
    // goes on at once.
    sdk->interstitialReady = true;
    ads->TurnOffAds();
    called = false;
    ads->ShowInterstitial([&called] { called = true; });
    EXPECT_TRUE(called);
    EXPECT_EQ(sdk->interstitialShows, 0);
}

// The first field is the gap between interstitials, and a 0 there is kept. In the other three a 0
// means the default: 10 and 300 are the short and long retry waits and 3 is the number of
// failures, so {0, 7, 0, 1} becomes {0, 7, 300, 1}. No configuration at all leaves the values as
// they were.
TEST_F(AdMediationTest, FrequencyRulesFromTheConfiguration) {
    struct Case {
        std::optional<AdsFrequencyDef> given;
        AdsFrequencyDef expected;
    };
    const Case cases[] = {
        {std::nullopt, AdsFrequencyDef{}},
        {AdsFrequencyDef{0, 0, 0, 0}, AdsFrequencyDef{0, 10, 300, 3}},
        {AdsFrequencyDef{45, 5, 60, 2}, AdsFrequencyDef{45, 5, 60, 2}},
        {AdsFrequencyDef{0, 7, 0, 1}, AdsFrequencyDef{0, 7, 300, 1}},
    };
    for (const Case& c : cases) {
        // Starts each case from the defaults, so that no values are carried over from the case
        // before.
        ads->AdsFrequency = AdsFrequencyDef{};
        ads->SetAdsFrequency(c.given);
        EXPECT_EQ(ads->AdsFrequency, c.expected);
    }
    // A gap of 0 lets every request with a ready interstitial show.
    ads->SetAdsFrequency(AdsFrequencyDef{0, 0, 0, 0});
    ads->Initialize("key");
    // More than the gap has to pass, so even with a gap of 0 a frame must run before a request can
    // show.
    Frames(1);
    EXPECT_TRUE(ShowAndClose());
    Frames(1);
    EXPECT_TRUE(ShowAndClose());
}

TEST_F(AdMediationTest, BannerRetriesShortThenLong) {
    ads->Initialize("key");
    // Initialize asks for the first banner itself; each later load in this test answers a failure.
    ASSERT_EQ(sdk->bannerLoads, 1);
    // Defaults: failures 1 and 2 reload after 10 s, failure 3 after 300 s, and the count starts again.
    const double delays[] = {10, 10, 300, 10};
    for (double delay : delays) {
        SCOPED_TRACE(delay);
        int loads = sdk->bannerLoads;
        sdk->onBannerLoadFailed.Raise("no fill");
        // Checks both sides of the delay: for 10 s there must be no reload after 9 s and exactly
        // one after 10.5 s.
        Seconds(delay - 1);
        EXPECT_EQ(sdk->bannerLoads, loads);
        Seconds(1.5);
        EXPECT_EQ(sdk->bannerLoads, loads + 1);
    }
}

// The count runs one further than for banners: failures 1 to 3 reload after 10 s, failure 4 after
// 300 s, and failure 5 starts again at 10 s.
TEST_F(AdMediationTest, InterstitialRetriesCountOneMoreBeforeTheLongWait) {
    ads->Initialize("key");
    sdk->interstitialReady = false;
    const double delays[] = {10, 10, 10, 300, 10};
    for (double delay : delays) {
        SCOPED_TRACE(delay);
        int loads = sdk->interstitialLoads;
        sdk->onInterstitialLoadFailed.Raise("no fill");
        Seconds(delay - 1);
        EXPECT_EQ(sdk->interstitialLoads, loads);
        Seconds(1.5);
        EXPECT_EQ(sdk->interstitialLoads, loads + 1);
    }
}

TEST_F(AdMediationTest, ABannerLoadedWhilePausedShowsOnResume) {
    ads->Initialize("key");
    // The wish for a banner is remembered although none is loaded, so the later load can put it on
    // screen without a second request.
    ads->ShowBanner();
    EXPECT_FALSE(sdk->bannerOnScreen) << "nothing loaded yet";
    engine::AppLifecycle::SetPaused(true);
    EXPECT_TRUE(sdk->paused);
    sdk->onBannerLoaded.Raise();
    // The load arrives during the pause and must not show the banner yet; resuming does.
    EXPECT_FALSE(sdk->bannerOnScreen);
    engine::AppLifecycle::SetPaused(false);
    EXPECT_TRUE(sdk->bannerOnScreen);
    // Pausing hides it again; a banner not wanted stays hidden on resume.
    engine::AppLifecycle::SetPaused(true);
    EXPECT_FALSE(sdk->bannerOnScreen);
    // Hidden during the pause, so the wish is gone by the time the app resumes, although the
    // banner is still loaded.
    ads->HideBanner();
    engine::AppLifecycle::SetPaused(false);
    EXPECT_FALSE(sdk->bannerOnScreen);
}

TEST_F(AdMediationTest, DebugModeTurnsAdvertsOffAndTurningThemOnShowsTheBanner) {
    ads->Initialize("key");
    ads->ShowBanner();
    sdk->onBannerLoaded.Raise();
    ASSERT_TRUE(sdk->bannerOnScreen);
    GameApplication::Instance()->EnableDebugMode();
    EXPECT_TRUE(ads->isAdsTurnedOff);
    EXPECT_FALSE(sdk->bannerOnScreen);
    // Neither a request nor a fresh load may bring the banner back while adverts are off.
    ads->ShowBanner();
    sdk->onBannerLoaded.Raise();
    EXPECT_FALSE(sdk->bannerOnScreen);
    // No load event follows here, so ShowBanner uses the banner that was loaded while adverts were
    // off.
    ads->TurnOnAds();
    ads->ShowBanner();
    EXPECT_TRUE(sdk->bannerOnScreen);
}

// The SDK may report the reward before or after the close. Both orders must give the caller
// `closed` first and the reward second, so that code handling a reward can rely on the video being
// gone.
TEST_F(AdMediationTest, RewardedVideoCallsClosedBeforeRewardedWhateverTheSdkOrder) {
    BoolEvent* loading = EventChannels::Get<BoolEvent>("Events/TestAdLoading");
    ads->LoadingEvent = loading;
    ads->Initialize("key");
    sdk->rewardedAvailable = true;
    for (bool rewardFirst : {true, false}) {
        SCOPED_TRACE(rewardFirst);
        Events order;
        ads->ShowRewardedVideo(
            [&](int amount, const std::string& item) {
                order.push_back("rewarded " + std::to_string(amount) + " " + item);
            },
            [&] { order.push_back("closed"); });
        if (rewardFirst) sdk->onRewardedVideoRewarded.Raise("DefaultRewardedVideo");
        sdk->onRewardedVideoClosed.Raise();
        if (!rewardFirst) sdk->onRewardedVideoRewarded.Raise("DefaultRewardedVideo");
        // The callbacks are checked only after a few frames, since the wrapper may have to wait
        // for the second of the two events.
        Frames(3);
        // The amount is 1 and the item `rewardedVideo`; the placement name raised by the SDK is
        // not what the caller receives.
        EXPECT_EQ(order, (Events{"closed", "rewarded 1 rewardedVideo"}));
        EXPECT_FALSE(ads->waitingRewardedVideo);
    }
}

// A level that counts the frames it was given, and a routine of its own that counts the seconds.
class CountingLevel : public BaseGame::BaseGame {
public:
    int updates = 0, fixedUpdates = 0, ticks = 0;
    void UpdateGame(float) override { ++updates; }
    void FixedUpdateGame(float) override { ++fixedUpdates; }
    // Never ends by itself. Its tick count shows whether routine waits are held along with the
    // level's updates.
    engine::Routine Tick() {
        for (;;) {
            co_await engine::WaitForSeconds(0.1);
            ++ticks;
        }
    }
};

// An arm that swings up and down for as long as the level plays.
const char* kSwing = R"({"parameters": [], "layers": [{"name": "Base", "defaultState": "Swing", "states": [
  {"name": "Swing", "clip": {"length": 1, "loop": true, "tracks": [{"path": "Arm", "property": "position",
   "keys": [[0, [0, 0, 0]], [0.5, [0, 5, 0]], [1, [0, 0, 0]]]}]}}]}]})";

// Builds a level with one moving thing of each kind, then runs it through play, a covering advert
// and play again for both advert types. Each probe must change, stand still and change again,
// while the app's clock and an animator in the app's scene keep going. This separates holding the
// level's scene from pausing the whole app.
TEST_F(AdMediationTest, AFullScreenAdvertHoldsTheLevelButNotTheApp) {
    ads->Initialize("key");
    // The level's own scene, made active while it plays, as the game view does.
    engine::SceneManager& scenes = engine::World::Get().scenes();
    engine::Scene* appScene = scenes.GetActiveScene();
    // Entities are created in the active scene, so everything made from here until appScene is
    // active again belongs to the level and is held with it.
    ASSERT_TRUE(scenes.SetActiveScene(scenes.CreateScene("Level")));
    auto* level = engine::Entity::Create("Level")->AddComponent<CountingLevel>();
    level->StartRoutine(level->Tick());
    engine::Entity* crate = engine::Entity::Create("Crate");
    // Nothing lies below the two bodies, so they keep falling and their heights change for as long
    // as physics runs.
    crate->transform().SetPosition({0, 50, 0});
    crate->AddComponent<engine::Rigidbody>();
    crate->AddComponent<engine::BoxCollider>();
    engine::Entity* chip = engine::Entity::Create("Chip");
    chip->transform().SetPosition({0, 50, 0});
    chip->AddComponent<engine::Rigidbody2D>();
    chip->AddComponent<engine::BoxCollider2D>();
    engine::Entity* model = engine::Entity::Create("Model");
    // The entity's name must match the `Arm` path of the clip's track, which is looked up under
    // the entity that has the animator.
    engine::Entity* arm = engine::Entity::Create("Arm", model);
    auto* animator = model->AddComponent<engine::Animator>();
    animator->SetController(engine::AnimatorController::FromText(kSwing, "swing"));
    auto* sparks = engine::Entity::Create("Sparks")->AddComponent<engine::ParticleSystem>();
    sparks->Play();
    level->BeginGame();
    level->runState = BaseGame::BaseGame::RunState::RUNNING;
    // Something of the app's own keeps time beside the level.
    scenes.SetActiveScene(appScene);
    // Uses the same clip as the level's model, so a difference between the two arms can only come
    // from the scene they are in.
    auto* appModel = engine::Entity::Create("AppModel");
    engine::Entity* appArm = engine::Entity::Create("Arm", appModel);
    appModel->AddComponent<engine::Animator>()->SetController(
        engine::AnimatorController::FromText(kSwing, "swing"));

    // What moves while the level plays, read as one number each.
    struct Probe {
        const char* name;
        std::function<double()> read;
    };
    // The order matters: the routine must stay at index 2, which the last check of the loop reads
    // by number.
    const Probe levelProbes[] = {
        {"game updates", [&] { return level->updates; }},
        {"game fixed updates", [&] { return level->fixedUpdates; }},
        {"routine", [&] { return level->ticks; }},
        {"falling 3D body", [&] { return crate->transform().position().y; }},
        {"falling 2D body", [&] { return chip->transform().position().y; }},
        {"animator", [&] { return arm->transform().localPosition.y; }},
        {"particles", [&] { return sparks->time(); }},
    };
    auto readAll = [&] {
        std::vector<double> values;
        for (const Probe& p : levelProbes) values.push_back(p.read());
        return values;
    };
    struct Case {
        const char* name;
        bool interstitial;
    };
    for (Case c : {Case{"interstitial", true}, Case{"rewarded video", false}}) {
        SCOPED_TRACE(c.name);
        std::vector<double> before = readAll();
        // The arm returns to the same height within each 1 s swing, so the numbers of frames run
        // here and below must not take it between two equal heights, or an unequal check would
        // fail though it moves.
        Frames(7);
        // Every probe has to move before the advert comes; one that never moved would pass the
        // standstill check for nothing.
        std::vector<double> playing = readAll();
        for (size_t i = 0; i < playing.size(); ++i)
            ASSERT_NE(playing[i], before[i]) << levelProbes[i].name << " moves while the level plays";
        // The two kinds need different set-up: an interstitial has to get past the frequency
        // clock, while a rewarded video only has to be available.
        if (c.interstitial) {
            sdk->interstitialReady = true;
            Seconds(100);  // past the gap since the set-up
            ads->ShowInterstitial(nullptr);
        } else {
            sdk->rewardedAvailable = true;
            ads->ShowRewardedVideo(nullptr, nullptr);
        }
        ASSERT_TRUE(ads->IsFullScreenAdShowing());
        Frames(1);  // the hold is read at the start of a frame
        // Taken after the frame in which the hold starts, so movement in that frame does not count
        // against the standstill.
        const std::vector<double> covered = readAll();
        const double time = engine::Time::time;
        const float appArmY = appArm->transform().localPosition.y;
        Frames(23);
        const std::vector<double> held = readAll();
        for (size_t i = 0; i < held.size(); ++i)
            EXPECT_EQ(held[i], covered[i]) << levelProbes[i].name << " stands still under the advert";
        EXPECT_GT(engine::Time::time, time) << "the app's own time goes on";
        EXPECT_NE(appArm->transform().localPosition.y, appArmY) << "and so do the app's own animators";
        // The hold must not go through the app's pause, which would stop the app's own things as
        // well.
        EXPECT_FALSE(engine::AppLifecycle::paused());
        if (c.interstitial)
            sdk->onInterstitialClosed.Raise();
        else
            sdk->onRewardedVideoClosed.Raise();
        Frames(7);
        EXPECT_FALSE(ads->IsFullScreenAdShowing());
        const std::vector<double> after = readAll();
        for (size_t i = 0; i < after.size(); ++i)
            EXPECT_NE(after[i], held[i]) << levelProbes[i].name << " goes on once the advert closes";
        // The routine's wait was put off by the held time, not cut short: one tick per 0.1 s of play.
        EXPECT_LE(after[2] - held[2], 1);
    }
}

// The loading event goes up with the video and comes down only once the reward has arrived. A
// close without a reward still runs the closed callback, but leaves the last raised value at true.
TEST_F(AdMediationTest, ARewardNeverGrantedKeepsTheLoadingEventRaised) {
    BoolEvent* loading = EventChannels::Get<BoolEvent>("Events/TestAdLoading");
    auto* listener = engine::Entity::Create("Listener")->AddComponent<RecordingListener>();
    listener->Event = loading;
    // Called by hand after Event is set, so that the listener is attached to this channel before
    // anything is raised.
    listener->OnEnable();
    std::vector<bool>& raised = listener->raised;
    ads->LoadingEvent = loading;
    ads->Initialize("key");
    sdk->rewardedAvailable = true;
    bool rewarded = false, closed = false;
    ads->ShowRewardedVideo([&](int, const std::string&) { rewarded = true; }, [&] { closed = true; });
    sdk->onRewardedVideoClosed.Raise();
    // Ten frames are far more than the three that are enough when the reward does come, so a late
    // `false` would be seen.
    Frames(10);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(rewarded);
    EXPECT_EQ(raised, (std::vector<bool>{true}));
    // The next video replaces the waiting routine and ends it properly.
    ads->ShowRewardedVideo(nullptr, nullptr);
    sdk->onRewardedVideoClosed.Raise();
    sdk->onRewardedVideoRewarded.Raise("p");
    Frames(3);
    // The first true is from the video without a reward, whose routine never raises false; the
    // true and false after it belong to the second video.
    EXPECT_EQ(raised, (std::vector<bool>{true, true, false}));
}

// No frames run here: with nothing to show, the closed callback comes from within the call, and
// the showing flag is not left set.
TEST_F(AdMediationTest, ShowRewardedVideoWithNoneAvailableCallsOnlyClosed) {
    ads->Initialize("key");
    bool rewarded = false, closed = false;
    ads->ShowRewardedVideo([&](int, const std::string&) { rewarded = true; }, [&] { closed = true; });
    EXPECT_TRUE(closed);
    EXPECT_FALSE(rewarded);
    EXPECT_EQ(sdk->rewardedShows, 0);
    EXPECT_FALSE(ads->isRewardedVideoShowing);
}

// The number identifies the caller. A second registration under 1 is ignored and keeps the first
// callback, so `a again` never appears. The first true calls a and b, false calls none, and after
// 1 is removed the last true calls b alone.
TEST_F(AdMediationTest, RewardedLoadedCallbacksAreListedOncePerCallerInOrder) {
    ads->Initialize("key");
    Events calls;
    ads->RegisterRewardedLoadedCallback(1, [&] { calls.push_back("a"); });
    ads->RegisterRewardedLoadedCallback(2, [&] { calls.push_back("b"); });
    ads->RegisterRewardedLoadedCallback(1, [&] { calls.push_back("a again"); });
    sdk->onRewardedVideoAvailabilityChanged.Raise(true);
    sdk->onRewardedVideoAvailabilityChanged.Raise(false);
    ads->UnRegisterRewardedLoadedCallback(1);
    sdk->onRewardedVideoAvailabilityChanged.Raise(true);
    EXPECT_EQ(calls, (Events{"a", "b", "b"}));
}

TEST_F(AdMediationTest, EveryHappeningIsTracked) {
    ads->Initialize("key");
    ads->Initialize("key");  // set-up runs once: each event below is heard once
    struct Case {
        std::function<void()> raise;
        Events expected;
    };
    // Availability is tracked with its value, and only true adds the loaded event. A failed banner
    // load is listed with no events to show that it is not tracked.
    const Case cases[] = {
        {[&] { sdk->onBannerLoaded.Raise(); }, {"loaded_banner"}},
        {[&] { sdk->onBannerClicked.Raise(); }, {"clicked_banner"}},
        {[&] { sdk->onInterstitialReady.Raise(); }, {"loaded_interstitial"}},
        {[&] { sdk->onInterstitialOpened.Raise(); }, {"impression_interstitial"}},
        {[&] { sdk->onInterstitialClicked.Raise(); }, {"clicked_interstitial"}},
        {[&] { sdk->onInterstitialClosed.Raise(); }, {"closed_interstitial"}},
        {[&] { sdk->onRewardedVideoAvailabilityChanged.Raise(true); },
         {"video_reward_availability True", "loaded_rewarded_video"}},
        {[&] { sdk->onRewardedVideoAvailabilityChanged.Raise(false); }, {"video_reward_availability False"}},
        {[&] { sdk->onRewardedVideoOpened.Raise(); }, {"impression_rewarded_video"}},
        {[&] { sdk->onRewardedVideoClicked.Raise("p"); }, {"clicked_rewarded_video"}},
        {[&] { sdk->onRewardedVideoClosed.Raise(); }, {"closed_rewarded_video"}},
        {[&] { sdk->onRewardedVideoRewarded.Raise("p"); }, {"video_reward_received"}},
        {[&] { sdk->onBannerLoadFailed.Raise("x"); }, {}},
    };
    for (const Case& c : cases) {
        // Drops what the set-up and the earlier cases tracked, so each comparison covers one
        // happening. No frame runs in between, so tracking has to happen within the raise itself.
        events.clear();
        c.raise();
        EXPECT_EQ(events, c.expected);
    }
}

TEST_F(AdMediationTest, TheResultViewsInterstitialAndTheUserIdReachTheWrapper) {
    ads->Initialize("app-key");
    ads->SetUserID("nb-42");
    EXPECT_EQ(sdk->initKey, "app-key");
    EXPECT_EQ(sdk->userId, "nb-42");
    // Gets past the gap since the set-up; otherwise the request would be refused and its callback
    // run at once.
    Seconds(100);
    bool called = false;
    // Goes through the menu's service rather than the wrapper, which checks that the two are
    // connected and that the callback still waits for the close.
    MenuServices::ShowInterstitial([&called] { called = true; });
    EXPECT_EQ(sdk->interstitialShows, 1);
    EXPECT_FALSE(called);
    sdk->onInterstitialClosed.Raise();
    Frames(1);
    EXPECT_TRUE(called);
}

}  // namespace
