// zombie-backend: the maker's backend (serve) and its admin commands, all on one store.
#include <pthread.h>
#include <signal.h>

#include <iostream>
#include <thread>

#include <CLI/CLI.hpp>

#include "backend/Admin.h"
#include "backend/Log.h"
#include "backend/Records.h"
#include "backend/Server.h"

namespace {

using namespace backend;

int Serve(const std::string& db, ServerSettings settings, const std::optional<std::string>& tokenFile) {
    settings.token = ReadToken(tokenFile);
    // SIGINT and SIGTERM stop the server from a thread of their own: stop() is no signal-handler work.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    auto store = OpenStore(db);
    Server server(*store, settings);
    server.Bind();
    Log("listening on {}:{}, files at {}, store {}", settings.host, server.port(), server.publicUrl(),
        DescribeStore(db));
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
    std::string db;
    auto addDb = [&](CLI::App* command) {
        command->add_option("--db", db,
                            "SQLite file path or postgresql:// URI (default: the user's data folder)");
    };

    ServerSettings settings;
    std::optional<std::string> tokenFile;
    auto* serve = app.add_subcommand("serve", "Answer the game's requests");
    addDb(serve);
    serve->add_option("--port", settings.port, "Port to listen on (0: any free port)")->capture_default_str();
    serve->add_option("--host", settings.host, "Address to listen on")->capture_default_str();
    serve->add_option("--public-url", settings.publicUrl,
                      "Base address of the configuration files and images (default http://HOST:PORT/)");
    serve->add_option(
        "--token-file", tokenFile,
        "File whose first line is the Nubrisk-Token (default $ZOMBIE_BACKEND_TOKEN, else the shipped one)");
    serve->add_option("--workers", settings.workers, "Connections served at once")
        ->capture_default_str()
        ->check(CLI::Range(1, 4096));

    auto* config = app.add_subcommand("config", "Configurations")->require_subcommand(1);
    auto* publish = config->add_subcommand("publish", "Publish a configuration file as the newest");
    addDb(publish);
    std::string configFile;
    std::optional<std::string> bundle;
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

    CLI11_PARSE(app, argc, argv);

    try {
        if (db.empty()) db = DefaultStorePath();
        if (serve->parsed()) return Serve(db, settings, tokenFile);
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
        } else if (events->parsed()) {
            PrintEvents(*store, std::cout);
        }
        std::cout.flush();
        return std::cout ? 0 : 1;
    } catch (const std::exception& e) {
        std::cerr << "zombie-backend: " << e.what() << '\n';
        return 1;
    }
}
