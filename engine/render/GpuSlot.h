#pragma once
// Where a drawing backend keeps its copy of an asset (buffers, textures) and which version of the asset it
// holds. Assets stay backend-agnostic; a new graphics context simply finds the slot stale and uploads again.
#include <cstdint>
#include <memory>

namespace engine {

struct GpuSlot {
    std::shared_ptr<void> data;
    uint64_t version = 0;
    void Reset() {
        data.reset();
        version = 0;
    }
};

// Versions come from one counter, so a copy or a new asset never matches an old upload.
uint64_t NextAssetVersion();

}  // namespace engine
