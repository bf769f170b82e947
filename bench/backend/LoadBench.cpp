// Load on the backend: simulated devices, each with its own kept-alive connection, ask for their user id and
// then send event batches for a while. Prints the events stored per second, the answer times and whether the
// store holds exactly the events that were acknowledged.
//
//   backend_load_bench [--db STORE] [--devices 200] [--batch 5] [--duration 30] [--interval-ms 150]
//
// --interval-ms is each device's time between two batches (0: the next batch as soon as the answer is in,
// which measures the most the server takes; answer times then grow with the number of devices).
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include <fmt/format.h>
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "backend/Admin.h"
#include "backend/Server.h"
#include "backend/Store.h"

namespace {

using Clock = std::chrono::steady_clock;
using Json = nlohmann::ordered_json;

// Runs a backend server inside this process on a local port and drives it over HTTP, with one
// thread for each simulated device and optionally one more that polls the dashboard. The main
// function opens the store, notes its event count, binds the server and starts the threads, which
// share a start and an end time. Each device thread writes only to its own result, and the results
// are merged once the threads have been joined. The server is then stopped, the store is counted
// again, and the difference is checked against the acknowledged events to decide the exit status.
struct DeviceResult {
    std::vector<double> answerMs;
    int64_t acknowledged = 0;  // events in batches answered 200
    int64_t refused = 0;       // batches answered otherwise
    int64_t failed = 0;        // batches without an answer (the server may or may not have stored them)
};

// The counter belongs to the caller and advances by one per event, so value names continue from
// batch to batch: with 5 events, the first batch carries level_0 to level_4 and the second starts
// at level_5.
std::string Batch(const std::string& nbUid, int events, int64_t& counter) {
    Json message = {{"bundleId", "com.zp.load"},
                    {"country", "VN"},
                    {"device", "LoadBench"},
                    {"platform", "Android"},
                    {"nbUid", nbUid},
                    {"osVersion", "14"},
                    {"nbSdkVersion", "0.1.4"},
                    {"subMessages", Json::array()}};
    for (int i = 0; i < events; ++i) {
        // The braced pairs become one JSON object, appended as a single element of the array.
        message["subMessages"].push_back({{"eventName", "completed_level"},
                                          {"value", fmt::format("level_{}", counter++)},
                                          {"timeInMs", backend::NowMs()},
                                          {"id", "load-session"},
                                          {"cfgId", "localConfig"},
                                          {"appVersion", "1.2-42"}});
    }
    return message.dump();
}

// Authenticates once, then sends batches until the end time. The first batch is due at the start
// plus this device's share of the interval: with 200 devices and 150 ms, device 100 begins 75 ms
// in. The result is written without a lock, so no other thread may touch it before this one is
// joined.
void RunDevice(int index, int port, const std::string& token, int batchSize, Clock::time_point start,
               Clock::time_point end, std::chrono::microseconds interval, int devices, DeviceResult& result) {
    httplib::Client client("127.0.0.1", port);
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    client.set_read_timeout(10, 0);
    httplib::Headers headers{{"Nubrisk-Token", token}};

    Json authen = {{"advertisingId", ""},
                   {"developerDeviceId", fmt::format("load-{}-{}", index, backend::NewUserId())},
                   {"bundleId", "com.zp.load"},
                   {"platform", "Android"},
                   {"country", "VN"},
                   {"device", "LoadBench"},
                   {"osVersion", "14"},
                   {"nbUid", ""},
                   {"socialId", ""}};
    auto auth = client.Post("/player/auth", headers, authen.dump(), "application/json");
    // A device that gets no user id sends nothing and counts as one failure, which is enough to
    // make the whole run fail.
    if (!auth || auth->status != 200) {
        ++result.failed;
        return;
    }
    std::string nbUid = Json::parse(auth->body)["nbuid"];

    // Devices start spread over one interval, so they do not all send in the same instant.
    auto next = start + interval * index / std::max(devices, 1);
    // Numbers the events of this device only; other devices use the same level names.
    int64_t counter = 0;
    while (true) {
        if (interval.count() > 0) std::this_thread::sleep_until(next);
        auto sent = Clock::now();
        // Checked after the sleep, so no batch starts past the end. One sent just before it is
        // still waited for, and the thread can therefore finish later than the end time.
        if (sent >= end) break;
        std::string body = Batch(nbUid, batchSize, counter);
        auto res = client.Post("/tracking/events", headers, body, "application/json");
        auto answered = Clock::now();
        result.answerMs.push_back(std::chrono::duration<double, std::milli>(answered - sent).count());
        if (!res) {
            ++result.failed;
        } else if (res->status == 200) {
            // Counted in events, because it is compared with the store's event count; the other
            // two counters are in batches.
            result.acknowledged += batchSize;
        } else {
            ++result.refused;
        }
        next += interval;
        // With a 150 ms interval, a batch due at 0 but answered at 400 ms would leave the next one
        // due at 150; it moves to 400 and later ones are spaced from there.
        if (next < answered) next = answered;  // behind: no burst to catch up
    }
}

// Needs ascending values and a p from 0 to 1. The index is p times the count, rounded down: for 4
// values, 0.5 gives index 2, the upper of the two middle ones. The clamp keeps p = 1 on the last
// value, and an empty list gives 0.
double Percentile(std::vector<double>& sorted, double p) {
    if (sorted.empty()) return 0;
    size_t index = std::min(sorted.size() - 1, static_cast<size_t>(p * static_cast<double>(sorted.size())));
    return sorted[index];
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Load on the backend: devices sending event batches"};
    std::string db;
    int devices = 200, batchSize = 5, intervalMs = 150;
    double duration = 30;
    size_t workers = backend::DEFAULT_WORKERS;
    app.add_option("--db", db, "SQLite file or postgresql:// URI (default: a temporary SQLite file)");
    app.add_option("--devices", devices, "Simulated devices")
        ->capture_default_str()
        ->check(CLI::Range(1, 2000));
    app.add_option("--batch", batchSize, "Events per batch")
        ->capture_default_str()
        ->check(CLI::Range(1, 500));
    app.add_option("--duration", duration, "Seconds of sending")
        ->capture_default_str()
        ->check(CLI::Range(0.1, 3600.0));
    app.add_option("--interval-ms", intervalMs, "Each device's time between batches (0: back to back)")
        ->capture_default_str()
        ->check(CLI::Range(0, 60000));
    app.add_option("--workers", workers, "Server workers")->capture_default_str()->check(CLI::Range(1, 4096));
    double dashboardEvery = 0;
    app.add_option("--dashboard-every", dashboardEvery,
                   "Also load every dashboard page (30 days) each this many seconds (0: never)")
        ->capture_default_str()
        ->check(CLI::Range(0.0, 3600.0));
    // On a parse error or a help request this macro returns from main, before any folder or store
    // has been created.
    CLI11_PARSE(app, argc, argv);

    // Stays empty when a store was named on the command line, and the cleanup at the end relies on
    // that to leave such a store in place.
    std::filesystem::path temporary;
    if (db.empty()) {
        temporary = std::filesystem::temp_directory_path() / ("zp-load-" + backend::NewUserId());
        std::filesystem::create_directories(temporary);
        db = (temporary / "backend.sqlite").string();
    }
    int status = 0;
    try {
        auto store = backend::OpenStore(db);
        // A named store may already hold events, so only the growth counts: 1000 before and 1500
        // after means 500 stored.
        int64_t before = store->CountEvents();
        backend::ServerSettings settings;
        // Port 0 lets the system pick a free port; Bind returns the one the clients must use.
        settings.port = 0;
        // The option can only raise the count above one worker per device plus 8: 200 devices get
        // at least 208, even with a smaller --workers.
        settings.workers = std::max(workers, static_cast<size_t>(devices) + 8);
        // Must match the bearer token that the dashboard thread sends.
        settings.dashboard.adminToken = "bench-admin";
        backend::Server server(*store, settings);
        int port = server.Bind();
        // Run occupies this thread until Stop is called. The lambda refers to the local server, so
        // the thread has to be joined before that goes out of scope.
        std::thread serving([&] { server.Run(); });

        // Sized in full before any thread starts, because each thread keeps a reference to its
        // element and a growing vector would move them.
        std::vector<DeviceResult> results(devices);
        std::vector<std::thread> threads;
        // The 200 ms lead gives the threads time to start and authenticate before the first
        // scheduled batches.
        auto start = Clock::now() + std::chrono::milliseconds(200);
        auto end =
            start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(duration));
        for (int i = 0; i < devices; ++i) {
            // A thread copies its arguments, so std::ref is needed for the device to fill the
            // element in the vector.
            threads.emplace_back(RunDevice, i, port, settings.token, batchSize, start, end,
                                 std::chrono::microseconds(intervalMs * 1000), devices, std::ref(results[i]));
        }
        // A dashboard open beside the devices: every page, again and again, as its refresh would.
        std::vector<double> dashboardMs;
        // Plain variables suffice here: the dashboard thread alone changes them, and they are read
        // after it has been joined.
        int dashboardFailures = 0;
        std::thread dashboard;
        if (dashboardEvery > 0) {
            dashboard = std::thread([&] {
                httplib::Client client("127.0.0.1", port);
                client.set_read_timeout(30, 0);
                httplib::Headers auth = {{"Authorization", "Bearer bench-admin"}};
                // Rounds keep to a fixed schedule: every 2 s over a 30 s run makes 15 rounds of 6
                // pages. A round that overruns is followed at once by the next, since sleeping
                // until a past time returns immediately.
                for (auto next = start; next < end; next += std::chrono::duration_cast<Clock::duration>(
                                                        std::chrono::duration<double>(dashboardEvery))) {
                    std::this_thread::sleep_until(next);
                    for (const char* page :
                         {"overview", "funnel", "difficulty", "adverts", "promo", "configs"}) {
                        auto begin = Clock::now();
                        auto res = client.Get(fmt::format("/dashboard/api/{}?days=30", page), auth);
                        if (!res || res->status != 200) ++dashboardFailures;
                        dashboardMs.push_back(
                            std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
                    }
                }
            });
        }
        for (auto& t : threads) t.join();
        if (dashboard.joinable()) dashboard.join();
        double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        // Stopped only after the clients are done, since stopping earlier could cut off requests
        // and count them as failed.
        server.Stop();
        serving.join();

        DeviceResult all;
        for (auto& r : results) {
            all.answerMs.insert(all.answerMs.end(), r.answerMs.begin(), r.answerMs.end());
            all.acknowledged += r.acknowledged;
            all.refused += r.refused;
            all.failed += r.failed;
        }
        // Both Percentile and the maximum, read from the back, depend on this order.
        std::sort(all.answerMs.begin(), all.answerMs.end());
        // Counted after the server thread has ended, so its requests can no longer change the
        // total.
        int64_t stored = store->CountEvents() - before;
        fmt::print("store {}\n", backend::DescribeStore(db));
        fmt::print("devices {}, batches of {}, {:.1f} s, interval {} ms\n", devices, batchSize, elapsed,
                   intervalMs);
        // The lost figure turns negative if a batch was stored but its answer never arrived: 500
        // acknowledged and 505 stored prints -5.
        fmt::print("events acknowledged {}, stored {}, lost {}\n", all.acknowledged, stored,
                   all.acknowledged - stored);
        fmt::print("batches refused {}, without answer {}\n", all.refused, all.failed);
        fmt::print("events stored per second {:.0f}\n", static_cast<double>(stored) / elapsed);
        fmt::print("answer ms: p50 {:.2f}, p99 {:.2f}, max {:.2f} ({} answers)\n",
                   Percentile(all.answerMs, 0.50), Percentile(all.answerMs, 0.99),
                   all.answerMs.empty() ? 0.0 : all.answerMs.back(), all.answerMs.size());
        if (!dashboardMs.empty()) {
            std::sort(dashboardMs.begin(), dashboardMs.end());
            fmt::print("dashboard answers {} (every {} s): p50 {:.1f} ms, max {:.1f} ms\n",
                       dashboardMs.size(), dashboardEvery, Percentile(dashboardMs, 0.5), dashboardMs.back());
        }
        // Every acknowledged event stored once, no batch refused or unanswered: anything else is a fault.
        if (stored != all.acknowledged || all.refused != 0 || all.failed != 0 || all.acknowledged == 0 ||
            dashboardFailures != 0) {
            // A run with nothing acknowledged also ends here, so 0 stored against 0 acknowledged
            // does not pass.
            fmt::print(stderr,
                       "backend_load_bench: FAILED (stored count differs from acknowledged, or errors)\n");
            status = 1;
        }
    } catch (const std::exception& e) {
        fmt::print(stderr, "backend_load_bench: {}\n", e.what());
        status = 1;
    }
    if (!temporary.empty()) {
        // With an error code, remove_all reports failure without throwing, so a leftover folder
        // does not alter the exit status.
        std::error_code ignored;
        std::filesystem::remove_all(temporary, ignored);
    }
    return status;
}
