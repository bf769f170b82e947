// What only the SQLite store has: its write-ahead log copied into the file while it stays open, deliveries
// committed together, and the dashboard's pool of reading connections shared by more askers than it holds.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <new>
#include <stdexcept>
#include <thread>

#include "backend/Seed.h"
#include "tests/backend/TestStores.h"

namespace backend::testing {
namespace {

// Puts a SQLite store under load and checks its results through its public calls. The first test
// watches the size of the main file, and the next two let std::async tasks share one store and
// compare what the futures return with what the store reads back. The last opens the store with a
// callback that can throw on a chosen event, and follows what becomes of the deliveries around it.
// Futures are collected before the events are read, so no delivery is still under way when the
// rows are compared.
TEST(SqliteStoreTest, TheLogIsCopiedIntoTheFileWhileTheStoreIsOpen) {
    TestStore store(StoreKind::SQLITE);
    // Taken before any delivery, so the growth measured below comes from the events and not from
    // the empty database.
    const auto emptySize = std::filesystem::file_size(store.location());
    std::vector<Event> batch;
    for (int i = 0; i < 50; ++i)
        batch.push_back(
            {"level_attempts_1", std::string(200, 'x'), 1000 + i, "s" + std::to_string(i % 7), "cfg", "1.0"});
    // 40 deliveries of 50 events with 200-byte values carry 400,000 bytes of values alone, well
    // above the 204,800 bytes of growth waited for.
    for (int i = 0; i < 40; ++i) store->StoreBatch("device-" + std::to_string(i), batch);
    // Checkpoints run on their own thread a few times a second.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Ends on growth or on the deadline, whichever comes first, so the size has to be checked
    // again after the loop.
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
    // d is copied because the loop changes it while the task runs. The futures of std::async wait
    // for their tasks when destroyed, and senders is declared after store, so the store outlives
    // the tasks.
    for (int d = 0; d < DEVICES; ++d)
        senders.push_back(std::async(std::launch::async, [&, d] {
            std::vector<int64_t> ids;
            for (int b = 0; b < BATCHES; ++b) {
                std::vector<Event> batch;
                // Size, value and times all follow from b, so a row in the wrong batch shows up:
                // batch 7 has 3 events with value "7" and times 70, 71 and 72.
                for (int e = 0; e <= b % 5; ++e)
                    batch.push_back({"level_attempts_1", std::to_string(b), b * 10 + e, "s", "cfg", "1.0"});
                ids.push_back(store->StoreBatch("device-" + std::to_string(d), batch).batch);
            }
            return ids;
        }));
    std::map<int64_t, std::pair<std::string, int>> sent;  // batch id -> device, batch number
    for (int d = 0; d < DEVICES; ++d) {
        auto ids = senders[d].get();
        // Each sender appends its ids in the order it delivers, so ids[b] belongs to batch b.
        // emplace returns false in second when the id is already in the map.
        for (int b = 0; b < BATCHES; ++b)
            EXPECT_TRUE(sent.emplace(ids[b], std::pair("device-" + std::to_string(d), b)).second)
                << "batch id " << ids[b] << " given twice";
    }
    std::map<int64_t, std::vector<StoredEvent>> stored;
    for (const StoredEvent& e : store->Events()) stored[e.batch].push_back(e);
    // With equal sizes, and at() below throwing on an id that no sender was given, the stored ids
    // are exactly the returned ones.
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
    // A whole number of hours in milliseconds, 1,728,000,000,000. It does not fit in 32 bits,
    // hence the LL.
    seed.untilMs = 480000LL * 3600000;
    seed.levels = {"A", "B", "C"};
    Seed(*store, seed);
    const int64_t from = 0, to = seed.untilMs + 3600000;
    // Asked before the other askers start. Nothing is written after seeding, so later answers must
    // equal this one, and the check for rows keeps the comparison from passing on empty results.
    const auto expected = store->Dashboard(DashboardQuery::LEVEL_COUNTS, from, to);
    ASSERT_FALSE(expected.empty());
    std::vector<std::future<std::vector<DashboardRow>>> answers;
    for (int i = 0; i < 12; ++i)
        answers.push_back(std::async(std::launch::async, [&, i] {
            return store->Dashboard(i % 2 ? DashboardQuery::LEVEL_COUNTS : DashboardQuery::ADVERTS, from, to);
        }));
    // Asked while the 12 tasks may still be running. Odd askers are compared with the level
    // counts, even ones with this answer.
    const auto adverts = store->Dashboard(DashboardQuery::ADVERTS, from, to);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(answers[i].get(), i % 2 ? expected : adverts) << "asker " << i;
}

// A delivery that fails in the middle: it is reported failed and leaves none of its events, the deliveries
// committed with it are either stored or told to resend (all stored, after a store error), and the next ones
// are not kept waiting for a commit that never ends.
TEST(SqliteStoreTest, AFailureOfAnyKindMidDeliveryReleasesItsGroup) {
    struct Case {
        const char* name;
        std::function<void()> fail;
        bool othersStored;  // a store error leaves the failing delivery out and commits the rest
    };
    // The int is not derived from std::exception, so a handler for that class alone would miss it.
    // Only the store error expects the other deliveries to be stored.
    const std::vector<Case> cases = {
        {"runtime_error", [] { throw std::runtime_error("injected"); }, false},
        {"bad_alloc", [] { throw std::bad_alloc(); }, false},
        {"not an exception class", [] { throw 7; }, false},
        {"store error", [] { throw StoreError("injected"); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto folder = std::filesystem::temp_directory_path() / ("zp-backend-test-" + NewUserId());
        std::filesystem::create_directories(folder);
        {
            // The callback refers to c and is used by the store, which is closed at the end of the
            // inner block while c still exists.
            auto store = OpenSqliteStore((folder / "backend.sqlite").string(), [&](const Event& e) {
                if (e.eventName == "boom") c.fail();
            });
            // The chosen event comes last, so with "boom" two good events precede the failure and
            // must not remain.
            auto batch = [](const std::string& last) {
                return std::vector<Event>{{"level_attempts_1", "1", 1000, "s", "cfg", "1.0"},
                                          {"level_attempts_1", "2", 1001, "s", "cfg", "1.0"},
                                          {last, std::nullopt, 1002, "s", "cfg", "1.0"}};
            };
            EXPECT_ANY_THROW(store->StoreBatch("faulty", batch("boom")));

            // Deliveries from many devices at once, one of them failing: several share a group with it.
            constexpr int DEVICES = 24;
            std::vector<std::future<bool>> senders;  // true: reported stored
            for (int d = 0; d < DEVICES; ++d)
                senders.push_back(std::async(std::launch::async, [&, d] {
                    // Catches everything because one case throws an int. Otherwise get() would
                    // rethrow the exception in the test's own thread.
                    try {
                        store->StoreBatch("device-" + std::to_string(d),
                                          batch(d == 5 ? "boom" : "game_started"));
                        return true;
                    } catch (...) {
                        return false;
                    }
                }));
            std::map<std::string, size_t> stored;
            std::vector<bool> reported(DEVICES);
            for (int d = 0; d < DEVICES; ++d) {
                // get() alone would wait without limit, so a delivery that never finishes is
                // detected here first.
                ASSERT_EQ(senders[d].wait_for(std::chrono::seconds(10)), std::future_status::ready)
                    << "device-" << d << " still waits: the group was never released";
                reported[d] = senders[d].get();
            }
            EXPECT_FALSE(reported[5]);
            // Fails only for a good device not reported stored in the store error case. In the
            // other cases either report is accepted here and compared with the rows below.
            for (int d = 0; d < DEVICES; ++d)
                EXPECT_TRUE(!c.othersStored || d == 5 || reported[d]) << "device-" << d;

            // Resent after the failure, the good deliveries are taken.
            auto later = std::async(std::launch::async,
                                    [&] { return store->StoreBatch("later", batch("game_started")); });
            ASSERT_EQ(later.wait_for(std::chrono::seconds(10)), std::future_status::ready)
                << "the store stalled";
            EXPECT_EQ(later.get().stored, 3u);

            for (const StoredEvent& e : store->Events()) ++stored[e.nbUid];
            EXPECT_EQ(stored.count("faulty"), 0u);
            EXPECT_EQ(stored.count("device-5"), 0u);
            for (int d = 0; d < DEVICES; ++d) {
                if (d == 5) continue;
                // operator[] adds a zero for a device without rows, which matches the 0 expected
                // after a failed report. A partly stored delivery would give 1 or 2 and fail
                // either way.
                EXPECT_EQ(stored["device-" + std::to_string(d)], reported[d] ? 3u : 0u)
                    << "device-" << d << (reported[d] ? " reported stored" : " told to resend");
            }
        }
        // Runs after the inner block has closed the store. The error_code overload does not throw
        // on a file system error, so a folder left behind does not fail the test.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
}

}  // namespace
}  // namespace backend::testing
