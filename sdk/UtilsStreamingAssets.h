#pragma once
// Reads of the data shipped with the app (the StreamingAssets folder). They finish on a later frame: start
// the routine on a component, and the callback gets the text or bytes.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Routine.h"

namespace Nubrisk::Utils {

class AssetBundle;

// A file that cannot be read is logged and still reaches the callback, as empty text or no bytes; a failure
// inside the callback is logged and ends the routine.
engine::Routine GetStreamingAssetText(std::string dataPath, std::function<void(const std::string&)> callback);
engine::Routine GetStreamingAssetData(std::string dataPath,
                                      std::function<void(const std::vector<uint8_t>&)> callback);
// Loads the bundle at once and hands it to the callback; a missing or damaged bundle is logged (tag
// "[AssetBundle]") and the callback is not called. Either way the routine then waits one frame and ends.
engine::Routine GetStreamingAssetBundle(std::string dataPath,
                                        std::function<void(std::shared_ptr<AssetBundle>)> callback);

}  // namespace Nubrisk::Utils
