#pragma once
// The order of play: the configuration's levels minus the played ones, rearranged from the back so that two
// neighbours differ in kind where the list allows. A pure function of its inputs: the same list and played
// set always give the same order.
//
// What the rearranging keeps: every unplayed level appears exactly once; levels of one kind keep their
// configuration order; two neighbours share a kind only when every level before them is of that kind too
// (nothing else was left to put between them).
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/LevelHash.h"

namespace PlayOrder {

// "RidgeGlide_1" is of kind "RidgeGlide": the name up to its last "_"; the whole name when it has none.
std::string KindOf(std::string_view name);

struct Order {
    std::vector<int> levelIndices;  // indices into the configuration's list, in the order of play
    int numPlayedLevels = 0;        // entries of the list found in the played set
};

// hashes[i] is the hash of names[i].
Order Build(const std::vector<std::string>& names, const std::vector<LevelHash>& hashes,
            const std::set<LevelHash>& played);

// The rearranging step alone: order holds indices into kinds.
void SpreadKinds(std::vector<int>& order, const std::vector<std::string>& kinds);

}  // namespace PlayOrder
