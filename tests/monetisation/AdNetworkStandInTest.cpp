// The desktop ad network: fill latency, failure rate and silence from its settings, the same answers under
// the same seed, and its overlays: the banner strip, the interstitial's count-down before its close button,
// the rewarded video's reward only when watched to the end, and no allocation per frame while one shows.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/GameApplication.h"
#include "engine/core/Application.h"
#include "engine/core/DevConsole.h"
#include "engine/core/Entity.h"
#include "engine/core/FileSystem.h"
#include "engine/core/Preferences.h"
#include "engine/core/Query.h"
#include "engine/core/Random.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "localisation/Localization.h"
#include "monetisation/AdMediation.h"
#include "monetisation/AdNetworkStandIn.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/UIFixture.h"

namespace {

using namespace engine;
using Monetisation::AdNetworkStandIn;
using Monetisation::AdOverlay;
using Monetisation::AdsSdk;

// Time moves only when a test runs frames, so each test sets its preferences, starts the network,
// steps frames and compares what was recorded in `heard`. Handlers capture the fixture, so they
// append to that one list.
class AdNetworkStandInTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        AdNetworkStandIn::Install();
    }
    AdNetworkStandIn& Network() {
        auto& sdk = Sdks::Get<AdsSdk>();
        EXPECT_EQ(sdk.name(), AdNetworkStandIn::NAME);
        return static_cast<AdNetworkStandIn&>(sdk);
    }
    // Records the network's happenings in the order they come.
    void Listen(AdsSdk& sdk) {
        // Handlers are added and never removed here, so a second Listen on the same network would
        // record every happening twice.
        sdk.onBannerLoaded.Add([this] { heard.push_back("banner loaded"); });
        sdk.onBannerLoadFailed.Add([this](const std::string&) { heard.push_back("banner failed"); });
        sdk.onInterstitialReady.Add([this] { heard.push_back("interstitial ready"); });
        sdk.onInterstitialLoadFailed.Add(
            [this](const std::string&) { heard.push_back("interstitial failed"); });
        sdk.onInterstitialOpened.Add([this] { heard.push_back("interstitial opened"); });
        sdk.onInterstitialClosed.Add([this] { heard.push_back("interstitial closed"); });
        sdk.onRewardedVideoAvailabilityChanged.Add(
            [this](bool on) { heard.push_back(on ? "video available" : "video unavailable"); });
        sdk.onRewardedVideoOpened.Add([this] { heard.push_back("video opened"); });
        sdk.onRewardedVideoClosed.Add([this] { heard.push_back("video closed"); });
        // The placement name is kept in the entry, as in "rewarded DefaultRewardedVideo", so a
        // test also checks which placement paid out.
        sdk.onRewardedVideoRewarded.Add([this](const std::string& p) { heard.push_back("rewarded " + p); });
    }
    // Turns seconds into frames at 60 a second. The added half rounds to the nearest frame,
    // because the cast alone cuts down: 4.1 * 60 comes out just under 246 in floating point and
    // would run 245 frames.
    void Seconds(double s) { Frames(static_cast<int>(s * 60 + 0.5)); }
    static Entity* Named(const std::string& name) { return FindEntity(name); }

    std::vector<std::string> heard;
};

TEST_F(AdNetworkStandInTest, LoadsAnswerAfterTheLatency) {
    Preferences::SetFloat("ads_fill_latency", 2);
    AdNetworkStandIn& net = Network();
    Listen(net);
    net.Init("key");
    net.LoadInterstitial();
    // 1.9 s is 114 frames, short of the 120 that a latency of 2 s needs; the 0.2 s below brings it
    // to 126.
    Seconds(1.9);
    EXPECT_FALSE(net.IsInterstitialReady());
    EXPECT_FALSE(net.IsRewardedVideoAvailable());
    Seconds(0.2);
    EXPECT_TRUE(net.IsInterstitialReady());
    EXPECT_TRUE(net.IsRewardedVideoAvailable()) << "rewarded videos load by themselves after Init";
    // Comparing the whole list checks the order and also that nothing else was heard, such as a
    // second answer to one load.
    EXPECT_EQ(heard, (std::vector<std::string>{"interstitial ready", "video available"}));
}

TEST_F(AdNetworkStandInTest, TheFailRateDecidesAndTheSeedRepeatsIt) {
    // The answers of 40 banner loads under a rate and a seed.
    auto run = [this](float rate, uint64_t seed) {
        // Every run starts from a fresh world and sets its preferences, scene and seed again, so
        // two runs differ only by their arguments.
        World::Reset();
        Preferences::SetFloat("ads_fail_rate", rate);
        Preferences::SetFloat("ads_fill_latency", 0.1f);
        World::Get().scenes().CreateScene("UI");
        // Seeded before Init, because Init already starts a rewarded video load of its own and
        // must not run ahead of the seed.
        Random::InitState(seed);
        AdNetworkStandIn& net = Network();
        heard.clear();
        // Listening again for each run relies on the previous run's handlers being gone: were they
        // still attached, 40 loads would give 80 letters and the checks on length would fail.
        Listen(net);
        net.Init("key");
        for (int i = 0; i < 40; ++i) {
            // A latency of 0.1 s is 6 frames, so the 8 frames after each request let its answer
            // arrive before the next request goes out.
            net.LoadBanner();
            Frames(8);
        }
        std::string answers;
        // Keeps only entries that start with "banner"; rewarded video changes land in the same
        // list and would otherwise add letters.
        for (auto& h : heard)
            if (h.rfind("banner", 0) == 0) answers += h == "banner loaded" ? 'L' : 'F';
        return answers;
    };
    EXPECT_EQ(run(0, 1), std::string(40, 'L'));
    EXPECT_EQ(run(1, 1), std::string(40, 'F'));
    std::string half = run(0.5f, 7);
    EXPECT_EQ(half.size(), 40u);
    // With the seed fixed, finding both letters is repeatable and not a matter of luck.
    EXPECT_NE(half.find('L'), std::string::npos);
    EXPECT_NE(half.find('F'), std::string::npos);
    EXPECT_EQ(run(0.5f, 7), half) << "same seed, same answers";
    // Without this, a network that ignored the seed and gave one fixed mixed pattern would pass
    // the checks above.
    EXPECT_NE(run(0.5f, 8), half);
}

TEST_F(AdNetworkStandInTest, ASilentNetworkNeverAnswersAndTheWrapperNeverWaitsOnIt) {
    Preferences::SetInt("ads_silent", 1);
    AdMediation* ads = AdMediation::SetUp("key");
    // The frequency limits are zeroed so that they are not what ends the show calls below; the
    // lack of a loaded advert is.
    ads->SetAdsFrequency(AdsFrequencyDef{0, 0, 0, 0});
    Listen(Network());
    Seconds(120);
    EXPECT_TRUE(heard.empty());
    bool closed = false, videoClosed = false, rewarded = false;
    // No frame runs between these calls and the checks, so the close callbacks must fire inside
    // the show calls. A caller that waits for the close before going on is therefore released at
    // once, and for the video without a reward.
    ads->ShowInterstitial([&] { closed = true; });
    ads->ShowRewardedVideo([&](int, const std::string&) { rewarded = true; }, [&] { videoClosed = true; });
    EXPECT_TRUE(closed);
    EXPECT_TRUE(videoClosed);
    EXPECT_FALSE(rewarded);
}

TEST_F(AdNetworkStandInTest, DebugModeTurnsAdvertsOffAndItsConsoleSetsTheFailRate) {
    AdMediation* ads = AdMediation::SetUp("key");
    // The test itself never loads or displays a banner: SetUp has to do both, and the load has to
    // be answered within these 66 frames.
    Seconds(1.1);
    ASSERT_TRUE(Network().bannerOnScreen());
    GameApplication* app = GameApplication::Instance();
    app->EnableDebugMode();
    // Checked before another frame runs, so debug mode must take the banner down immediately.
    EXPECT_FALSE(Network().bannerOnScreen());
    EXPECT_TRUE(ads->isAdsTurnedOff);
    Frames(2);
    DevConsole* console = DevConsole::Active();
    ASSERT_NE(console, nullptr);
    EXPECT_TRUE(console->Execute("ads_fail_rate 0.25"));
    EXPECT_FLOAT_EQ(Preferences::GetFloat("ads_fail_rate"), 0.25f);
    console->Execute("ads_fail_rate 2");
    console->Execute("ads_fail_rate lots");
    EXPECT_FLOAT_EQ(Preferences::GetFloat("ads_fail_rate"), 0.25f)
        << "out of range or not a number: unchanged";
    EXPECT_TRUE(console->Execute("ads_silent 1"));
    EXPECT_EQ(Preferences::GetInt("ads_silent"), 1);
}

TEST_F(AdNetworkStandInTest, TheBannerIsAStripAtTheBottomWhileWantedAndLoaded) {
    AdNetworkStandIn& net = Network();
    net.Init("key");
    // Asking for the banner before it is loaded is allowed: the request is remembered and the
    // strip appears once the load answers.
    net.DisplayBanner();
    net.LoadBanner();
    EXPECT_FALSE(net.bannerOnScreen()) << "not loaded yet";
    Seconds(1.1);
    ASSERT_TRUE(net.bannerOnScreen());
    Entity* banner = Named("AdBannerOverlay");
    ASSERT_NE(banner, nullptr);
    // Screen points, y up: the strip spans the bottom edge and no more.
    auto* rect = banner->GetComponent<RectTransform>();
    EXPECT_TRUE(rect->ContainsScreenPoint({5, 5}));
    EXPECT_TRUE(rect->ContainsScreenPoint({535, 100}));
    EXPECT_FALSE(rect->ContainsScreenPoint({270, 200}));
    net.HideBanner();
    EXPECT_FALSE(net.bannerOnScreen());
}

TEST_F(AdNetworkStandInTest, TheInterstitialClosesOnlyAfterItsCountDown) {
    Preferences::SetFloat("ads_close_delay", 3);
    AdNetworkStandIn& net = Network();
    Listen(net);
    net.Init("key");
    net.LoadInterstitial();
    Seconds(1.1);
    net.ShowInterstitial();
    Frames(1);
    Entity* overlay = Named("AdInterstitialOverlay");
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(Named("AdClose"), nullptr) << "no close button during the count-down";
    // A press that a script makes early is not heard either.
    overlay->GetComponent<AdOverlay>()->OnClosePressed();
    // With the single frame above, 169 of the 180 frames of the 3 s delay have passed here; the
    // next 0.3 s makes it 187, past the end.
    Seconds(2.8);
    EXPECT_EQ(Named("AdClose"), nullptr);
    Seconds(0.3);
    ASSERT_NE(Named("AdClose"), nullptr);
    // A tap on the close button (top right) closes it; the game's button under the dim hears nothing.
    bool under = false;
    // The game's button covers the whole 540 x 1170 screen, so the tap at (270, 1000), which
    // misses the close button, would reach it if the overlay let input through.
    Entity* game = MakeWidget("GameButton", &MakeCanvas(0)->entity(), {0, 0, 540, 1170});
    game->AddComponent<Button>()->onClick.Add([&under] { under = true; });
    Down(0, {270, 1000});
    Frames(1);
    Up(0, {270, 1000});
    Frames(1);
    EXPECT_FALSE(under);
    Down(0, {496, 1126});
    Frames(1);
    Up(0, {496, 1126});
    Frames(1);
    EXPECT_EQ(Named("AdInterstitialOverlay"), nullptr);
    // Showing uses up the interstitial, and no new one is ready until it is loaded again.
    EXPECT_FALSE(net.IsInterstitialReady());
    // A single "interstitial closed" also proves that the early OnClosePressed had no effect.
    EXPECT_EQ(heard, (std::vector<std::string>{"interstitial ready", "video available", "interstitial opened",
                                               "interstitial closed"}));
    // Shown without one ready: a show failure, not an overlay.
    bool failed = false;
    net.onInterstitialShowFailed.Add([&](const std::string&) { failed = true; });
    net.ShowInterstitial();
    EXPECT_TRUE(failed);
}

TEST_F(AdNetworkStandInTest, TheRewardComesOnlyWhenTheVideoIsWatchedToTheEnd) {
    Preferences::SetFloat("ads_video_length", 4);
    AdNetworkStandIn& net = Network();
    net.Init("key");
    Seconds(1.1);
    // Listening starts after the first video has loaded, so its "video available" is not part of
    // the list compared below.
    Listen(net);
    ASSERT_TRUE(net.IsRewardedVideoAvailable());
    net.ShowRewardedVideo();
    Seconds(2);
    auto* progress = Named("AdProgress")->GetComponent<Image>();
    // 120 of 240 frames have played; the tolerance of 0.02 is worth almost 5 frames.
    EXPECT_NEAR(progress->fillAmount, 0.5f, 0.02f);
    EXPECT_EQ(Named("AdReward"), nullptr);
    Named("AdClose")->GetComponent<Button>()->Press();
    EXPECT_EQ(heard, (std::vector<std::string>{"video unavailable", "video opened", "video closed"}))
        << "closed early: the reward is forfeited";

    heard.clear();
    Seconds(1.1);
    ASSERT_TRUE(net.IsRewardedVideoAvailable()) << "the network reloads after each show";
    net.ShowRewardedVideo();
    // 246 frames against a length of 240: the bar must stop at exactly 1 and not run past it.
    Seconds(4.1);
    EXPECT_FLOAT_EQ(Named("AdProgress")->GetComponent<Image>()->fillAmount, 1.0f);
    EXPECT_NE(Named("AdReward"), nullptr);
    Named("AdClose")->GetComponent<Button>()->Press();
    // The reward arrives after the close, so code that handles the close cannot yet conclude that
    // the reward was forfeited.
    EXPECT_EQ(heard, (std::vector<std::string>{"video available", "video unavailable", "video opened",
                                               "video closed", "rewarded DefaultRewardedVideo"}));
}

// Every text of the shipped English table whose Vietnamese differs: none may show in a Vietnamese run.
std::set<std::string> EnglishOnlyTexts() {
    // Reads one language file into id and text. Each line is split at its first bar, lines without
    // one are skipped, and a written \n becomes a real line break so that texts compare equal to
    // what a Text holds.
    auto table = [](const std::string& code) {
        std::map<std::string, std::string> texts;
        auto file = FileSystem::ReadText(
            FileSystem::Join(Application::streamingAssetsPath(), "Localizations/" + code + ".txt"));
        EXPECT_TRUE(file) << code;
        // A missing file gives an empty table, and so an empty result, which the caller's check
        // for a known English text turns into a failure.
        std::istringstream lines(file ? *file : std::string());
        for (std::string line; std::getline(lines, line);) {
            size_t bar = line.find('|');
            if (bar == std::string::npos) continue;
            std::string text = line.substr(bar + 1);
            size_t at = 0;
            while ((at = text.find("\\n", at)) != std::string::npos) text.replace(at, 2, "\n");
            texts.emplace(line.substr(0, bar), text);
        }
        return texts;
    };
    auto en = table("EN"), vi = table("VI");
    std::set<std::string> only;
    // Texts that are the same in both languages, or have no Vietnamese entry, are left out, since
    // seeing them on screen proves nothing. The count comes first so that the lookup does not
    // insert an empty entry.
    for (auto& [id, text] : en)
        if (vi.count(id) && vi[id] != text) only.insert(text);
    return only;
}

TEST_F(AdNetworkStandInTest, InAVietnameseRunTheAdvertsSpeakVietnamese) {
    auto* localization = Entity::Create("Localization")->AddComponent<Localization>();
    localization->LoadLanguage("VI", true);
    // The language arrives over some frames, and until then a lookup gives back the id itself. The
    // wait ends after 60 frames at most, and the assertion below reports a table that never came.
    for (int i = 0; i < 60 && Localization::GetTextWithID("UI_SKIP") == "UI_SKIP"; ++i) Frames(1);
    ASSERT_EQ(Localization::GetTextWithID("AD_WATCH_TO_SKIP"), "XEM ĐỂ BỎ QUA MÀN CHƠI");
    const std::set<std::string> english = EnglishOnlyTexts();
    // Guards against an empty set, with which every check below would pass.
    ASSERT_TRUE(english.count("WATCH TO SKIP THE LEVEL"));
    // Empty texts are skipped and the rest counted, so a screen that shows no text at all fails
    // instead of passing unnoticed.
    auto shown = [&](const char* what) {
        SCOPED_TRACE(what);
        int texts = 0;
        for (Text* t : FindObjectsOfType<Text>()) {
            if (t->text.empty()) continue;
            ++texts;
            EXPECT_EQ(english.count(t->text), 0u) << t->entity().name() << " says \"" << t->text << "\"";
        }
        EXPECT_GT(texts, 0);
    };
    Preferences::SetFloat("ads_video_length", 2);
    Preferences::SetFloat("ads_close_delay", 1);
    AdNetworkStandIn& net = Network();
    net.Init("key");
    Seconds(1.1);
    net.LoadBanner();
    net.DisplayBanner();
    Seconds(1.1);
    shown("banner");
    ASSERT_TRUE(net.IsRewardedVideoAvailable());
    net.ShowRewardedVideo();
    // Halfway through the 2 s video; the 1.5 s after it runs past the end, so the reward text is
    // checked as well.
    Seconds(1);
    shown("rewarded video");
    Seconds(1.5);
    ASSERT_NE(Named("AdReward"), nullptr);
    shown("reward earned");
    Named("AdClose")->GetComponent<Button>()->Press();
    net.LoadInterstitial();
    Seconds(1.1);
    ASSERT_TRUE(net.IsInterstitialReady());
    net.ShowInterstitial();
    // Half of the 1 s close delay, so the count-down's own text is still on screen.
    Seconds(0.5);
    shown("interstitial");
}

TEST_F(AdNetworkStandInTest, AnAdvertOnScreenAllocatesNothingPerFrame) {
    // Long enough that the video is still playing when the count ends, 150 frames into 1800.
    Preferences::SetFloat("ads_video_length", 30);
    AdNetworkStandIn& net = Network();
    net.Init("key");
    net.LoadBanner();
    net.DisplayBanner();
    Seconds(1.1);
    net.ShowRewardedVideo();
    // Building the overlay may allocate; these frames let it settle before counting starts.
    Frames(30);
    ASSERT_NE(Named("AdRewardedVideoOverlay"), nullptr);
    size_t count = 0;
    {
        // Only the 120 frames fall within the counter's life. The result is copied out and checked
        // after the block, so the test framework's own allocations are not counted.
        testsupport::AllocationCounter counter;
        Frames(120);
        count = counter.count();
    }
    EXPECT_EQ(count, 0u);
}

}  // namespace
