/*
 * Resolves save paths and moves whole files between disk and byte vectors, while the header's
 * templates convert those bytes to and from records. Writing reports failure through its result,
 * whereas reading throws, so the two directions need different handling by callers.
 */
#include "sdk/UtilsSerialization.h"

#include <stdexcept>

#include "engine/core/Application.h"

namespace Nubrisk::Utils::detail {

std::string SaveFolder(std::string_view directoryPath) {
    const bool blank = directoryPath.find_first_not_of(" \t\n\v\f\r") == std::string_view::npos;
    return blank ? engine::Application::persistentDataPath() : std::string(directoryPath);
}

// Gives the path WriteSaveFile uses for a blank directoryPath, which is how LoadFile finds what
// SaveFile wrote.
std::string SavePath(std::string_view fileName) {
    return engine::FileSystem::Join(engine::Application::persistentDataPath(), fileName);
}

bool WriteSaveFile(const std::vector<uint8_t>& bytes, std::string_view fileName,
                   std::string_view directoryPath) {
    const std::string path = engine::FileSystem::Join(SaveFolder(directoryPath), fileName);
    const std::string error = engine::FileSystem::WriteAtomic(path, bytes.data(), bytes.size());
    if (!error.empty()) {
        Logger::Error(error, "[Exception Catched]");
        return false;
    }
    return true;
}

std::vector<uint8_t> ReadSaveFile(const std::string& path) {
    if (!engine::FileSystem::Exists(path)) throw std::runtime_error("Could not find file \"" + path + "\"");
    std::string error;
    auto bytes = engine::FileSystem::ReadAll(path, &error);
    if (!bytes) throw std::runtime_error("Could not read file \"" + path + "\": " + error);
    // *bytes is not a plain local name, so without the move the whole buffer would be copied.
    return std::move(*bytes);
}

}  // namespace Nubrisk::Utils::detail
