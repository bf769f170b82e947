#include "app/Options.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <iostream>

namespace {

std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!item.empty()) out.push_back(item);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return out;
}

// "SECONDS:FILE"
bool ParseScreenshot(const std::string& text, ScreenshotRequest& out) {
    size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size()) return false;
    const char* begin = text.data();
    auto [p, ec] = std::from_chars(begin, begin + colon, out.seconds);
    if (ec != std::errc() || p != begin + colon || out.seconds < 0) return false;
    out.file = text.substr(colon + 1);
    return true;
}

}  // namespace

std::optional<Options> ParseOptions(int argc, char** argv, int& exitCode) {
    Options o;
    CLI::App app{"Zombie Party: seven zombie mini-games in an endless run of short levels."};
    app.set_help_flag("-h,--help", "Show this help and exit");
    app.add_flag("--headless", o.headlessForced,
                 "Run on the null window, renderer and audio (no display needed)");
    long frames = 0;
    double seconds = 0;
    auto* framesOpt =
        app.add_option("--frames", frames, "Run this many frames, then exit")->check(CLI::PositiveNumber);
    auto* secondsOpt = app.add_option("--seconds", seconds, "Run this many seconds of game time, then exit")
                           ->check(CLI::PositiveNumber);
    auto* dtOpt = app.add_option("--dt", o.dt, "Fixed frame time in seconds (default 1/60)")
                      ->check(CLI::Range(0.0001, 1.0));
    app.add_option("--seed", o.seed, "Seed of the random source")->check(CLI::NonNegativeNumber);
    app.add_option("--data-dir", o.dataDir,
                   "Folder for save files and preferences (default: the XDG data folder)");
    app.add_option("--script", o.scriptFile, "Replay a script of timed commands (see README)")
        ->check(CLI::ExistingFile);
    std::string levels;
    app.add_option("--levels", levels, "Comma-separated level list handed to the level progression");
    app.add_option("--scene", o.scene, "Open one scene of assets/Scenes by name (development)");
    std::vector<std::string> shots;
    app.add_option("--screenshot", shots,
                   "SECONDS:FILE, write a PNG of the frame at that game time (repeatable)")
        ->allow_extra_args(false);
    framesOpt->excludes(secondsOpt);

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        exitCode = app.exit(e);
        return std::nullopt;
    } catch (const CLI::ParseError& e) {
        std::cerr << "zombie-party: " << e.what() << "\n\n" << app.help();
        exitCode = 2;
        return std::nullopt;
    }
    if (framesOpt->count()) o.frames = frames;
    if (secondsOpt->count()) o.seconds = seconds;
    o.dtGiven = dtOpt->count() > 0;
    o.levels = SplitList(levels);
    if (levels.size() && o.levels.empty()) {
        std::cerr << "zombie-party: --levels needs at least one name\n\n" << app.help();
        exitCode = 2;
        return std::nullopt;
    }
    for (auto& s : shots) {
        ScreenshotRequest r;
        if (!ParseScreenshot(s, r)) {
            std::cerr << "zombie-party: --screenshot takes SECONDS:FILE, got '" << s << "'\n\n" << app.help();
            exitCode = 2;
            return std::nullopt;
        }
        o.screenshots.push_back(r);
    }
    o.headless = o.headlessForced;
    exitCode = 0;
    return o;
}
