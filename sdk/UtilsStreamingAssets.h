#pragma once
// Reads of the data shipped with the app (the StreamingAssets folder). They finish on a later frame: start
// the routine on a component, and the callback gets the text or bytes.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Routine.h"

namespace Nubrisk::Utils {

// A file that cannot be read is logged and still reaches the callback, as empty text or no bytes; a failure
// inside the callback is logged and ends the routine.
engine::Routine GetStreamingAssetText(std::string dataPath, std::function<void(const std::string&)> callback);
engine::Routine GetStreamingAssetData(std::string dataPath,
                                      std::function<void(const std::vector<uint8_t>&)> callback);

}  // namespace Nubrisk::Utils
