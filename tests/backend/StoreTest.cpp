// One suite for both stores: whatever the server relies on must hold on SQLite and on PostgreSQL alike.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <set>
#include <thread>
#include <tuple>

#include <fmt/format.h>

#include "tests/backend/TestStores.h"

namespace backend::testing {
namespace {

// Runs the same checks against a SQLite and a PostgreSQL store, chosen by the test parameter.
// GoogleTest builds a new fixture for each test and parameter, so a test starts with its own fresh
// store, and the exact row counts below depend on that. Tests write through the store, sometimes
// reopen it or share it between threads, and then compare what it reads back. Threads are joined
// before their results are examined. The instantiation near the end supplies the two kinds, and a
// separate plain test covers locations that cannot be opened.
class StoreTest : public ::testing::TestWithParam<StoreKind> {
protected:
    // GoogleTest sets the parameter before it constructs the fixture, so GetParam() can be used in
    // a member initializer.
    TestStore store{GetParam()};
};

// Only the id and the advertising id vary: "device-b" gives "ad-device-b". The other fields are
// the same for every device, so tests can expect them as constants.
Device MakeDevice(const std::string& id) {
    return {id, "ad-" + id, "com.zp.game", "Android", "VN", "Pixel", "14"};
}

// The value follows from the name, so "loading_start" carries "v-loading_start". An empty name
// still gives a valid Event here; it is the store that refuses it.
Event MakeEvent(const std::string& name, int64_t time) {
    return {name, "v-" + name, time, "session-1", "cfg-1", "1.2-42"};
}

TEST_P(StoreTest, UserIdIsIssuedOncePerDeviceAndKept) {
    std::string first = store->UserFor(MakeDevice("device-a"));
    std::string second = store->UserFor(MakeDevice("device-b"));
    EXPECT_EQ(first.size(), 32u);
    EXPECT_NE(first, second);
    EXPECT_EQ(store->UserFor(MakeDevice("device-a")), first);

    // After reopening, the id can only come from what was stored, not from memory of the earlier
    // calls.
    store.Reopen();
    EXPECT_EQ(store->UserFor(MakeDevice("device-a")), first);
    auto users = store->Users();
    ASSERT_EQ(users.size(), 2u);
    std::map<std::string, User> byDevice;
    // Keyed by device id so that the checks do not depend on the order in which Users() lists the
    // rows.
    for (const User& u : users) byDevice[u.device.developerDeviceId] = u;
    EXPECT_EQ(byDevice["device-a"].nbUid, first);
    EXPECT_EQ(byDevice["device-b"].device.advertisingId, "ad-device-b");
    EXPECT_EQ(byDevice["device-b"].device.country, "VN");
}

// A device whose first requests overlap (a retry while the first is under way) still gets one id.
TEST_P(StoreTest, FirstRequestsOfOneDeviceAtOnceGetOneId) {
    // Sized before the threads start, so each writes to its own element and the vector never
    // moves; no lock is needed.
    std::vector<std::string> ids(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < ids.size(); ++i)
        threads.emplace_back([&, i] { ids[i] = store->UserFor(MakeDevice("racing-device")); });
    for (auto& t : threads) t.join();
    // The set drops duplicates, so size 1 means all eight callers got the same id. The user count
    // then shows that no extra row was stored for the losers of the race.
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), 1u);
    EXPECT_EQ(store->Users().size(), 1u);
}

TEST_P(StoreTest, ConfigForPicksTheNewestPublicationThatApplies) {
    // The body is built from cfgId alone, so publishing the same cfgId twice gives the same body.
    // The repeated "everyone" at the end depends on this, since another body under a known cfgId
    // is refused.
    auto publish = [&](std::string cfgId, std::optional<std::string> bundle, std::optional<int64_t> min,
                       std::optional<int64_t> max) {
        store->Publish({cfgId, bundle, min, max, R"({"cfgId":")" + cfgId + R"("})"});
    };
    EXPECT_FALSE(store->ConfigFor("com.zp.game", 42));
    publish("everyone", std::nullopt, std::nullopt, std::nullopt);
    publish("game-old-builds", "com.zp.game", std::nullopt, 41);
    publish("game-40-50", "com.zp.game", 40, 50);
    publish("other-app", "com.other", std::nullopt, std::nullopt);
    publish("game-from-60", "com.zp.game", 60, std::nullopt);

    struct Case {
        std::string bundle;
        int64_t build;
        std::string expected;
    };
    // Among the publications whose bundle and build range match, the latest wins. For build 40
    // both "game-old-builds" (up to 41) and "game-40-50" match, and the second was published
    // later. Build 55 lies above 50 and below 60, so only "everyone" is left.
    for (const Case& c : std::vector<Case>{
             {"com.zp.game", 42, "game-40-50"},
             {"com.zp.game", 40, "game-40-50"},  // bounds are inclusive
             {"com.zp.game", 50, "game-40-50"},
             {"com.zp.game", 39, "game-old-builds"},  // below the newer range: the older publication
             {"com.zp.game", 55, "everyone"},         // no bundle-specific one applies
             {"com.zp.game", 60, "game-from-60"},
             {"com.other", 42, "other-app"},
             {"com.unknown", 42, "everyone"},
             {"", 0, "everyone"},
         }) {
        auto found = store->ConfigFor(c.bundle, c.build);
        ASSERT_TRUE(found) << c.bundle << " " << c.build;
        EXPECT_EQ(found->cfgId, c.expected) << c.bundle << " " << c.build;
    }
    auto found = store->ConfigFor("com.zp.game", 45);
    ASSERT_TRUE(found);
    // These fields are optional, and comparing an empty optional with a value is unequal, so a
    // lost bound or bundle fails as well.
    EXPECT_EQ(found->minBuild, 40);
    EXPECT_EQ(found->maxBuild, 50);
    EXPECT_EQ(found->bundleId, "com.zp.game");
    EXPECT_EQ(found->body, R"({"cfgId":"game-40-50"})");

    // Publishing an older configuration again makes it the newest.
    publish("everyone", std::nullopt, std::nullopt, std::nullopt);
    // "game-40-50" still matches build 45 and is more specific, yet it loses: the order of
    // publication decides, not how narrow the target is.
    EXPECT_EQ(store->ConfigFor("com.zp.game", 45)->cfgId, "everyone");
}

// The app downloads an address only once, so one cfgId must never name two contents.
TEST_P(StoreTest, PublishRefusesAnotherBodyUnderAKnownCfgId) {
    store->Publish(
        {"cfg-1", std::nullopt, std::nullopt, std::nullopt, R"({"cfgId":"cfg-1","debugCode":"a"})"});
    // Only debugCode differs from the first body; the cfgId and the targeting are the same.
    EXPECT_THROW(store->Publish({"cfg-1", std::nullopt, std::nullopt, std::nullopt,
                                 R"({"cfgId":"cfg-1","debugCode":"b"})"}),
                 StoreError);
    EXPECT_EQ(store->ConfigBody("cfg-1"), R"({"cfgId":"cfg-1","debugCode":"a"})");
    EXPECT_FALSE(store->ConfigBody("cfg-2"));
    // The refused publication left no row behind: still exactly the first one.
    store->Publish({"cfg-2", "com.x", std::nullopt, std::nullopt, "{}"});
    // "cfg-2" is meant for com.x only, so it cannot answer for com.y and "cfg-1" must still be
    // found.
    EXPECT_EQ(store->ConfigFor("com.y", 1)->cfgId, "cfg-1");
}

TEST_P(StoreTest, NewestBuildIsSetAndReplaced) {
    EXPECT_FALSE(store->NewestBuild());
    store->SetNewestBuild(43);
    // The second call must overwrite the first value, and the reopening below shows that the
    // replacement was stored.
    store->SetNewestBuild(44);
    store.Reopen();
    EXPECT_EQ(store->NewestBuild(), 44);
}

TEST_P(StoreTest, BatchesKeepTheirEventsInOrderUnderTheirUserId) {
    int64_t first =
        store->StoreBatch("user-1", {MakeEvent("loading_start", 1), MakeEvent("loading_end", 2)}).batch;
    Event noValue = MakeEvent("completed_level", 3);
    // An event without a value must come back without one, not with an empty string; the check on
    // events[2] below tells the two apart.
    noValue.value.reset();
    int64_t second = store->StoreBatch("user-2", {noValue}).batch;
    EXPECT_NE(first, second);

    auto events = store->Events();
    // ASSERT rather than EXPECT, because the lines below index the vector and must not run when it
    // is shorter.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(store->CountEvents(), 3);
    EXPECT_EQ(events[0].nbUid, "user-1");
    EXPECT_EQ(events[0].event.eventName, "loading_start");
    EXPECT_EQ(events[0].event.value, "v-loading_start");
    EXPECT_EQ(events[0].event.timeInMs, 1);
    EXPECT_EQ(events[0].event.id, "session-1");
    EXPECT_EQ(events[0].event.cfgId, "cfg-1");
    EXPECT_EQ(events[0].event.appVersion, "1.2-42");
    EXPECT_EQ(events[0].batch, first);
    EXPECT_EQ(events[1].event.eventName, "loading_end");
    EXPECT_EQ(events[1].batch, first);
    EXPECT_EQ(events[2].nbUid, "user-2");
    EXPECT_FALSE(events[2].event.value);
    EXPECT_EQ(events[2].batch, second);
}

// A row that the database refuses halfway through a batch takes the whole batch with it, and the store
// (its connection, on PostgreSQL) keeps working afterwards.
TEST_P(StoreTest, BatchIsStoredWholeOrNotAtAll) {
    // The event with the empty name is the one refused. It stands third, so two rows come before
    // it and one after, and none of the three may remain.
    std::vector<Event> batch = {MakeEvent("a", 1), MakeEvent("b", 2), MakeEvent("", 3), MakeEvent("d", 4)};
    EXPECT_THROW(store->StoreBatch("user-1", batch), StoreError);
    EXPECT_EQ(store->CountEvents(), 0);
    // A valid batch after the failure shows that nothing of the failed one is left open or gets
    // stored along with this one.
    store->StoreBatch("user-1", {MakeEvent("after", 5)});
    auto events = store->Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].event.eventName, "after");
}

TEST_P(StoreTest, ConcurrentBatchesAreAllStoredWhole) {
    // 8 threads with 40 batches of 5 events make 320 batches and 1600 rows.
    constexpr int THREADS = 8, BATCHES = 40, EVENTS = 5;
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([&, t] {
            for (int b = 0; b < BATCHES; ++b) {
                std::vector<Event> events;
                for (int e = 0; e < EVENTS; ++e) events.push_back(MakeEvent(fmt::format("e{}", e), b));
                store->StoreBatch(fmt::format("user-{}", t), events);
            }
        });
    }
    for (auto& t : threads) t.join();
    auto events = store->Events();
    ASSERT_EQ(events.size(), size_t(THREADS * BATCHES * EVENTS));
    std::map<int64_t, std::vector<StoredEvent>> byBatch;
    // Rows are appended in the order Events() returns them, so each vector keeps the order within
    // its batch even if batches alternate in the list.
    for (const StoredEvent& e : events) byBatch[e.batch].push_back(e);
    ASSERT_EQ(byBatch.size(), size_t(THREADS * BATCHES));
    for (const auto& [batch, rows] : byBatch) {
        ASSERT_EQ(rows.size(), size_t(EVENTS)) << batch;
        for (int e = 0; e < EVENTS; ++e) {
            EXPECT_EQ(rows[e].event.eventName, fmt::format("e{}", e)) << batch;  // in order, not interleaved
            EXPECT_EQ(rows[e].nbUid, rows[0].nbUid) << batch;
        }
    }
}

// Deliveries arriving together may be written together: one that the database refuses fails alone, and the
// others around it are stored whole.
TEST_P(StoreTest, ARefusedDeliveryAmongConcurrentOnesFailsOnlyItself) {
    constexpr int THREADS = 32, BATCHES = 6;
    // Atomic because 32 threads add to them. The threads only count, and the checks are made after
    // the joins.
    std::atomic<int> refused{0}, wrongAnswers{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([&, t] {
            for (int b = 0; b < BATCHES; ++b) {
                // Six consecutive batches cover every remainder of 5, so each thread has at least
                // one bad delivery, and two when t is a multiple of 5 (b = 0 and b = 5). That
                // makes 32 + 7 = 39 bad ones out of 192.
                const bool bad = (t + b) % 5 == 0;
                std::vector<Event> events = {MakeEvent("a", b), MakeEvent(bad ? "" : "b", b),
                                             MakeEvent("c", b)};
                try {
                    StoredBatch stored = store->StoreBatch(fmt::format("user-{}", t), events);
                    // Wrong in two ways: a bad delivery was accepted, or a good one reports fewer
                    // or more events than it was given.
                    if (bad || stored.stored != events.size()) ++wrongAnswers;
                } catch (const StoreError&) {
                    // A store error is right only for a bad delivery. Another exception type is
                    // not caught here and, leaving the thread function, would end the whole test
                    // program.
                    if (bad)
                        ++refused;
                    else
                        ++wrongAnswers;
                }
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(wrongAnswers, 0);
    const int bad = refused;
    EXPECT_GT(bad, 0);
    auto events = store->Events();
    // With 39 refused, (192 - 39) * 3 = 459 events remain. A refused delivery that left its first
    // event behind would raise the count.
    ASSERT_EQ(events.size(), size_t((THREADS * BATCHES - bad) * 3));
    std::map<int64_t, std::vector<std::string>> byBatch;
    for (const StoredEvent& e : events) byBatch[e.batch].push_back(e.event.eventName);
    for (const auto& [batch, names] : byBatch)
        EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c"})) << batch;
}

TEST_P(StoreTest, CampaignsKeepTheirImagesByteForByte) {
    // The length is given because the data contains zero bytes, at which a string built from the
    // literal alone would stop. The 20 bytes include the literal's closing zero, so a zero at the
    // very end has to survive too.
    std::string image("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\x00\x01", 20);
    store->AddCampaign(
        {"promo-1", "Zombie Farm", "http://c/1", "http://i/1", "com.zp.farm", "app-1", "256x256", true},
        image);
    store->AddCampaign({"promo-2", "No Image", "", "", "com.zp.other", "app-2", "128x128", false}, "");
    // A known campaign id is refused. The count of 2 and the name of the first campaign below show
    // that the refused call neither added nor changed a row.
    EXPECT_THROW(store->AddCampaign({"promo-1", "Again", "", "", "", "", "", false}, ""), StoreError);

    auto campaigns = store->Campaigns();
    ASSERT_EQ(campaigns.size(), 2u);
    EXPECT_EQ(campaigns[0].campaignId, "promo-1");
    EXPECT_EQ(campaigns[0].name, "Zombie Farm");
    EXPECT_EQ(campaigns[0].clickedLink, "http://c/1");
    EXPECT_EQ(campaigns[0].impressionLink, "http://i/1");
    EXPECT_EQ(campaigns[0].bundleId, "com.zp.farm");
    EXPECT_EQ(campaigns[0].appId, "app-1");
    EXPECT_EQ(campaigns[0].resolution, "256x256");
    EXPECT_TRUE(campaigns[0].hasImage);
    EXPECT_FALSE(campaigns[1].hasImage);
    EXPECT_EQ(store->CampaignImage("promo-1"), image);
    // A campaign without an image and an unknown campaign both give an empty optional, so a caller
    // cannot tell them apart by this call.
    EXPECT_FALSE(store->CampaignImage("promo-2"));
    EXPECT_FALSE(store->CampaignImage("promo-3"));
}

TEST_P(StoreTest, PromoImpressionsAndClicksCountPerCampaignAndDevice) {
    // Five calls fall on three pairs of campaign and device. For "promo-1" and "u1", two
    // impressions and one click must share one row, giving 2 and 1.
    for (auto [campaign, device, action] : {std::tuple{"promo-1", "u1", PromoAction::Impression},
                                            std::tuple{"promo-1", "u1", PromoAction::Impression},
                                            std::tuple{"promo-1", "u1", PromoAction::Click},
                                            std::tuple{"promo-1", "u2", PromoAction::Impression},
                                            std::tuple{"promo-2", "u1", PromoAction::Click}})
        store->CountPromo(campaign, device, action);
    auto counts = store->PromoCounts();
    ASSERT_EQ(counts.size(), 3u);
    auto row = [](const PromoCount& c) { return std::tuple(c.campaignId, c.nbUid, c.impressions, c.clicks); };
    // Rows are compared by position, so this depends on the order PromoCounts() returns. A kind of
    // action that was never counted for a pair reads as 0.
    EXPECT_EQ(row(counts[0]), std::tuple("promo-1", "u1", 2, 1));
    EXPECT_EQ(row(counts[1]), std::tuple("promo-1", "u2", 1, 0));
    EXPECT_EQ(row(counts[2]), std::tuple("promo-2", "u1", 0, 1));
}

TEST_P(StoreTest, PushRegistrationOfAKnownTokenTakesTheNewestOwner) {
    store->RegisterPush({"token-1", "PSH", "user-1", "com.zp.game", "VN", 0});
    store->RegisterPush({"token-2", "PSH", "user-2", "com.zp.game", "US", 0});
    // Repeats the first token with another user. The row must be replaced, not added, which is why
    // two registrations are expected from three calls.
    store->RegisterPush({"token-1", "PSH", "user-3", "com.zp.game", "VN", 0});
    auto registrations = store->PushRegistrations();
    ASSERT_EQ(registrations.size(), 2u);
    std::map<std::string, PushRegistration> byToken;
    for (const auto& r : registrations) byToken[r.token] = r;
    EXPECT_EQ(byToken["token-1"].nbUid, "user-3");
    EXPECT_EQ(byToken["token-2"].country, "US");
    // The registration was passed in with 0, so a positive time must have been set by the store.
    EXPECT_GT(byToken["token-2"].updatedMs, 0);
}

TEST_P(StoreTest, TextIsStoredAsGivenNotAsSql) {
    // Quotes, backslashes, braces and commas also test the array form that PostgreSQL batches travel in.
    std::string tricky = "x'); DROP TABLE events; -- \xe2\x98\xa0 \"quoted\" back\\slash {a,b} NULL";
    // The same text goes into the user id and every text field, so each column has to carry it
    // unchanged. The word NULL inside it must stay text as well.
    store->StoreBatch(tricky, {{tricky, tricky, 7, tricky, tricky, tricky}});
    auto events = store->Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].nbUid, tricky);
    EXPECT_EQ(events[0].event.eventName, tricky);
    EXPECT_EQ(events[0].event.value, tricky);
}

// Runs each TEST_P above once per kind, with KindName supplying the part of the test name that
// tells the two apart.
INSTANTIATE_TEST_SUITE_P(Stores, StoreTest, ::testing::Values(StoreKind::SQLITE, StoreKind::POSTGRES),
                         KindName);

TEST(StoreOpenTest, UnreachableOrUnwritableStoresFailWithAMessage) {
    // The parent folder does not exist, so opening has to fail with a StoreError instead of
    // returning a store that cannot write.
    EXPECT_THROW(OpenStore("/nonexistent-folder/sub/backend.sqlite"), StoreError);
    // A port that nothing listens on (the discard port, closed on test machines).
    EXPECT_THROW(OpenStore("postgresql://postgres@127.0.0.1:9/postgres?connect_timeout=2"), StoreError);
}

}  // namespace
}  // namespace backend::testing
