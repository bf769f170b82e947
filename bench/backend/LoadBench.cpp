// Load on the backend: simulated devices, each with its own kept-alive connection, ask for their user id and
// then send event batches for a while, sending a refused or unanswered batch again as the app does. Beside
// them, in some modes, connections that do nothing or that send a request a byte at a time. Prints the events
// stored per second, the active devices' answer times, and whether the store holds every acknowledged event
// exactly once (exit 1 otherwise).
//
//   backend_load_bench [--mode steady|back-to-back|idle|slow] [--db STORE] [--devices N] [--batch 5]
//                      [--duration 30] [--interval-ms 150] [--idle 10000] [--slow 300] [--server HOST:PORT]
//
// Modes: steady (the given devices and interval), back-to-back (1,000 devices, no pause between batches),
// idle (10,000 idle kept-alive connections beside 200 active devices), slow (300 connections sending one byte
// every 4 s beside 200 active devices). --server measures a server already running on --db (an older build,
// say) instead of one in this process.
#include <fcntl.h>
#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <thread>

#include <fmt/format.h>
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "backend/Admin.h"
#include "backend/HttpServer.h"
#include "backend/Server.h"
#include "backend/Store.h"

namespace {

using Clock = std::chrono::steady_clock;
using Json = nlohmann::ordered_json;

struct DeviceResult {
    std::vector<double> answerMs;
    std::vector<std::string> acknowledged;  // identities of the events in batches answered as delivered
    int64_t refused = 0;                    // answers other than a delivery (sent again)
    int64_t failed = 0;                     // no answer (sent again)
};

// What a device's events look like. "app": what the game sends while it plays (per level its attempt, an
// advert's loading and showing, its win, each naming the level; the dashboard's summaries gain few rows). "distinct":
// every event a win of a level never seen before, so each one adds its own summary rows (the store's worst case).
enum class EventMix { App, Distinct };

// An event is known by its session (one per device and run) and its time, unique per device.
std::string EventIdentity(const std::string& session, int64_t timeInMs) {
    return fmt::format("{}@{}", session, timeInMs);
}

std::string Batch(const std::string& nbUid, const std::string& session, int events, EventMix mix,
                  int64_t& counter, int64_t& lastMs, std::vector<std::string>& identities) {
    Json message = {{"bundleId", "com.zp.load"},
                    {"country", "VN"},
                    {"device", "LoadBench"},
                    {"platform", "Android"},
                    {"nbUid", nbUid},
                    {"osVersion", "14"},
                    {"nbSdkVersion", "0.1.4"},
                    {"subMessages", Json::array()}};
    static constexpr std::array<std::string_view, 5> LEVEL_CYCLE = {
        "level_attempts_{}", "loaded_interstitial", "impression_interstitial", "closed_interstitial",
        "completed_level_{}"};
    identities.clear();
    for (int i = 0; i < events; ++i) {
        lastMs = std::max(backend::NowMs(), lastMs + 1);
        const int64_t n = counter++;
        std::string name = "completed_level_1", value = fmt::format("{}-{}", session, n);
        if (mix == EventMix::App) {
            const int64_t level = 1 + (n / 5) % 60;
            name = fmt::format(fmt::runtime(LEVEL_CYCLE[static_cast<size_t>(n % 5)]), level);
            value = n % 5 == 0 || n % 5 == 4 ? fmt::format("Level_{}", level) : "";
        }
        Json event = {{"eventName", name},
                      {"timeInMs", lastMs},
                      {"id", session},
                      {"cfgId", "localConfig"},
                      {"appVersion", "1.2-42"}};
        if (!value.empty()) event["value"] = value;
        message["subMessages"].push_back(std::move(event));
        identities.push_back(EventIdentity(session, lastMs));
    }
    return message.dump();
}

bool IsDelivery(const httplib::Result& res) {
    if (!res || res->status != 200) return false;
    auto answer = Json::parse(res->body, nullptr, false);
    return answer.is_object() && answer.contains("status") && answer["status"] == 200;
}

void RunDevice(int index, const std::string& host, int port, const std::string& token, const std::string& run,
               int batchSize, EventMix mix, Clock::time_point start, Clock::time_point end,
               std::chrono::microseconds interval, int devices, DeviceResult& result) {
    httplib::Client client(host, port);
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    client.set_read_timeout(5, 0);  // the app's time-out
    httplib::Headers headers{{"Nubrisk-Token", token}};

    Json authen = {{"advertisingId", ""},
                   {"developerDeviceId", fmt::format("load-{}-{}", index, run)},
                   {"bundleId", "com.zp.load"},
                   {"platform", "Android"},
                   {"country", "VN"},
                   {"device", "LoadBench"},
                   {"osVersion", "14"},
                   {"nbUid", ""},
                   {"socialId", ""}};
    const std::string session = fmt::format("{}-{}", run, index);
    std::string nbUid;
    while (nbUid.empty() && Clock::now() < end) {
        auto auth = client.Post("/player/auth", headers, authen.dump(), "application/json");
        if (auth && auth->status == 200)
            nbUid = Json::parse(auth->body)["nbuid"];
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (nbUid.empty()) return;

    // Devices start spread over one interval, so they do not all send in the same instant.
    auto next = start + interval * index / std::max(devices, 1);
    int64_t counter = 0, lastMs = 0;
    std::vector<std::string> identities;
    std::string body;
    while (true) {
        if (interval.count() > 0) std::this_thread::sleep_until(next);
        auto sent = Clock::now();
        if (sent >= end) break;
        if (body.empty()) body = Batch(nbUid, session, batchSize, mix, counter, lastMs, identities);
        auto res = client.Post("/tracking/events", headers, body, "application/json");
        auto answered = Clock::now();
        result.answerMs.push_back(std::chrono::duration<double, std::milli>(answered - sent).count());
        if (IsDelivery(res)) {
            result.acknowledged.insert(result.acknowledged.end(), identities.begin(), identities.end());
            body.clear();
        } else if (!res) {
            ++result.failed;
        } else {
            ++result.refused;
        }
        next += interval;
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

int Connect(int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// In a child process (its own descriptors): `idle` connections that send nothing and `slow` ones that send a
// request one byte every 4 s, each opened again when the server closes it. Runs until killed.
[[noreturn]] void HoldConnections(int port, int idle, int slow) {
    const std::string request =
        "POST /tracking/events HTTP/1.1\r\nHost: x\r\nContent-Length: 10\r\n\r\n0123456789";
    struct Held {
        int fd = -1;
        bool slow = false;
        size_t sent = 0;
    };
    std::vector<Held> held(static_cast<size_t>(idle + slow));
    for (size_t i = 0; i < held.size(); ++i) held[i] = {Connect(port), i >= static_cast<size_t>(idle), 0};
    auto nextDrip = Clock::now();
    while (true) {
        std::vector<pollfd> polls;
        for (auto& h : held) polls.push_back({h.fd, POLLIN, 0});
        poll(polls.data(), polls.size(), 200);
        for (size_t i = 0; i < held.size(); ++i) {
            Held& h = held[i];
            if (h.fd < 0 || (polls[i].revents & (POLLIN | POLLHUP | POLLERR))) {
                char sink[512];
                if (h.fd >= 0 && recv(h.fd, sink, sizeof(sink), MSG_DONTWAIT) > 0) continue;
                if (h.fd >= 0) close(h.fd);
                h.fd = Connect(port);
                h.sent = 0;
            }
        }
        if (Clock::now() >= nextDrip) {
            nextDrip += std::chrono::seconds(4);
            for (Held& h : held)
                if (h.slow && h.fd >= 0 &&
                    send(h.fd, &request[h.sent % request.size()], 1, MSG_NOSIGNAL) == 1)
                    ++h.sent;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Load on the backend: devices sending event batches"};
    std::string mode = "steady", db, server, events = "app";
    int devices = 200, batchSize = 5, intervalMs = 150, idle = 10000, slow = 300;
    double duration = 30;
    app.add_option("--mode", mode, "steady, back-to-back, idle or slow")
        ->check(CLI::IsMember({"steady", "back-to-back", "idle", "slow"}))
        ->capture_default_str();
    app.add_option("--events", events, "app (as the game sends them) or distinct (each a new level's win)")
        ->check(CLI::IsMember({"app", "distinct"}))
        ->capture_default_str();
    app.add_option("--db", db, "SQLite file or postgresql:// URI (default: a temporary SQLite file)");
    auto* devicesOption = app.add_option("--devices", devices, "Active devices")
                              ->capture_default_str()
                              ->check(CLI::Range(1, 5000));
    app.add_option("--batch", batchSize, "Events per batch")
        ->capture_default_str()
        ->check(CLI::Range(1, 500));
    app.add_option("--duration", duration, "Seconds of sending")
        ->capture_default_str()
        ->check(CLI::Range(0.1, 3600.0));
    auto* intervalOption =
        app.add_option("--interval-ms", intervalMs, "Each device's time between batches (0: back to back)")
            ->capture_default_str()
            ->check(CLI::Range(0, 60000));
    app.add_option("--idle", idle, "Idle connections (mode idle)")
        ->capture_default_str()
        ->check(CLI::Range(0, 50000));
    app.add_option("--slow", slow, "Slow senders (mode slow)")
        ->capture_default_str()
        ->check(CLI::Range(0, 50000));
    app.add_option("--server", server,
                   "HOST:PORT of a server already running on --db (default: one in-process)");
    double dashboardEvery = 0;
    app.add_option("--dashboard-every", dashboardEvery,
                   "Also load every dashboard page (30 days) each this many seconds (0: never)")
        ->capture_default_str()
        ->check(CLI::Range(0.0, 3600.0));
    CLI11_PARSE(app, argc, argv);

    if (mode == "back-to-back") {
        if (!devicesOption->count()) devices = 1000;
        if (!intervalOption->count()) intervalMs = 0;
    }
    const int held = mode == "idle" ? idle : 0, dripping = mode == "slow" ? slow : 0;
    if (!server.empty() && db.empty()) {
        fmt::print(stderr,
                   "backend_load_bench: --server needs the --db it runs on (to check what it stored)\n");
        return 2;
    }
    backend::RaiseOpenFileLimit();

    // The holder of idle and slow connections starts before any thread, and learns the port through a pipe.
    int portPipe[2] = {-1, -1};
    pid_t holder = -1;
    if (held + dripping > 0) {
        if (pipe(portPipe) != 0) return 1;
        holder = fork();
        if (holder == 0) {
            close(portPipe[1]);
            int port = 0;
            if (read(portPipe[0], &port, sizeof(port)) != sizeof(port)) _exit(1);
            HoldConnections(port, held, dripping);
        }
        close(portPipe[0]);
    }

    std::filesystem::path temporary;
    if (db.empty()) {
        temporary = std::filesystem::temp_directory_path() / ("zp-load-" + backend::NewUserId());
        std::filesystem::create_directories(temporary);
        db = (temporary / "backend.sqlite").string();
    }
    int status = 0;
    try {
        auto store = backend::OpenStore(db);
        const std::string run = "load-" + backend::NewUserId().substr(0, 12);
        const EventMix mix = events == "app" ? EventMix::App : EventMix::Distinct;
        std::string host = "127.0.0.1", token = backend::DEFAULT_TOKEN;
        int port = 0;
        std::unique_ptr<backend::Server> inProcess;
        std::thread serving;
        if (server.empty()) {
            backend::ServerSettings settings;
            settings.port = 0;
            settings.dashboard.adminToken = "bench-admin";
            settings.limits.maxConnections = static_cast<size_t>(held + dripping + devices + 64);
            // Idle connections stay open for the whole run (a server closes them after its request deadline,
            // and they would only come back): the run measures their presence, not their reconnecting.
            if (held > 0)
                settings.limits.requestDeadline =
                    std::chrono::milliseconds(static_cast<int64_t>(duration * 1000) + 30000);
            inProcess = std::make_unique<backend::Server>(*store, settings);
            port = inProcess->Bind();
            serving = std::thread([&] { inProcess->Run(); });
        } else {
            size_t colon = server.rfind(':');
            host = server.substr(0, colon);
            port = std::stoi(server.substr(colon + 1));
        }
        if (holder > 0) {
            if (write(portPipe[1], &port, sizeof(port)) != sizeof(port)) throw std::runtime_error("pipe");
            close(portPipe[1]);
            // Let the held connections be there before the devices start.
            auto until = Clock::now() + std::chrono::seconds(30);
            while (inProcess && inProcess->Connections() < static_cast<size_t>(held + dripping) * 95 / 100 &&
                   Clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (!inProcess) std::this_thread::sleep_for(std::chrono::seconds(3));
        }

        std::vector<DeviceResult> results(devices);
        std::vector<std::thread> threads;
        auto start = Clock::now() + std::chrono::milliseconds(200);
        auto end =
            start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(duration));
        for (int i = 0; i < devices; ++i)
            threads.emplace_back(RunDevice, i, host, port, token, run, batchSize, mix, start, end,
                                 std::chrono::microseconds(intervalMs * 1000), devices, std::ref(results[i]));
        // A dashboard open beside the devices: every page, again and again, as its refresh would.
        std::vector<double> dashboardMs;
        int dashboardFailures = 0;
        std::thread dashboard;
        if (dashboardEvery > 0) {
            dashboard = std::thread([&] {
                httplib::Client client(host, port);
                client.set_read_timeout(30, 0);
                httplib::Headers auth = {{"Authorization", "Bearer bench-admin"}};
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
        size_t connections = inProcess ? inProcess->Connections() : 0;
        if (holder > 0) {
            kill(holder, SIGKILL);
            waitpid(holder, nullptr, 0);
            holder = -1;
        }
        if (inProcess) {
            inProcess->Stop();
            serving.join();
        }

        DeviceResult all;
        int served = 0;  // devices with at least one batch delivered
        for (auto& r : results) {
            served += r.acknowledged.empty() ? 0 : 1;
            all.answerMs.insert(all.answerMs.end(), r.answerMs.begin(), r.answerMs.end());
            all.acknowledged.insert(all.acknowledged.end(), r.acknowledged.begin(), r.acknowledged.end());
            all.refused += r.refused;
            all.failed += r.failed;
        }
        std::sort(all.answerMs.begin(), all.answerMs.end());
        // Exactly once: every acknowledged event stored once, no event of this run stored twice.
        std::map<std::string, int> stored;
        for (const auto& e : store->Events())
            if (e.event.id.starts_with(run + "-")) ++stored[EventIdentity(e.event.id, e.event.timeInMs)];
        int64_t lost = 0, twice = 0;
        for (const auto& value : all.acknowledged) lost += stored.contains(value) ? 0 : 1;
        for (const auto& [value, count] : stored) twice += count > 1 ? 1 : 0;
        const int64_t storedCount = static_cast<int64_t>(stored.size());

        fmt::print("mode {}, store {}, server {}\n", mode, backend::DescribeStore(db),
                   server.empty() ? "in-process" : server);
        fmt::print("events {}\n", events);
        fmt::print("devices {}, batches of {}, {:.1f} s, interval {} ms, idle {}, slow {}\n", devices,
                   batchSize, elapsed, intervalMs, held, dripping);
        if (inProcess) fmt::print("connections open at the end {}\n", connections);
        fmt::print("devices served {} of {}\n", served, devices);
        fmt::print("events acknowledged {}, stored {}, lost {}, stored twice {}\n", all.acknowledged.size(),
                   storedCount, lost, twice);
        fmt::print("batches refused {}, without answer {} (both sent again)\n", all.refused, all.failed);
        fmt::print("events stored per second {:.0f}\n", static_cast<double>(storedCount) / elapsed);
        fmt::print("answer ms: p50 {:.2f}, p99 {:.2f}, max {:.2f} ({} answers)\n",
                   Percentile(all.answerMs, 0.50), Percentile(all.answerMs, 0.99),
                   all.answerMs.empty() ? 0.0 : all.answerMs.back(), all.answerMs.size());
        if (!dashboardMs.empty()) {
            std::sort(dashboardMs.begin(), dashboardMs.end());
            fmt::print("dashboard answers {} (every {} s): p50 {:.1f} ms, max {:.1f} ms\n",
                       dashboardMs.size(), dashboardEvery, Percentile(dashboardMs, 0.5), dashboardMs.back());
        }
        if (lost != 0 || twice != 0 || all.acknowledged.empty() || dashboardFailures != 0) {
            fmt::print(stderr, "backend_load_bench: FAILED (events lost or stored twice, or errors)\n");
            status = 1;
        }
    } catch (const std::exception& e) {
        fmt::print(stderr, "backend_load_bench: {}\n", e.what());
        status = 1;
    }
    if (holder > 0) {
        kill(holder, SIGKILL);
        waitpid(holder, nullptr, 0);
    }
    if (!temporary.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(temporary, ignored);
    }
    return status;
}
