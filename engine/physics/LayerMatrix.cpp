/*
 * Keeps the layer pairs as bit rows, writing both directions of a pair together so that either row
 * alone answers a lookup.
 */
#include "engine/physics/LayerMatrix.h"

#include <string>

#include "engine/core/Log.h"

namespace engine {

void LayerMatrix::Ignore(int layer1, int layer2, bool ignore, std::string_view who) {
    if (!Valid(layer1) || !Valid(layer2)) {
        Log::Warning(std::string(who) + ".IgnoreLayerCollision: layers must be 0 to 31, got " +
                     std::to_string(layer1) + " and " + std::to_string(layer2));
        return;
    }
    unsigned before1 = rows_[layer1], before2 = rows_[layer2];
    if (ignore) {
        // Ignore(3, 5, true) clears bit 5 of row 3 and bit 3 of row 5.
        rows_[layer1] &= ~(1u << layer2);
        rows_[layer2] &= ~(1u << layer1);
    } else {
        rows_[layer1] |= 1u << layer2;
        rows_[layer2] |= 1u << layer1;
    }
    // Repeating a setting already in force leaves the version alone.
    if (rows_[layer1] != before1 || rows_[layer2] != before2) ++version_;
}

bool LayerMatrix::Ignored(int layer1, int layer2) const {
    if (!Valid(layer1) || !Valid(layer2)) return false;
    return (rows_[layer1] & (1u << layer2)) == 0;
}

void LayerMatrix::Reset() {
    rows_.fill(~0u);
    // Counts as a change even when every bit was already set.
    ++version_;
}

}  // namespace engine
