#pragma once
// Command-line options of the game binary.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct ScreenshotRequest {
    double seconds = 0;
    std::string file;
};

struct Options {
    bool headless = false;
    bool headlessForced = false;
    bool offline = false;  // the device reports no network
    bool fullScreen = false;
    std::string backend;  // base address of the maker's backend instead of GameInfo's
    std::optional<long> frames;
    std::optional<double> seconds;
    float dt = 1.0f / 60.0f;
    bool dtGiven = false;
    uint64_t seed = 1;
    bool seedGiven = false;  // --seed was on the command line
    std::string dataDir;
    std::string scriptFile;
    std::vector<std::string> levels;
    std::string scene;
    std::vector<ScreenshotRequest> screenshots;
    std::optional<double> splashSeconds;  // shortest time of the start-up splash (default 3)
};

// The seed of the run's random source: --seed when given; otherwise the fixed default (1) for headless runs, so
// their scripts repeat, and `clock` for a windowed play, so no two plays draw the same.
uint64_t RunSeed(const Options& options, bool headless, uint64_t clock);

// Parses argv. On a usage error prints the message and usage, and returns the exit code (2) in exitCode;
// on --help returns 0 there.
std::optional<Options> ParseOptions(int argc, char** argv, int& exitCode);
