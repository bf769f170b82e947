#pragma once
// Random numbers from the game's one seeded source, and element swaps. An index outside the list throws
// std::out_of_range rather than touching memory it does not own.
#include <stdexcept>
#include <utility>

#include "engine/core/Random.h"

namespace Nubrisk::Utils {

// Uniform in [paramMin, paramMax); paramMin when the range is empty.
inline int Random(int paramMin, int paramMax) {
    return engine::Random::Range(paramMin, paramMax);
}

template <class List>
void Swap(List& list, int indexA, int indexB) {
    if (indexA < 0 || indexB < 0 || static_cast<size_t>(indexA) >= list.size() ||
        static_cast<size_t>(indexB) >= list.size())
        throw std::out_of_range("Swap: index outside the list");
    using std::swap;
    swap(list[static_cast<size_t>(indexA)], list[static_cast<size_t>(indexB)]);
}

template <class List>
List& SwapIList(List& list, int indexA, int indexB) {
    Swap(list, indexA, indexB);
    return list;
}

}  // namespace Nubrisk::Utils
