#include "sdk/UtilsStreamingAssets.h"

#include <exception>

#include "engine/core/Application.h"
#include "engine/core/AsyncOperation.h"
#include "engine/core/FileSystem.h"
#include "sdk/Logger.h"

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
        if (callback) callback(read->bytes);
    } catch (const std::exception& e) {
        Logger::Error(e.what());
    }
}

}  // namespace Nubrisk::Utils
