// What only the SQLite store has: its write-ahead log copied into the file while it stays open, deliveries
// committed together, and the dashboard's pool of reading connections shared by more askers than it holds.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <map>
#include <thread>

#include "backend/Seed.h"
#include "tests/backend/TestStores.h"

namespace backend::testing {
namespace {

TEST(SqliteStoreTest, TheLogIsCopiedIntoTheFileWhileTheStoreIsOpen) {
    TestStore store(StoreKind::SQLITE);
    const auto emptySize = std::filesystem::file_size(store.location());
    std::vector<Event> batch;
    for (int i = 0; i < 50; ++i)
        batch.push_back(
            {"level_attempts_1", std::string(200, 'x'), 1000 + i, "s" + std::to_string(i % 7), "cfg", "1.0"});
    for (int i = 0; i < 40; ++i) store->StoreBatch("device-" + std::to_string(i), batch);
    // Checkpoints run on their own thread a few times a second.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::filesystem::file_size(store.location()) < emptySize + 200 * 1024 &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_GE(std::filesystem::file_size(store.location()), emptySize + 200 * 1024)
        << "the events are still only in the log";
}

TEST(SqliteStoreTest, BatchesDeliveredTogetherAreEachStoredWholeUnderTheirOwnId) {
    TestStore store(StoreKind::SQLITE);
    constexpr int DEVICES = 16, BATCHES = 40;
    std::vector<std::future<std::vector<int64_t>>> senders;
    for (int d = 0; d < DEVICES; ++d)
        senders.push_back(std::async(std::launch::async, [&, d] {
            std::vector<int64_t> ids;
            for (int b = 0; b < BATCHES; ++b) {
                std::vector<Event> batch;
                for (int e = 0; e <= b % 5; ++e)
                    batch.push_back({"level_attempts_1", std::to_string(b), b * 10 + e, "s", "cfg", "1.0"});
                ids.push_back(store->StoreBatch("device-" + std::to_string(d), batch).batch);
            }
            return ids;
        }));
    std::map<int64_t, std::pair<std::string, int>> sent;  // batch id -> device, batch number
    for (int d = 0; d < DEVICES; ++d) {
        auto ids = senders[d].get();
        for (int b = 0; b < BATCHES; ++b)
            EXPECT_TRUE(sent.emplace(ids[b], std::pair("device-" + std::to_string(d), b)).second)
                << "batch id " << ids[b] << " given twice";
    }
    std::map<int64_t, std::vector<StoredEvent>> stored;
    for (const StoredEvent& e : store->Events()) stored[e.batch].push_back(e);
    ASSERT_EQ(stored.size(), sent.size());
    for (const auto& [id, events] : stored) {
        const auto& [device, b] = sent.at(id);
        ASSERT_EQ(events.size(), static_cast<size_t>(b % 5 + 1)) << "batch " << id;
        for (size_t e = 0; e < events.size(); ++e) {
            EXPECT_EQ(events[e].nbUid, device);
            EXPECT_EQ(events[e].event.value, std::to_string(b));
            EXPECT_EQ(events[e].event.timeInMs, b * 10 + static_cast<int64_t>(e));
        }
    }
}

TEST(SqliteStoreTest, MoreAskersThanReadersAllGetTheWholeAnswer) {
    TestStore store(StoreKind::SQLITE);
    SeedSettings seed;
    seed.devices = 30;
    seed.days = 2;
    seed.untilMs = 480000LL * 3600000;
    seed.levels = {"A", "B", "C"};
    Seed(*store, seed);
    const int64_t from = 0, to = seed.untilMs + 3600000;
    const auto expected = store->Dashboard(DashboardQuery::LEVEL_COUNTS, from, to);
    ASSERT_FALSE(expected.empty());
    std::vector<std::future<std::vector<DashboardRow>>> answers;
    for (int i = 0; i < 12; ++i)
        answers.push_back(std::async(std::launch::async, [&, i] {
            return store->Dashboard(i % 2 ? DashboardQuery::LEVEL_COUNTS : DashboardQuery::ADVERTS, from, to);
        }));
    const auto adverts = store->Dashboard(DashboardQuery::ADVERTS, from, to);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(answers[i].get(), i % 2 ? expected : adverts) << "asker " << i;
}

}  // namespace
}  // namespace backend::testing
