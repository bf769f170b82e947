/*
 * Turns argv into a checked Options, or into an exit code when the run should not start. CLI11
 * writes flags and plain text straight into the result, while numbers, the level list and
 * screenshot requests land in local strings first. After the parse those strings are converted and
 * range-checked one by one, and the first bad value ends the call with the usage text. RunSeed is
 * separate: RunGame calls it later, once it knows whether the run is headless.
 */
#include "app/Options.h"

#include <CLI/CLI.hpp>
#include <iostream>

#include "app/Numbers.h"

namespace {

// Empty items are dropped and blanks are kept: "a,,b," gives "a" and "b".
std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    // The bound is inclusive because a trailing comma leaves start equal to the size; substr is
    // still valid there and yields an empty item.
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!item.empty()) out.push_back(item);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return out;
}

// http:// or https://, a host, and nothing a request line could not carry.
bool IsBackendUrl(std::string_view url) {
    for (std::string_view scheme : {std::string_view("http://"), std::string_view("https://")}) {
        if (!url.starts_with(scheme)) continue;
        const std::string_view rest = url.substr(scheme.size());
        if (rest.empty() || rest.front() == '/') return false;
        // Without the cast, bytes from 0x80 up would be negative where char is signed and would be
        // refused as control characters.
        for (char c : rest)
            if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) return false;
        return true;
    }
    return false;
}

// "SECONDS:FILE"
bool ParseScreenshot(const std::string& text, ScreenshotRequest& out) {
    // The first colon splits, so the file name may hold more of them: "1.5:a:b.png" is 1.5 seconds
    // and "a:b.png".
    size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size()) return false;
    if (ParseNumber(std::string_view(text).substr(0, colon), out.seconds) != NumberParse::Ok ||
        out.seconds < 0)
        return false;
    out.file = text.substr(colon + 1);
    return true;
}

}  // namespace

uint64_t RunSeed(const Options& options, bool headless, uint64_t clock) {
    // Reads as (seedGiven or headless) ? seed : clock. Without --seed, options.seed still holds
    // its default of 1.
    return options.seedGiven || headless ? options.seed : clock;
}

std::optional<Options> ParseOptions(int argc, char** argv, int& exitCode) {
    // CLI11 keeps references to these members and to the local strings below, and fills them in
    // parse, so they must all outlive that call.
    Options o;
    CLI::App app{"Zombie Party: seven zombie mini-games in an endless run of short levels."};
    app.set_help_flag("-h,--help", "Show this help and exit");
    app.add_flag("--headless", o.headlessForced,
                 "Run on the null window, renderer and audio (no display needed)");
    app.add_flag("--fullscreen", o.fullScreen, "Open the window full screen (F11 toggles it, Esc leaves it)");
    app.add_flag("--offline", o.offline, "The device reports no network (the game takes its offline paths)");
    app.add_option("--backend", o.backend,
                   "Base address of the maker's backend (instead of the one in GameInfo.json)")
        ->type_name("URL");
    // Numbers are taken as text and read by ParseNumber below, so that "nan", "inf" and values too large for
    // their type are refused like any other malformed value.
    std::string frames, seconds, dt, seed;
    // The option pointers are kept so that count() can later tell an option that was given from
    // one left out.
    auto* framesOpt = app.add_option("--frames", frames, "Run this many frames, then exit")->type_name("N");
    auto* secondsOpt =
        app.add_option("--seconds", seconds, "Run this many seconds of game time, then exit")->type_name("S");
    auto* dtOpt = app.add_option("--dt", dt, "Fixed frame time in seconds (default 1/60)")->type_name("S");
    auto* seedOpt = app.add_option("--seed", seed, "Seed of the random source")->type_name("N");
    app.add_option("--data-dir", o.dataDir,
                   "Folder for save files and preferences (default: the XDG data folder)");
    app.add_option("--script", o.scriptFile, "Replay a script of timed commands (see README)")
        ->check(CLI::ExistingFile);
    std::string levels;
    app.add_option("--levels", levels, "Comma-separated level list handed to the level progression");
    app.add_option("--scene", o.scene, "Open one scene of assets/Scenes by name (development)");
    std::string splash;
    auto* splashOpt =
        app.add_option("--splash", splash,
                       "Shortest time of the start-up splash, seconds (default 3; 0: no splash)")
            ->type_name("S");
    std::vector<std::string> shots;
    app.add_option("--screenshot", shots,
                   "SECONDS:FILE, write a PNG of the frame at that game time (repeatable)")
        ->allow_extra_args(false);
    // Giving both is a parse error, so at most one of the two limits is set in a returned Options.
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
    // Returns an empty optional, so a failed check can print, set the exit code and leave in one
    // return statement.
    auto refuse = [&](std::string_view why, std::string_view got = {}) -> std::optional<Options> {
        std::cerr << "zombie-party: " << why;
        if (!got.empty()) std::cerr << ", got '" << got << "'";
        std::cerr << "\n\n" << app.help();
        exitCode = 2;
        return std::nullopt;
    };
    if (framesOpt->count()) {
        long n = 0;
        if (ParseNumber(frames, n) != NumberParse::Ok || n <= 0)
            return refuse("--frames takes a positive whole number", frames);
        o.frames = n;
    }
    if (secondsOpt->count()) {
        double s = 0;
        if (ParseNumber(seconds, s) != NumberParse::Ok || s <= 0)
            return refuse("--seconds takes a positive number of seconds", seconds);
        o.seconds = s;
    }
    if (dtOpt->count()) {
        // Parsed straight into the result; a refused value does no harm because o is then dropped.
        if (ParseNumber(dt, o.dt) != NumberParse::Ok || o.dt < 0.0001f || o.dt > 1.0f)
            return refuse("--dt takes a frame time from 0.0001 to 1 seconds", dt);
        // Also switches a windowed run from real frame times to fixed steps, even when the value
        // equals the default.
        o.dtGiven = true;
    }
    if (seedOpt->count()) {
        uint64_t n = 0;
        if (ParseNumber(seed, n) != NumberParse::Ok)
            return refuse("--seed takes a whole number from 0 to 18446744073709551615", seed);
        o.seed = n;
        o.seedGiven = true;
    }
    if (!o.backend.empty() && !IsBackendUrl(o.backend))
        return refuse("--backend takes an http:// or https:// address", o.backend);
    o.levels = SplitList(levels);
    // Catches text such as "," that holds no name. With --levels left out, both are empty and the
    // check passes.
    if (levels.size() && o.levels.empty()) return refuse("--levels needs at least one name");
    for (auto& s : shots) {
        ScreenshotRequest r;
        if (!ParseScreenshot(s, r)) return refuse("--screenshot takes SECONDS:FILE", s);
        o.screenshots.push_back(r);
    }
    if (splashOpt->count()) {
        double s = 0;
        if (ParseNumber(splash, s) != NumberParse::Ok || s < 0 || s > 60)
            return refuse("--splash takes 0 to 60 seconds", splash);
        o.splashSeconds = s;
    }
    // Mirrors the flag only. RunGame also goes headless when it finds no display, and records that
    // in Backends::headless, not here.
    o.headless = o.headlessForced;
    exitCode = 0;
    return o;
}
