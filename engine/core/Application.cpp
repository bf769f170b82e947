/*
 * Resolves the asset and persistent folders lazily: each path sits in a function-local static that
 * the setters overwrite.
 */
#include "engine/core/Application.h"

#include <cstdlib>
#include <filesystem>

#include "engine/core/Log.h"

namespace engine {
namespace fs = std::filesystem;

namespace {
std::string& dataPathRef() {
    // The default is worked out on first access, even when that access is SetDataPath replacing
    // it.
    static std::string p = Application::DefaultDataPath();
    return p;
}
std::string& persistentRef() {
    static std::string p;
    return p;
}
}  // namespace

std::string Application::version = "1.0.0";
std::string Application::identifier = "com.nubrisk.zombieparty";

// The first match wins: a non-empty ZP_ASSETS, taken without checking that it exists, then the
// compiled-in folder if present, then a search upwards from the executable.
std::string Application::DefaultDataPath() {
    if (const char* env = std::getenv("ZP_ASSETS"); env && *env) return env;
#ifdef ZP_SOURCE_ASSETS
    if (fs::exists(ZP_SOURCE_ASSETS)) return ZP_SOURCE_ASSETS;
#endif
    std::error_code ec;
    // With the error code a failed read does not throw; exe stays empty, the loop is skipped and
    // the relative "assets" is returned.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    for (fs::path dir = exe.parent_path(); !dir.empty() && dir != dir.root_path(); dir = dir.parent_path())
        if (fs::exists(dir / "assets" / "Scenes")) return (dir / "assets").string();
    return "assets";
}

std::string Application::DefaultPersistentDataPath() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return (fs::path(xdg) / "zombie-party").string();
    if (const char* home = std::getenv("HOME"); home && *home)
        return (fs::path(home) / ".local" / "share" / "zombie-party").string();
    return "zombie-party-data";
}

const std::string& Application::dataPath() {
    return dataPathRef();
}
std::string Application::streamingAssetsPath() {
    return (fs::path(dataPathRef()) / "StreamingAssets").string();
}

const std::string& Application::persistentDataPath() {
    std::string& p = persistentRef();
    // Empty means not set yet. The setter writes to the same string p refers to, so p holds the
    // new path afterwards.
    if (p.empty()) SetPersistentDataPath(DefaultPersistentDataPath());
    return p;
}

void Application::SetDataPath(std::string path) {
    dataPathRef() = std::move(path);
}

void Application::SetPersistentDataPath(std::string path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec) Log::Error("Cannot create the persistent-data folder " + path + ": " + ec.message());
    // The path is kept even when the folder could not be created.
    persistentRef() = std::move(path);
}

}  // namespace engine
