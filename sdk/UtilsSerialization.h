#pragma once
// Records kept as binary object streams ([MS-NRBF], engine/nrbf): save files of the persistent-data folder,
// bytes in memory and data shipped with the app. A record type T is one with an engine::nrbf::Schema, or a
// std::vector of such records (a .NET List<T>).
#include <cstdint>
#include <exception>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/FileSystem.h"
#include "engine/core/Routine.h"
#include "engine/nrbf/Binding.h"
#include "sdk/Logger.h"

namespace Nubrisk::Utils {

namespace detail {
// The save folder: `directoryPath`, or the persistent-data folder when it is empty or white space only.
std::string SaveFolder(std::string_view directoryPath);
// Through a temporary file and a rename, so the old file stays whole whatever happens. Failures are logged
// with "[Exception Catched]" and give false.
bool WriteSaveFile(const std::vector<uint8_t>& bytes, std::string_view fileName,
                   std::string_view directoryPath);
// The whole file; a missing or unreadable file throws std::runtime_error naming it.
std::vector<uint8_t> ReadSaveFile(const std::string& path);
std::string SavePath(std::string_view fileName);
}  // namespace detail

// The record read from a stream in memory. A malformed stream, or one whose root is not a T, throws
// engine::nrbf::Error (naming the offset and the record); the callers catch it.
template <engine::nrbf::Root T>
T ConvertByteArrayToSerializeObject(std::span<const uint8_t> data) {
    return engine::nrbf::Deserialize<T>(data);
}

// Writes `data` to `fileName` in `directoryPath` (the persistent-data folder when that is blank). Never
// throws: a failure is logged as Logger.Error(<message>, "[Exception Catched]") and gives false, and the file
// that was there before is left as it was.
template <engine::nrbf::Root T>
bool SaveFile(const T& data, std::string_view fileName, std::string_view directoryPath = "") {
    try {
        return detail::WriteSaveFile(engine::nrbf::Serialize(data), fileName, directoryPath);
    } catch (const std::exception& e) {
        Logger::Error(e.what(), "[Exception Catched]");
        return false;
    }
}

// The record stored in the file at a full path. A missing file and every ConvertByteArrayToSerializeObject
// failure reach the caller as exceptions.
template <engine::nrbf::Root T>
T LoadFileFullPath(const std::string& dataPath) {
    return ConvertByteArrayToSerializeObject<T>(detail::ReadSaveFile(dataPath));
}

// The same for a file of the persistent-data folder, as written by SaveFile.
template <engine::nrbf::Root T>
T LoadFile(std::string_view fileName) {
    return LoadFileFullPath<T>(detail::SavePath(fileName));
}

// Routine: reads the shipped file at `dataPath` (a full path, the caller joins the shipped-data folder) on a
// later frame and hands the record to `callback`. An unreadable file, a malformed stream, a record of another
// class or a failure inside the callback is logged with Logger.Error(<message>); the callback is then not
// called (or not completed).
template <engine::nrbf::Root T>
engine::Routine GetStreamingAssetData(std::string dataPath, std::function<void(const T&)> callback) {
    auto read = engine::FileSystem::ReadAsync(dataPath);
    co_await read;
    try {
        // A failed read leaves no bytes, which fails here as an empty stream; its reason goes first.
        if (!read->ok()) Logger::Error("Shipped file " + read->path + " could not be read: " + read->error);
        const T data = ConvertByteArrayToSerializeObject<T>(read->bytes);
        if (callback) callback(data);
    } catch (const std::exception& e) {
        Logger::Error(e.what());
    }
}

}  // namespace Nubrisk::Utils
