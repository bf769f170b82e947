// Cross promotion against a loopback backend: the campaign fetch and its fallbacks, installed apps left out,
// the image downloads (bad and cut ones never show), the tile's rotation, sprite-sheet frames, store links,
// the impression and click links, native ads and the replacement when nothing can show.
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "core/GameApplication.h"
#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/Preferences.h"
#include "engine/core/Routine.h"
#include "engine/device/Sdks.h"
#include "engine/render/Material.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "monetisation/CrossPromo.h"
#include "monetisation/NativeAdStandIn.h"
#include "monetisation/ToFileDownloadHandler.h"
#include "sdk/TrackingManager.h"
#include "tests/sdk/FakeBackend.h"
#include "ui/MenuServices.h"

using engine::Vector4;

namespace {

// Checks the cross promotion tile by setting campaign JSON and images on a fake server, letting a
// fetch run to its end, and then asking for one campaign after another on a tile. A test sets its
// answers, installed apps and preferences first, steps frames until the fetch is over, and reads
// the outcome from the tile, the opened links, the tracking queue and the requests the server
// received. Some tests skip the network and put data straight into the campaign list or the
// default campaign. The last test drives the download handler alone, with no server.
std::string Png(int width, int height) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4, 200);
    std::string out;
    // The encoder hands its output to a callback, and appending keeps the bytes whole however many
    // pieces it comes in. The last argument is the row length in bytes, width times four channels.
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            static_cast<std::string*>(context)->append(static_cast<const char*>(data), size);
        },
        &out, width, height, 4, pixels.data(), width * 4);
    return out;
}

// Both links start empty, so a campaign built here directly reports no impression or click to the
// server; Served fills them in. The id also makes the name, so "A" shows as "Game A" on the tile.
nlohmann::json Campaign(const std::string& id, const std::string& bundle, const std::string& image) {
    return {{"imageLink", image}, {"clickedLink", ""},  {"name", "Game " + id}, {"impressionLink", ""},
            {"campaignId", id},   {"bundleId", bundle}, {"appId", id},          {"resolution", "128x128"}};
}

class CrossPromoTest : public SdkServiceTest {
protected:
    // The base SetUp goes first because it installs the null device and points gameInfo at the
    // server. The Frame child is made before the tile is asked for, and later tests read its
    // active flag to see whether the placeholder shows.
    void SetUp() override {
        SdkServiceTest::SetUp();
        MenuServices::Reset();
        promo = CrossPromo::GetOrCreate();
        slot = engine::Entity::Create("CrossPromoSlot");
        frame = engine::Entity::Create("Frame", slot);
        tile = CrossPromo::TileFor(slot);
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use the tile
        // without checking it again.
        ASSERT_NE(tile, nullptr);
    }
    void TearDown() override {
        MenuServices::Reset();
        SdkServiceTest::TearDown();
    }
    // A campaign whose image and links live on the backend.
    nlohmann::json Served(const std::string& id, const std::string& bundle, std::string image) {
        // Each id gets paths of its own, so Count("/imp/B") counts one campaign's requests. The
        // image goes out as application/json, Answer's default, so a campaign shows here only if
        // the download judges the bytes and not the header.
        backend.Answer("/img/" + id, 200, std::move(image));
        backend.Answer("/imp/" + id, 200, "ok");
        backend.Answer("/click/" + id, 200, "ok");
        nlohmann::json c = Campaign(id, bundle, backend.Url("/img/" + id));
        c["impressionLink"] = backend.Url("/imp/" + id);
        c["clickedLink"] = backend.Url("/click/" + id);
        return c;
    }
    // The tests read textures right after this returns, so they rely on isChecking staying true
    // until the images are in, not just the list. A failed ASSERT leaves only this helper, and the
    // calling test goes on with its own checks.
    void Fetch() {
        promo->CheckCrossPromoLink(gameInfo);
        ASSERT_TRUE(RunUntil([&] { return !promo->isChecking; }));
    }
    // The suffix lets one comparison check the order of the list and which campaigns got a
    // texture.
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (auto& d : promo->cpData) names.push_back(d.response.name + (d.texture ? "" : " (no image)"));
        return names;
    }
    // Looks only at events still waiting in the tracking queue. For cross promotion events the
    // value is the campaign id, so "B" counts that campaign alone.
    size_t TrackedCount(const std::string& name, const std::string& value) {
        size_t n = 0;
        for (auto& e : Nubrisk::SDK::TrackingManager::Instance()->GetQueue())
            if (e.eventName == name && e.value == value) ++n;
        return n;
    }
    void GiveDefault() {
        promo->defaultData.response.name = "Default game";
        promo->defaultData.response.bundleId = "com.nubrisk.default";
        // Png runs twice, once for the bytes and once for the length. Equal input gives equal
        // output, and the temporary strings live until the whole expression ends, so the pointer
        // stays valid during the call.
        promo->defaultData.texture =
            engine::Texture2D::FromImageBytes(Png(256, 256).data(), Png(256, 256).size());
        // The cell and grid sizes are derived from the texture and the resolution, so this has to
        // come after the texture is set.
        CrossPromo::UpdateCrossPromoImageInfo(promo->defaultData);
    }

    // Plain pointers that the fixture does not delete; SetUp fills them again for each test.
    CrossPromo* promo = nullptr;
    engine::Entity* slot = nullptr;
    engine::Entity* frame = nullptr;
    CrossPromoButton* tile = nullptr;
};

TEST_F(CrossPromoTest, InstalledFirstCampaignIsLeftOutAndTheOthersRotate) {
    // Filled before the fetch, because an installed app has to be dropped before its image is
    // requested.
    device->installed.insert("com.a");
    backend.Answer(
        "/player/promo/fetch/v2", 200,
        nlohmann::json::array({Served("A", "com.a", Png(256, 256)), Served("B", "com.b", Png(256, 256)),
                               Served("C", "com.c", Png(256, 256))})
            .dump());
    Fetch();
    EXPECT_EQ(Names(), (std::vector<std::string>{"Game B", "Game C"}));
    EXPECT_EQ(backend.Count("/img/A"), 0u) << "an installed app's image is never fetched";

    auto fetch = backend.Received("/player/promo/fetch/v2");
    ASSERT_EQ(fetch.size(), 1u);
    EXPECT_EQ(fetch[0].method, "POST");
    EXPECT_EQ(fetch[0].token, FakeBackend::TOKEN);
    auto body = nlohmann::json::parse(fetch[0].body);
    EXPECT_EQ(body["bundleId"], "com.nubrisk.zombieparty");
    EXPECT_TRUE(body.contains("nbUid") && body.contains("platform"));

    std::vector<std::string> shown;
    // Three turns over two campaigns show the wrap: B, C, then B again. That gives B two
    // impressions and C one, which the counts below rely on.
    for (int i = 0; i < 3; ++i) {
        promo->UpdateButton(tile, true);
        shown.push_back(tile->GameName->text);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"Game B", "Game C", "Game B"}));
    EXPECT_EQ(TrackedCount("impression_cross_promo", "B"), 2u);
    EXPECT_EQ(TrackedCount("impression_cross_promo", "C"), 1u);
    // The tracking events are in the queue as soon as the tile updates, but the impression links
    // go out over HTTP and arrive some frames later, so these counts are polled.
    EXPECT_TRUE(RunUntil([&] { return backend.Count("/imp/B") == 2 && backend.Count("/imp/C") == 1; }));
    EXPECT_TRUE(frame->activeSelf() == false) << "the placeholder hides behind content";

    tile->OnButtonPressed();  // B is showing again
    EXPECT_EQ(TrackedCount("clicked_cross_promo", "B"), 1u);
    ASSERT_EQ(device->openedUrls.size(), 1u);
    // The equals sign inside the referrer is encoded twice: "=" becomes %3D, and its percent sign
    // then becomes %25, giving %253D. One round of decoding leaves campaign_id%3DB, still a single
    // parameter value.
    EXPECT_EQ(device->openedUrls[0], "market://details?id=com.b&referrer=campaign_id%253DB");
    EXPECT_TRUE(RunUntil([&] { return backend.Count("/click/B") == 1; }));
    // The list as received is kept for the next run's fallback.
    EXPECT_NE(engine::Preferences::GetString(CrossPromo::PROMO_SAVE), "");
}

TEST_F(CrossPromoTest, BadImagesAreSkippedAndNeverCached) {
    std::string png = Png(256, 256);
    // Half a PNG sent as a complete answer with status 200: the transfer itself succeeds, so only
    // decoding can turn it down.
    backend.Answer("/cut", 200, png.substr(0, png.size() / 2));
    nlohmann::json cut = Campaign("Cut", "com.cut", backend.Url("/cut"));
    // No answer is set for this path, so the server replies 404.
    nlohmann::json missing = Campaign("Missing", "com.missing", backend.Url("/nothing-here"));
    // The positions matter: Missing is entry 2, the index passed to CachedImagePath below. Wide is
    // one pixel over the side limit and Edge is exactly on it, so the limit itself is still
    // accepted.
    backend.Answer("/player/promo/fetch/v2", 200,
                   nlohmann::json::array({Served("Text", "com.t", "this is not an image"), cut, missing,
                                          Served("Wide", "com.w", Png(CrossPromo::MAX_IMAGE_SIDE + 1, 4)),
                                          Served("Good", "com.g", png),
                                          Served("Edge", "com.e", Png(4, CrossPromo::MAX_IMAGE_SIDE))})
                       .dump());
    engine::LogCapture log;
    Fetch();
    // Campaigns without a usable image stay in the list at their own positions; they are only
    // passed over when the tile picks one.
    EXPECT_EQ(Names(), (std::vector<std::string>{"Game Text (no image)", "Game Cut (no image)",
                                                 "Game Missing (no image)", "Game Wide (no image)",
                                                 "Game Good", "Game Edge"}));
    EXPECT_TRUE(log.Contains("is not an image"));
    EXPECT_TRUE(log.Contains("image of 2049x4 is too large"));
    EXPECT_TRUE(log.Contains("/nothing-here")) << "the failed download is logged";
    EXPECT_FALSE(std::filesystem::exists(CrossPromo::CachedImagePath(2)))
        << "a failed download leaves no file";
    EXPECT_FALSE(std::filesystem::exists(CrossPromo::CachedImagePath(2) + ".tmp"));
    std::set<std::string> shown;  // only campaigns with an image take turns
    // Four turns over two usable campaigns visit both twice, and the set drops the repeats, so the
    // check does not depend on which comes first.
    for (int i = 0; i < 4; ++i) {
        promo->UpdateButton(tile, false);
        shown.insert(tile->GameName->text);
    }
    EXPECT_EQ(shown, (std::set<std::string>{"Game Good", "Game Edge"}));
}

TEST_F(CrossPromoTest, FailedOrMalformedFetchFallsBackToTheLastGoodList) {
    const std::string good = nlohmann::json::array({Served("Saved", "com.s", Png(128, 128))}).dump();
    struct Case {
        const char* what;
        int status;
        std::string body;
        std::string saved;
        std::vector<std::string> names;
        // True when a non-empty preference is left after the fetch. It does not tell whether the
        // text is still the earlier list.
        bool savedKept;
    };
    // The saved list stands in only when the request itself fails. A 200 answer that is not a list
    // clears it instead, and an empty list is a valid answer that shows nothing although a saved
    // campaign exists.
    const std::vector<Case> cases = {
        {"server error, saved list used", 500, "oops", good, {"Game Saved"}, true},
        {"malformed list, saved list deleted", 200, "[{\"name\": ", good, {}, false},
        {"object instead of list", 200, R"({"name":"x"})", "", {}, false},
        {"server error, saved list malformed", 500, "oops", "[not json", {}, false},
        {"empty list", 200, "[]", good, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Written anew for each case so that nothing leaks from the one before. The campaign list
        // is not cleared here: the first case leaves "Game Saved" in it, so the second passes only
        // if the fetch empties it.
        engine::Preferences::SetString(CrossPromo::PROMO_SAVE, c.saved);
        backend.Answer("/player/promo/fetch/v2", c.status, c.body);
        engine::LogCapture log;
        Fetch();
        EXPECT_EQ(Names(), c.names);
        EXPECT_EQ(engine::Preferences::HasKey(CrossPromo::PROMO_SAVE) &&
                      !engine::Preferences::GetString(CrossPromo::PROMO_SAVE).empty(),
                  c.savedKept);
        if (c.status != 200) {
            EXPECT_TRUE(log.Contains("[CrossPromo]Error: "));
        }
    }
}

TEST_F(CrossPromoTest, SpriteSheetCellsRunLeftToRightThenTopToBottom) {
    // Built by hand, without a fetch. Cells of 128 in a 512x256 sheet give 512/128 = 4 columns and
    // 256/128 = 2 rows.
    CrossPromo::CrossPromoData data;
    data.response = CrossPromoResponse("", "", "Sheet", "", "7", "com.sheet", "s", "128x128");
    data.texture = engine::Texture2D::FromImageBytes(Png(512, 256).data(), Png(512, 256).size());
    CrossPromo::UpdateCrossPromoImageInfo(data);
    EXPECT_EQ(data.cellSize, 128);
    EXPECT_EQ(data.gridSize.x, 4);
    EXPECT_EQ(data.gridSize.y, 2);
    // The list takes a copy, so the cell and grid sizes must be worked out before this line.
    promo->cpData.push_back(data);

    promo->UpdateButton(tile, false);
    ASSERT_EQ(tile->index, 0);
    // The first two numbers scale the texture to one cell, 1/4 by 1/2, and the last two move it to
    // the cell. The vertical offset counts from the bottom, so the top row sits at 0.5 and the
    // bottom row at 0.
    auto st = [&] { return tile->image->material->GetVector("_Texture_ST"); };
    EXPECT_EQ(st(), (Vector4{0.25f, 0.5f, 0, 0.5f})) << "frame 0 is the top-left cell";
    // 20 frames a second: each step of a little over 0.05 s is one frame.
    std::vector<Vector4> seen;
    // The extra 0.0001 s keeps rounding from leaving a step just short of a frame. Over eight
    // steps it adds up to 0.0008 s, far too little to cause an extra frame.
    for (int i = 1; i <= 8; ++i) {
        tile->Step(0.0501f);
        seen.push_back(st());
    }
    // seen[i] is taken after i + 1 steps, so seen[0] is frame 1 in the second column and seen[3]
    // is frame 4: column 4 % 4 = 0 of the second row.
    EXPECT_EQ(seen[0], (Vector4{0.25f, 0.5f, 0.25f, 0.5f}));
    EXPECT_EQ(seen[2], (Vector4{0.25f, 0.5f, 0.75f, 0.5f}));
    EXPECT_EQ(seen[3], (Vector4{0.25f, 0.5f, 0, 0})) << "frame 4 starts the bottom row";
    EXPECT_EQ(seen[6], (Vector4{0.25f, 0.5f, 0.75f, 0}));
    EXPECT_EQ(seen[7], (Vector4{0.25f, 0.5f, 0, 0.5f})) << "8 cells, then round again";
    // One second is twenty frames: from frame 0, two and a half turns of eight end on frame 4.
    tile->Step(1.0f);
    EXPECT_EQ(tile->crossPromoFrame, 4);

    // A second tile animates on a material of its own.
    CrossPromoButton* other = CrossPromo::TileFor(engine::Entity::Create("OtherSlot"));
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other->image->material, tile->image->material);
}

// Two fallbacks are told apart. Text that gives no usable cell size ends up with cells of 256, two
// across on this sheet. A size that reads well but does not fit keeps its value with a 1x1 grid:
// 512 is no multiple of 300, and 1024 is wider than the sheet.
TEST_F(CrossPromoTest, ResolutionsThatDoNotReadOrDivideShowTheWholeSheet) {
    struct Case {
        const char* resolution;
        int width, height;
        int cell;
        float cols, rows;
        bool logged;
    };
    // An empty resolution and a plain "256" pass without an error, while letters, zero and
    // negative sizes are logged.
    for (Case c :
         {Case{"128x128", 512, 256, 128, 4, 2, false}, Case{"", 512, 256, 256, 2, 1, false},
          Case{"256", 512, 256, 256, 2, 1, false}, Case{"abcx128", 512, 256, 256, 2, 1, true},
          Case{"0x0", 512, 256, 256, 2, 1, true}, Case{"-64x64", 512, 256, 256, 2, 1, true},
          Case{"300x300", 512, 256, 300, 1, 1, true}, Case{"1024x1024", 512, 256, 1024, 1, 1, true}}) {
        SCOPED_TRACE(c.resolution);
        CrossPromo::CrossPromoData data;
        data.response.resolution = c.resolution;
        std::string png = Png(c.width, c.height);
        data.texture = engine::Texture2D::FromImageBytes(png.data(), png.size());
        engine::LogCapture log;
        CrossPromo::UpdateCrossPromoImageInfo(data);
        EXPECT_EQ(data.cellSize, c.cell);
        EXPECT_EQ(data.gridSize.x, c.cols);
        EXPECT_EQ(data.gridSize.y, c.rows);
        EXPECT_EQ(log.Count(engine::LogLevel::Error) > 0, c.logged);
    }
}

TEST_F(CrossPromoTest, StoreLinkForms) {
    struct Case {
        const char* campaignId;
        const char* bundleId;
        const char* link;
    };
    // Without a campaign id the referrer is left out. Without a bundle id there is no page to
    // open, so the link is empty even when a campaign id is set.
    for (Case c :
         {Case{"", "com.x", "market://details?id=com.x"},
          Case{"42", "com.x", "market://details?id=com.x&referrer=campaign_id%253D42"}, Case{"42", "", ""}}) {
        SCOPED_TRACE(c.campaignId);
        CrossPromoResponse r;
        r.campaignId = c.campaignId;
        r.bundleId = c.bundleId;
        EXPECT_EQ(CrossPromo::StoreLink(r), c.link);
    }
    // The default campaign opens its store page too, without impression or click events.
    GiveDefault();
    promo->UpdateButton(tile, true);
    // An index of -1 means the tile shows no entry of the campaign list, here because the default
    // campaign fills it.
    EXPECT_EQ(tile->index, -1);
    tile->OnButtonPressed();
    ASSERT_EQ(device->openedUrls.size(), 1u);
    EXPECT_EQ(device->openedUrls[0], "market://details?id=com.nubrisk.default");
    EXPECT_EQ(TrackedCount("clicked_cross_promo", ""), 0u);
}

TEST_F(CrossPromoTest, AFailingClickLinkIsLoggedAndTheStoreStillOpens) {
    RefusingPort refusing;
    nlohmann::json c = Served("F", "com.f", Png(128, 128));
    // Only the click link is replaced; the list, the image and the impression link still come from
    // the working server.
    c["clickedLink"] = refusing.Url("/click");
    backend.Answer("/player/promo/fetch/v2", 200, nlohmann::json::array({c}).dump());
    Fetch();
    promo->UpdateButton(tile, true);
    engine::LogCapture log;
    tile->OnButtonPressed();
    // Checked right after the press, before any frame runs, so opening the store must not wait for
    // the click request. The failure is logged later, which is why the next check polls.
    EXPECT_EQ(device->openedUrls.size(), 1u);
    EXPECT_TRUE(RunUntil([&] { return log.Contains("failed"); }));
    EXPECT_TRUE(log.Contains(refusing.Url("/click")));
}

TEST_F(CrossPromoTest, NothingToShowHidesTheTileAndShowsTheReplacement) {
    // Nothing was fetched and no default is set, so the tile switches itself off. The second
    // UpdateButton below must switch the same tile on again.
    promo->UpdateButton(tile, true);
    EXPECT_FALSE(tile->entity().activeSelf());
    EXPECT_TRUE(frame->activeSelf());
    EXPECT_FALSE(tile->hasContent);
    // With the default campaign it shows that instead.
    GiveDefault();
    promo->UpdateButton(tile, true);
    EXPECT_TRUE(tile->entity().activeSelf());
    EXPECT_FALSE(frame->activeSelf());
    EXPECT_EQ(tile->GameName->text, "Default game");
}

TEST_F(CrossPromoTest, NativeAdsOnlyOnTheResultViewAndOnlyWithoutCampaigns) {
    Monetisation::NativeAdStandIn::Install();
    engine::Preferences::SetFloat("native_ads_latency", 0);
    GiveDefault();
    GameApplication* app = GameApplication::Instance();
    if (!app) app = engine::Entity::Create("GameApplication")->AddComponent<GameApplication>();
    app->SetupAdNetworks();
    engine::LogCapture log;
    // Frames of 0.25 s make game time run well ahead of the ten real seconds allowed.
    ASSERT_TRUE(RunUntil([&] { return !promo->nativeAdItems.empty(); }, 10, 0.25f));
    EXPECT_TRUE(log.Contains("Native ad loaded and is valid."));

    // A default campaign is set and an ad is ready, so the flag alone decides: false gives the
    // default, true gives the ad. The end of the test adds a campaign with an image, which goes
    // ahead of both.
    promo->UpdateButton(tile, false);  // settings and update views
    EXPECT_EQ(tile->index, -1);
    promo->UpdateButton(tile, true);  // result view
    ASSERT_EQ(tile->index, CrossPromo::NATIVE_AD_INDEX);
    EXPECT_EQ(promo->nativeAdButton.Get(), tile);
    // Taken before the ad is let go, so that it can still be asked whether it is done and be
    // looked for in the list afterwards.
    auto item = tile->nativeAdItem;
    auto* panel = tile->nativeAdPanel.Get();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->entity().activeSelf());
    EXPECT_FALSE(panel->advertiserName->text.empty());

    // A second tile gets no native ad while the first holds one.
    CrossPromoButton* other = CrossPromo::TileFor(engine::Entity::Create("OtherSlot"));
    promo->UpdateButton(other, true);
    EXPECT_EQ(other->index, -1);

    // Covering the view lets go of the ad: the tile shows the default, the ad is done and released.
    MenuServices::ClearNativeAd();
    EXPECT_EQ(tile->index, -1);
    EXPECT_EQ(promo->nativeAdButton.Get(), nullptr);
    EXPECT_TRUE(item->IsDone());
    // The ad is done at once, but its removal from the list is checked only after a frame has run.
    Frames(1);
    for (auto& held : promo->nativeAdItems) EXPECT_NE(held, item);

    // With a campaign image, the result view shows the campaign, not the ad.
    CrossPromo::CrossPromoData data;
    data.response.name = "Campaign";
    data.texture = engine::Texture2D::FromImageBytes(Png(128, 128).data(), Png(128, 128).size());
    CrossPromo::UpdateCrossPromoImageInfo(data);
    promo->cpData.push_back(data);
    promo->UpdateButton(tile, true);
    EXPECT_EQ(tile->index, 0);
}

TEST_F(CrossPromoTest, AFailedNativeAdIsLoggedAndNoMoreAreAsked) {
    Monetisation::NativeAdStandIn::Install();
    engine::Preferences::SetFloat("native_ads_latency", 0);
    engine::Preferences::SetInt("native_ads_fail", 1);
    GameApplication* app = GameApplication::Instance();
    if (!app) app = engine::Entity::Create("GameApplication")->AddComponent<GameApplication>();
    app->SetupAdNetworks();
    engine::LogCapture log;
    ASSERT_TRUE(RunUntil([&] { return log.Contains("Native ad failed to load with error: "); }, 10, 0.25f));
    // Forty frames of 0.25 s give ten seconds of game time in which another ad could turn up. The
    // list must stay empty, and the request flag is expected to stay set after the failure.
    Frames(40, 0.25f);
    EXPECT_TRUE(promo->isRequestingNativeAd);
    EXPECT_TRUE(promo->nativeAdItems.empty());
    promo->UpdateButton(tile, true);
    EXPECT_TRUE(tile->hasContent == false);
}

class ToFileDownloadHandlerTest : public EngineTest {};

TEST_F(ToFileDownloadHandlerTest, OnlyAWholeBodyBecomesTheFile) {
    std::filesystem::create_directories(dataDir);
    const std::string path = (dataDir / "data.bin").string();
    // Smaller than the ten bytes received below, so a handler that cut its input to the buffer
    // size would fail the content check.
    std::vector<uint8_t> buffer(4);
    struct Case {
        const char* what;
        bool complete;
        bool cancel;
        bool kept;
    };
    for (Case c : {Case{"whole", true, false, true}, Case{"cut", false, false, false},
                   Case{"cancelled", false, true, false}}) {
        SCOPED_TRACE(c.what);
        // The unnamed stream closes at the end of this statement, so the old file is on disk
        // before the handler is built, and the handler's constructor has to remove it.
        std::ofstream(path) << "old campaign";
        {
            // The inner scope destroys the handler before the files are checked, so whatever its
            // destructor does is part of the result.
            ToFileDownloadHandler handler(buffer, path);
            EXPECT_FALSE(std::filesystem::exists(path)) << "the old campaign's image never stands in";
            std::string error;
            ASSERT_TRUE(handler.Open(&error));
            EXPECT_TRUE(handler.Receive("0123456789", 10, &error));
            // An empty piece is refused and leaves the count at ten.
            EXPECT_FALSE(handler.Receive("", 0, &error));
            EXPECT_EQ(handler.received, 10);
            // Nothing here tells the handler a total length, so progress stays at 0 even with ten
            // bytes in.
            EXPECT_EQ(handler.GetProgress(), 0.0f);
            if (c.cancel) handler.Cancel();
            // Called after Cancel too, and must not bring a cancelled download back as a finished
            // file.
            handler.Finish(c.complete, &error);
        }
        EXPECT_EQ(std::filesystem::exists(path), c.kept);
        EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
        if (c.kept) {
            std::ifstream in(path);
            std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_EQ(got, "0123456789");
        }
    }
}

}  // namespace
