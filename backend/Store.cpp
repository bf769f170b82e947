/*
 * Picks a store implementation from a location string and supplies the default database path, time
 * stamps, event keys and user ids. The functions are independent of one another, except that
 * OpenStore relies on IsPostgresUri for its choice. The only state kept between calls is the
 * per-thread random engine in NewUserId.
 */
#include "backend/Store.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>

#include <openssl/evp.h>

#include <fmt/format.h>

namespace backend {

bool IsPostgresUri(const std::string& location) {
    return location.starts_with("postgresql://") || location.starts_with("postgres://");
}

std::unique_ptr<Store> OpenStore(const std::string& location) {
    if (IsPostgresUri(location)) return OpenPostgresStore(location);
    return OpenSqliteStore(location);
}

std::string DefaultStorePath() {
    std::filesystem::path base;
    // A variable set to the empty string counts as unset and falls through to the next choice.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = std::filesystem::path(home) / ".local" / "share";
    } else {
        base = ".";
    }
    auto folder = base / "zombie-party";
    std::error_code error;
    // An existing folder is no error here.
    std::filesystem::create_directories(folder, error);
    if (error) throw StoreError(fmt::format("cannot create {}: {}", folder.string(), error.message()));
    return (folder / "backend.sqlite").string();
}

int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string EventKey(const std::string& nbUid, const Event& event) {
    std::string fields;
    // The length prefix keeps field boundaries distinct: "ab","c" gives "2:ab1:c", while "a","bc"
    // gives "1:a2:bc".
    auto add = [&](std::string_view field) {
        fields += std::to_string(field.size());
        fields += ':';
        fields += field;
    };
    // Changing these fields or their order changes the keys, so events already stored would no
    // longer match when resent.
    add(nbUid);
    add(event.id);
    add(std::to_string(event.timeInMs));
    add(event.eventName);
    add(event.value.value_or(""));
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(fields.data(), fields.size(), digest, &length, EVP_sha256(), nullptr) != 1)
        throw StoreError("cannot hash an event");
    std::string hex;
    static constexpr char DIGITS[] = "0123456789abcdef";
    for (unsigned int i = 0; i < std::min(length, 16u); ++i) {
        hex += DIGITS[digest[i] >> 4];
        hex += DIGITS[digest[i] & 15];
    }
    return hex;
}

std::string NewUserId() {
    // std::random_device reads the kernel's random source on Linux; one engine per thread keeps it cheap.
    thread_local std::mt19937_64 engine = [] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device(), device(), device(), device(), device()};
        return std::mt19937_64(seed);
    }();
    // Zero padding keeps leading zeros, so each 64-bit draw fills 16 digits.
    return fmt::format("{:016x}{:016x}", engine(), engine());
}

}  // namespace backend
