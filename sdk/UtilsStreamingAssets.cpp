/*
 * Reads shipped files for callers that supply a path relative to the streaming-assets folder and a
 * callback. The text and byte routines start a read, suspend until it completes, log a failure and
 * then call back regardless. The bundle routine instead loads synchronously and suspends only
 * after its callback has run.
 */
#include "sdk/UtilsStreamingAssets.h"

#include <exception>

#include "engine/core/Application.h"
#include "engine/core/AsyncOperation.h"
#include "engine/core/FileSystem.h"
#include "sdk/Logger.h"
#include "sdk/UtilsAssetBundle.h"

namespace Nubrisk::Utils {
namespace {

std::shared_ptr<engine::FileReadOperation> StartRead(const std::string& dataPath) {
    return engine::FileSystem::ReadAsync(
        engine::FileSystem::Join(engine::Application::streamingAssetsPath(), dataPath));
}

void ReportFailedRead(const engine::FileReadOperation& read) {
    // The callers only look at what they get; a line here says why it is empty.
    if (!read.ok()) Logger::Error("Shipped file " + read.path + " could not be read: " + read.error);
}

}  // namespace

engine::Routine GetStreamingAssetText(std::string dataPath,
                                      std::function<void(const std::string&)> callback) {
    auto read = StartRead(dataPath);
    // The local shared pointer keeps the operation alive across the suspension; its result is
    // examined only after resuming.
    co_await read;
    ReportFailedRead(*read);
    try {
        std::string text = read->text();
        if (callback) callback(text);
    } catch (const std::exception& e) {
        Logger::Error(e.what());
    }
}

engine::Routine GetStreamingAssetData(std::string dataPath,
                                      std::function<void(const std::vector<uint8_t>&)> callback) {
    auto read = StartRead(dataPath);
    co_await read;
    ReportFailedRead(*read);
    try {
        // The callback sees the operation's own buffer, which this routine holds only until it
        // ends, so it must copy the bytes it wants to keep.
        if (callback) callback(read->bytes);
    } catch (const std::exception& e) {
        Logger::Error(e.what());
    }
}

engine::Routine GetStreamingAssetBundle(std::string dataPath,
                                        std::function<void(std::shared_ptr<AssetBundle>)> callback) {
    std::string path = engine::FileSystem::Join(engine::Application::streamingAssetsPath(), dataPath);
    // Exceptions from the load or the callback stop here, so the frame wait below is still
    // reached.
    try {
        std::string error;
        std::shared_ptr<AssetBundle> bundle = AssetBundle::LoadFromFile(path, &error);
        if (!bundle)
            Logger::Error(error, "[AssetBundle]");
        else if (callback)
            callback(std::move(bundle));
    } catch (const std::exception& e) {
        Logger::Error(e.what(), "[AssetBundle]");
    }
    co_await engine::NextFrame();
}

}  // namespace Nubrisk::Utils
