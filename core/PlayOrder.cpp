#include "core/PlayOrder.h"

namespace PlayOrder {

std::string KindOf(std::string_view name) {
    size_t underscore = name.find_last_of('_');
    return std::string(underscore == std::string_view::npos ? name : name.substr(0, underscore));
}

void SpreadKinds(std::vector<int>& order, const std::vector<std::string>& kinds) {
    // From the back: where a neighbour would be of the same kind, pull the nearest earlier level of another
    // kind into this place.
    std::string previousKind;
    for (int p = static_cast<int>(order.size()) - 1; p >= 0; --p) {
        int j = p;
        while (j >= 0 && kinds[order[j]] == previousKind) --j;
        if (j >= 0 && j < p) {
            int moved = order[j];
            order.erase(order.begin() + j);
            order.insert(order.begin() + p, moved);
        }
        previousKind = kinds[order[p]];
    }
}

Order Build(const std::vector<std::string>& names, const std::vector<LevelHash>& hashes,
            const std::set<LevelHash>& played) {
    Order out;
    std::vector<std::string> kinds(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        kinds[i] = KindOf(names[i]);
        if (i < hashes.size() && played.count(hashes[i]))
            ++out.numPlayedLevels;
        else
            out.levelIndices.push_back(static_cast<int>(i));
    }
    SpreadKinds(out.levelIndices, kinds);
    return out;
}

}  // namespace PlayOrder
