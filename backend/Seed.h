#pragma once
// Synthetic play for demos, tests and benchmarks: devices that play the levels in order, fail, retry, give up,
// watch adverts and see campaigns. The same settings give the same events.
#include <cstdint>
#include <string>
#include <vector>

#include "backend/Store.h"

namespace backend {

struct SeedSettings {
    int devices = 100;
    int days = 7;
    uint64_t seed = 1;
    // The play starts `days` before this time (ms since 1970).
    int64_t untilMs = 0;
    std::vector<std::string> levels;  // in play order
};

struct SeedSummary {
    int64_t events = 0;
    int64_t sessions = 0;
};

SeedSummary Seed(Store& store, const SeedSettings& settings);

// The shipped levels: the level scenes ("<Game>_<n>.json") under `scenesFolder`, by number then game.
std::vector<std::string> ShippedLevels(const std::string& scenesFolder);

}  // namespace backend
