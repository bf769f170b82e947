// zombie-backend: the maker's backend (serve) and its admin commands, all on one store.
#include <pthread.h>
#include <signal.h>

#include <iostream>
#include <thread>

#include <CLI/CLI.hpp>

#include "backend/Admin.h"
#include "backend/Log.h"
#include "backend/Records.h"
#include "backend/Seed.h"
#include "backend/Server.h"

namespace {

using namespace backend;

// Turns one command line into one action on the store. main() binds each option to a local
// variable, lets the parser fill them, then runs the single subcommand that was chosen. "serve"
// goes through Serve(), which blocks until a signal or a failed listening socket ends the server;
// the other commands share one store opened in main(), do their work once and print the result to
// standard output. An error thrown by one of those commands ends as one line on standard error and
// exit code 1.
int Serve(const std::string& db, ServerSettings settings, const std::optional<std::string>& tokenFile,
          const std::optional<std::string>& adminTokenFile) {
    // Both tokens go into this function's own copy of the settings, and must be there before the
    // Server is constructed from it.
    settings.token = ReadToken(tokenFile);
    settings.dashboard.adminToken = ReadDashboardToken(adminTokenFile);
    // SIGINT and SIGTERM stop the server from a thread of their own: stop() is no signal-handler work.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // Threads inherit the mask of the thread that starts them, so the block must come before the
    // store, the server or the waiter can start one. A thread that left these signals unblocked
    // could receive one, and its default action would end the process without Stop().
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    // A signal that arrives while the store opens stays pending until the waiter collects it.
    auto store = OpenStore(db);
    // Declared after the store it refers to, so it is destroyed first.
    Server server(*store, settings);
    // With --port 0 the real port is known only once bound, which is why the log line asks the
    // server and not the settings. Binding before the waiter starts also means that a throw here
    // leaves no unjoined thread behind.
    server.Bind();
    Log("listening on {}:{}, files at {}, store {}", settings.host, server.port(), server.publicUrl(),
        DescribeStore(db));
    if (settings.dashboard.adminToken.empty())
        Log("dashboard off: no admin token (--admin-token-file or ZOMBIE_DASHBOARD_TOKEN)");
    else
        Log("dashboard at {}dashboard", server.publicUrl());
    // Captures the signal set and the server by reference; that holds because the thread is joined
    // before this function returns.
    std::thread waiter([&] {
        int signal = 0;
        sigwait(&signals, &signal);
        Log("stopping (signal {})", signal);
        server.Stop();
    });
    server.Run();
    // Run() also ends when the listening socket fails; wake the waiter so it can be joined.
    pthread_kill(waiter.native_handle(), SIGTERM);
    waiter.join();
    Log("stopped");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"zombie-backend: the game's backend server and its admin commands"};
    app.require_subcommand(1);
    // Shared by all subcommands: only one can run, so only one --db can fill it. Empty means not
    // given.
    std::string db;
    auto addDb = [&](CLI::App* command) {
        command->add_option("--db", db,
                            "SQLite file path or postgresql:// URI (default: the user's data folder)");
    };

    ServerSettings settings;
    // Optional, so that a missing option can be told from an empty one and the fallback chosen
    // later.
    std::optional<std::string> tokenFile;
    auto* serve = app.add_subcommand("serve", "Answer the game's requests");
    addDb(serve);
    serve->add_option("--port", settings.port, "Port to listen on (0: any free port)")->capture_default_str();
    serve->add_option("--host", settings.host, "Address to listen on")->capture_default_str();
    serve->add_option("--public-url", settings.publicUrl,
                      "Base address of the configuration files and images (default http://HOST:PORT/)");
    serve->add_option("--trusted-proxy", settings.dashboard.trustedProxy,
                      "Address of the load balancer whose X-Forwarded-For names the client (wrong dashboard "
                      "tokens are slowed per client)");
    serve->add_option(
        "--token-file", tokenFile,
        "File whose first line is the Nubrisk-Token (default $ZOMBIE_BACKEND_TOKEN, else the shipped one)");
    serve->add_option("--max-connections", settings.limits.maxConnections, "Connections held open at once")
        ->capture_default_str()
        ->check(CLI::Range(1, 1000000));
    serve
        ->add_option("--handler-threads", settings.limits.handlerThreads,
                     "Requests worked on at once (the store's work); more wait, up to --handler-queue")
        ->capture_default_str()
        ->check(CLI::Range(1, 4096));
    serve
        ->add_option("--handler-queue", settings.limits.handlerQueue,
                     "Requests waiting beyond those; more answer 503")
        ->capture_default_str()
        ->check(CLI::Range(0, 1000000));
    // The option is parsed as a plain number and turned back into a duration after parsing. The
    // default shown is right only while requestDeadline counts in milliseconds.
    int64_t requestDeadlineMs = settings.limits.requestDeadline.count();
    serve
        ->add_option("--request-deadline-ms", requestDeadlineMs,
                     "Time for a whole request after the previous answer (idle connections close then)")
        ->capture_default_str()
        ->check(CLI::Range(100, 3600000));
    serve
        ->add_option("--io-threads", settings.limits.ioThreads, "Threads reading and writing the connections")
        ->capture_default_str()
        ->check(CLI::Range(1, 64));

    std::optional<std::string> adminTokenFile;
    serve->add_option(
        "--admin-token-file", adminTokenFile,
        "File whose first line is the dashboard's admin token (default $ZOMBIE_DASHBOARD_TOKEN, "
        "else the dashboard lets no one in)");
    // The source folder is fixed when the program is compiled. Set before the option is added, so
    // that the help shows this path as the default.
    settings.dashboard.difficultyFile =
        std::string(ZP_SOURCE_DIR_PATH) + "/assets/Data/level_difficulty.json";
    serve
        ->add_option("--level-difficulty", settings.dashboard.difficultyFile,
                     "The level solver's ratings shown beside the players' results")
        ->capture_default_str();

    auto* seed = app.add_subcommand("seed", "Fill the store with synthetic play (demos, tests, benchmarks)");
    addDb(seed);
    SeedSettings seedSettings;
    std::optional<int64_t> seedUntil;
    std::string seedLevels;
    seed->add_option("--devices", seedSettings.devices, "Devices that play")
        ->capture_default_str()
        ->check(CLI::Range(1, 1000000));
    seed->add_option("--days", seedSettings.days, "Days of play, ending now")
        ->capture_default_str()
        ->check(CLI::Range(1, 365));
    seed->add_option("--seed", seedSettings.seed, "Random seed: the same seed gives the same play")
        ->capture_default_str();
    seed->add_option("--until", seedUntil, "End of the play in ms since 1970 (default: now)");
    seed->add_option("--levels", seedLevels,
                     "Levels in play order, comma-separated (default: the shipped ones)");

    // The group does nothing by itself: "config" without "publish" is refused. The same holds for
    // build, campaign and push.
    auto* config = app.add_subcommand("config", "Configurations")->require_subcommand(1);
    auto* publish = config->add_subcommand("publish", "Publish a configuration file as the newest");
    addDb(publish);
    std::string configFile;
    std::optional<std::string> bundle;
    // Left unset, a bound is passed on as absent, not as 0.
    std::optional<int64_t> minBuild, maxBuild;
    publish->add_option("FILE", configFile, "The configuration's JSON file (its cfgId names it)")->required();
    publish->add_option("--bundle", bundle, "Only for this bundle id (default: every app)");
    publish->add_option("--min-build", minBuild, "Only for builds from this number on");
    publish->add_option("--max-build", maxBuild, "Only for builds up to this number");

    auto* build = app.add_subcommand("build", "The newest build in the store")->require_subcommand(1);
    auto* buildSet = build->add_subcommand("set", "Set the newest build number");
    addDb(buildSet);
    int64_t buildNumber = 0;
    buildSet->add_option("N", buildNumber, "Build number")->required()->check(CLI::NonNegativeNumber);

    auto* campaign = app.add_subcommand("campaign", "Cross-promotion campaigns")->require_subcommand(1);
    auto* campaignAdd = campaign->add_subcommand("add", "Add a campaign");
    addDb(campaignAdd);
    std::string campaignJson;
    std::optional<std::string> campaignImage;
    campaignAdd->add_option("--json", campaignJson, "The campaign's JSON file (CrossPromoResponse members)")
        ->required();
    campaignAdd->add_option("--image", campaignImage, "Its PNG image");

    auto* users = app.add_subcommand("users", "List the users, one JSON object per line");
    addDb(users);
    auto* push = app.add_subcommand("push", "Push registrations")->require_subcommand(1);
    auto* pushList = push->add_subcommand("list", "List push registrations, one JSON object per line");
    addDb(pushList);
    auto* events = app.add_subcommand("events", "Print every stored event, one JSON object per line");
    addDb(events);

    // Returns from main() on a bad command line and also after --help, so everything below can
    // count on checked values and exactly one chosen command.
    CLI11_PARSE(app, argc, argv);
    settings.limits.requestDeadline = std::chrono::milliseconds(requestDeadlineMs);

    try {
        // Inside the try, so a failure to find the default folder is reported like any other
        // error.
        if (db.empty()) db = DefaultStorePath();
        // Must come before the shared OpenStore() below: Serve() opens its own store, after it has
        // blocked the signals.
        if (serve->parsed()) return Serve(db, settings, tokenFile, adminTokenFile);
        auto store = OpenStore(db);
        if (publish->parsed()) {
            std::string cfgId = PublishConfigFile(*store, configFile, bundle, minBuild, maxBuild);
            std::cout << "published " << cfgId << '\n';
        } else if (buildSet->parsed()) {
            store->SetNewestBuild(buildNumber);
            std::cout << "newest build " << buildNumber << '\n';
        } else if (campaignAdd->parsed()) {
            std::cout << "added campaign " << AddCampaignFiles(*store, campaignJson, campaignImage) << '\n';
        } else if (users->parsed()) {
            PrintUsers(*store, std::cout);
        } else if (pushList->parsed()) {
            PrintPushRegistrations(*store, std::cout);
        } else if (seed->parsed()) {
            // Without --until the end of the play moves with the clock, so a repeatable fill needs
            // both --seed and --until.
            seedSettings.untilMs = seedUntil.value_or(NowMs());
            if (seedLevels.empty()) {
                seedSettings.levels = ShippedLevels(std::string(ZP_SOURCE_DIR_PATH) + "/assets/Scenes");
            } else {
                // Splits at commas and skips empty names; spaces are kept. "A,,B" gives A (at 0,
                // comma 1), nothing (at 2, comma 2), then B (at 3, no comma found, so the size 4
                // serves as the end); at becomes 5 and the loop stops.
                for (size_t at = 0; at <= seedLevels.size();) {
                    size_t comma = std::min(seedLevels.find(',', at), seedLevels.size());
                    if (comma > at) seedSettings.levels.push_back(seedLevels.substr(at, comma - at));
                    at = comma + 1;
                }
            }
            SeedSummary summary = Seed(*store, seedSettings);
            std::cout << "seeded " << summary.events << " events in " << summary.sessions << " sessions of "
                      << seedSettings.devices << " devices\n";
        } else if (events->parsed()) {
            PrintEvents(*store, std::cout);
        }
        // Output may still sit in the buffer; only after the flush does the stream's state tell
        // whether it could be written, for example to a full disk. A failed write then gives exit
        // code 1.
        std::cout.flush();
        return std::cout ? 0 : 1;
    } catch (const std::exception& e) {
        std::cerr << "zombie-backend: " << e.what() << '\n';
        return 1;
    }
}
