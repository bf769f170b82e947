// Grouping of concurrent deliveries, without a database: a write that holds the only slot lets the others
// gather into one group; each delivery gets its own outcome; a refused group is written again one by one.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "backend/DeliveryGroups.h"
#include "backend/Store.h"

namespace backend::testing {
namespace {

struct Refused : StoreError {
    using StoreError::StoreError;
};

// Deliveries are numbers; a negative one is refused by the "database", taking its group with it.
struct FakeWriter {
    std::mutex mutex;
    std::condition_variable released;
    bool open = false;
    std::vector<size_t> groupSizes;
    std::atomic<int> writing{0}, mostWriting{0};

    std::vector<int> Write(const std::vector<const int*>& group) {
        const int now = ++writing;
        for (int seen = mostWriting; now > seen && !mostWriting.compare_exchange_weak(seen, now);) {
        }
        {
            std::unique_lock lock(mutex);
            groupSizes.push_back(group.size());
            released.wait(lock, [&] { return open; });
        }
        --writing;
        std::vector<int> outcomes;
        for (const int* d : group) {
            if (*d < 0) throw Refused("refused");
            outcomes.push_back(*d * 10);
        }
        return outcomes;
    }
    size_t Started() {
        std::lock_guard lock(mutex);
        return groupSizes.size();
    }
    // Deliveries in the writes begun so far.
    size_t Taken() {
        std::lock_guard lock(mutex);
        size_t taken = 0;
        for (size_t size : groupSizes) taken += size;
        return taken;
    }
    void Open() {
        std::lock_guard lock(mutex);
        open = true;
        released.notify_all();
    }
};

using Groups = DeliveryGroups<int, int, Refused>;

// Starts `deliveries` at once while the first write is held, then lets every write through.
std::vector<int> DeliverAll(Groups& groups, FakeWriter& writer, const std::vector<int>& deliveries,
                            std::vector<bool>& refused) {
    std::vector<int> outcomes(deliveries.size(), 0);
    refused.assign(deliveries.size(), false);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < deliveries.size(); ++i) {
        threads.emplace_back([&, i] {
            try {
                outcomes[i] = groups.Deliver(deliveries[i]);
            } catch (const Refused&) {
                refused[i] = true;
            }
        });
        // The first one takes the slot on its own; the others then find it busy and wait together.
        if (i == 0)
            while (writer.Started() == 0) std::this_thread::yield();
    }
    while (groups.Waiting() + writer.Taken() < deliveries.size()) std::this_thread::yield();
    writer.Open();
    for (auto& t : threads) t.join();
    return outcomes;
}

TEST(DeliveryGroupsTest, WaitingDeliveriesGoTogetherEachWithItsOwnOutcome) {
    FakeWriter writer;
    Groups groups(1, 64, [&](const std::vector<const int*>& g) { return writer.Write(g); });
    std::vector<int> deliveries = {1, 2, 3, 4, 5, 6, 7, 8};
    std::vector<bool> refused;
    std::vector<int> outcomes = DeliverAll(groups, writer, deliveries, refused);
    for (size_t i = 0; i < deliveries.size(); ++i) {
        EXPECT_EQ(outcomes[i], deliveries[i] * 10) << i;
        EXPECT_FALSE(refused[i]) << i;
    }
    EXPECT_EQ(writer.mostWriting, 1);
    ASSERT_EQ(writer.groupSizes.size(), 2u);  // the first alone, the seven that waited in one group
    EXPECT_EQ(writer.groupSizes[1], 7u);
}

TEST(DeliveryGroupsTest, GroupsStayWithinTheirSizeAndCount) {
    FakeWriter writer;
    Groups groups(2, 3, [&](const std::vector<const int*>& g) { return writer.Write(g); });
    std::vector<int> deliveries(20);
    for (size_t i = 0; i < deliveries.size(); ++i) deliveries[i] = static_cast<int>(i) + 1;
    std::vector<bool> refused;
    std::vector<int> outcomes = DeliverAll(groups, writer, deliveries, refused);
    for (size_t i = 0; i < deliveries.size(); ++i) EXPECT_EQ(outcomes[i], deliveries[i] * 10) << i;
    EXPECT_LE(writer.mostWriting, 2);
    size_t written = 0;
    for (size_t size : writer.groupSizes) {
        EXPECT_LE(size, 3u);
        written += size;
    }
    EXPECT_EQ(written, deliveries.size());
}

TEST(DeliveryGroupsTest, ARefusedDeliveryFailsOnlyItself) {
    FakeWriter writer;
    Groups groups(1, 64, [&](const std::vector<const int*>& g) { return writer.Write(g); });
    std::vector<int> deliveries = {1, 2, -3, 4, 5};
    std::vector<bool> refused;
    std::vector<int> outcomes = DeliverAll(groups, writer, deliveries, refused);
    for (size_t i = 0; i < deliveries.size(); ++i) {
        EXPECT_EQ(refused[i], deliveries[i] < 0) << i;
        if (deliveries[i] > 0) {
            EXPECT_EQ(outcomes[i], deliveries[i] * 10) << i;
        }
    }
}

}  // namespace
}  // namespace backend::testing
