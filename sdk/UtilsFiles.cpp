/*
 * Checks, deletes and reads whole files. The save-file functions take a bare name and place it in
 * the persistent-data folder through SavePath, while the two loaders use the path as given.
 */
#include "sdk/UtilsFiles.h"

#include <filesystem>
#include <system_error>

#include "engine/core/Application.h"
#include "engine/core/FileSystem.h"
#include "sdk/Logger.h"

namespace Nubrisk::Utils {
namespace {

std::string SavePath(std::string_view fileName) {
    return engine::FileSystem::Join(engine::Application::persistentDataPath(), fileName);
}

}  // namespace

bool IsSaveFileExist(std::string_view fileName) {
    return engine::FileSystem::Exists(SavePath(fileName));
}

bool DeleteSaveFile(std::string_view fileName) {
    std::string path = SavePath(fileName);
    if (!engine::FileSystem::Exists(path)) return false;
    std::error_code error;
    // The error_code overload reports instead of throwing. remove also returns false without an
    // error when the file vanished after the check above, hence the fallback message.
    if (!std::filesystem::remove(path, error) || error) {
        Logger::Error(error ? error.message() : "cannot delete " + path);
        return false;
    }
    return true;
}

std::string LoadTextFile(const std::string& dataPath) {
    if (!engine::FileSystem::Exists(dataPath)) return {};
    // A failed read gives "" as well, so callers cannot tell it from a missing file.
    return engine::FileSystem::ReadText(dataPath).value_or(std::string());
}

std::optional<std::vector<uint8_t>> LoadDataFile(const std::string& dataPath) {
    if (!engine::FileSystem::Exists(dataPath)) return std::nullopt;
    return engine::FileSystem::ReadAll(dataPath);
}

}  // namespace Nubrisk::Utils
