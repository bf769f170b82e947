// The dashboard on a big store: seeds synthetic play (default 10,000 devices, about a million events) unless
// the store holds events already, then times every dashboard answer over HTTP, the way the page asks for it.
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include "backend/Admin.h"
#include "backend/Seed.h"
#include "backend/Server.h"

using Clock = std::chrono::steady_clock;

// Runs the whole measurement in one process: opens the store, fills it if it is empty, starts a
// server on it in a second thread and asks for six dashboard pages in turn through a local HTTP
// client. Each page is fetched several times, and its median and maximum are printed. The slowest
// single answer of the run is held against the goal and decides the exit code. A store made for
// the run is deleted at the end; one named with --db stays, with whatever was seeded into it.
int main(int argc, char** argv) {
    CLI::App app{"Dashboard answer times on a seeded store"};
    std::string db;
    int devices = 10000, days = 30, levels = 60, repeats = 5;
    int64_t events = 0;
    double goalMs = 200;
    app.add_option("--db", db, "SQLite file or postgresql:// URI (default: a temporary SQLite file)");
    app.add_option("--devices", devices, "Devices to seed into an empty store")->capture_default_str();
    app.add_option("--days", days, "Days of seeded play (the pages ask for all of them)")
        ->capture_default_str()
        ->check(CLI::Range(1, 92));
    app.add_option("--levels", levels, "Levels in the seeded play order")->capture_default_str();
    app.add_option("--events", events,
                   "Events to reach in a fresh store: the seeded play is stored again, an hour earlier and "
                   "under other session ids, until there are this many (0: the seeded play only)")
        ->capture_default_str();
    app.add_option("--repeats", repeats, "Times each answer is asked for")->capture_default_str();
    app.add_option("--goal-ms", goalMs, "Slowest answer allowed (exit 1 above it; 0: no goal)")
        ->capture_default_str();
    CLI11_PARSE(app, argc, argv);

    // Stays empty when --db is given, and that is what keeps the clean-up at the end away from the
    // user's own store.
    std::filesystem::path temporary;
    if (db.empty()) {
        temporary = std::filesystem::temp_directory_path() / ("zp-dashboard-" + backend::NewUserId());
        std::filesystem::create_directories(temporary);
        db = (temporary / "backend.sqlite").string();
    }
    int status = 0;
    try {
        auto store = backend::OpenStore(db);
        // A store with events is measured as it is: --devices, --levels and --events then have no
        // effect, while --days still sets the range the pages ask for.
        if (store->CountEvents() == 0) {
            backend::SeedSettings seed;
            seed.devices = devices;
            seed.days = days;
            seed.untilMs = backend::NowMs();
            // The number keeps the names distinct while the four words repeat: 1 gives
            // GlyphStrike_1, 4 gives SpitChain_4, 5 gives GlyphStrike_5.
            for (int i = 1; i <= levels; ++i)
                seed.levels.push_back(fmt::format(
                    "{}_{}", (const char*[]){"SpitChain", "GlyphStrike", "RidgeGlide", "PortalGlyph"}[i % 4],
                    i));
            auto begin = Clock::now();
            auto summary = backend::Seed(*store, seed);
            fmt::print("seeded {} events, {} sessions, {} devices in {:.1f} s\n", summary.events,
                       summary.sessions, devices,
                       std::chrono::duration<double>(Clock::now() - begin).count());
            // The seeded devices play about 60 events each; more per device, as a longer-lived game has.
            begin = Clock::now();
            // Read once, before any copy is stored, so the loop walks the seeded events only and
            // never copies a copy.
            auto stored = store->Events();
            int64_t count = summary.events;
            // The target is checked between batches, so the last one may overshoot: at 98 of 100,
            // a batch of 5 ends at 103. With the default of 0 the loop never starts.
            for (size_t at = 0; at < stored.size() && count < events;) {
                size_t end = at;
                std::vector<backend::Event> batch;
                // Gathers neighbouring events of the same batch. The first always matches itself,
                // so end moves past at and the outer loop advances.
                for (; end < stored.size() && stored[end].batch == stored[at].batch; ++end) {
                    backend::Event e = stored[end].event;
                    // An hour earlier and under a changed session id, the copy counts as a new
                    // event and not as a repeat of the stored one.
                    e.timeInMs -= 3600000;
                    e.id += "r";
                    batch.push_back(std::move(e));
                }
                // Kept under the same user id, so the copies add events per device and no new
                // devices.
                store->StoreBatch(stored[at].nbUid, batch);
                count += static_cast<int64_t>(batch.size());
                at = end;
            }
            if (count > summary.events)
                fmt::print("stored {} events again in {:.1f} s\n", count - summary.events,
                           std::chrono::duration<double>(Clock::now() - begin).count());
        }
        fmt::print("store {}: {} events\n", backend::DescribeStore(db), store->CountEvents());

        backend::ServerSettings settings;
        settings.port = 0;
        settings.limits.handlerThreads = 8;
        // Has to match the Bearer header sent below.
        settings.dashboard.adminToken = "bench-admin";
        backend::Server server(*store, settings);
        // Bound before the thread starts, because the client needs the port number.
        int port = server.Bind();
        std::thread serving([&] { server.Run(); });
        httplib::Client client("127.0.0.1", port);
        // Long enough for a very slow answer to be timed; past a minute without data the request
        // counts as failed.
        client.set_read_timeout(60, 0);
        double slowest = 0;
        for (const char* page : {"overview", "funnel", "difficulty", "adverts", "promo", "configs"}) {
            std::vector<double> ms;
            for (int r = 0; r < repeats; ++r) {
                auto begin = Clock::now();
                auto res = client.Get(fmt::format("/dashboard/api/{}?days={}", page, days),
                                      {{"Authorization", "Bearer bench-admin"}});
                ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
                if (!res || res->status != 200) throw std::runtime_error(fmt::format("{} failed", page));
            }
            std::sort(ms.begin(), ms.end());
            // After sorting, the middle entry is the median: the third of 5. For an even count it
            // is the upper of the two middle ones.
            fmt::print("{:<10} median {:7.1f} ms, max {:7.1f} ms\n", page, ms[ms.size() / 2], ms.back());
            slowest = std::max(slowest, ms.back());
        }
        // Stop() lets Run() return; the thread must be joined before the server and the store it
        // uses are destroyed.
        server.Stop();
        serving.join();
        // An answer exactly at the goal still passes.
        if (goalMs > 0 && slowest > goalMs) {
            fmt::print(stderr, "dashboard_bench: slowest answer {:.1f} ms, goal {:.0f} ms\n", slowest,
                       goalMs);
            status = 1;
        }
    } catch (const std::exception& e) {
        fmt::print(stderr, "dashboard_bench: {}\n", e.what());
        status = 1;
    }
    // Done outside the try block, where the store has already been closed. A folder that can't be
    // deleted does not change the exit code.
    if (!temporary.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(temporary, ignored);
    }
    return status;
}
