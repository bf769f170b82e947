#pragma once
// The one seeded random source of the game: runs with the same seed make the same choices.
#include <cstdint>
#include <random>

namespace engine {

class Random {
public:
    static void InitState(uint64_t seed) { engine().seed(seed); }
    // Uniform integer in [minInclusive, maxExclusive); min when the range is empty.
    static int Range(int minInclusive, int maxExclusive) {
        if (maxExclusive <= minInclusive) return minInclusive;
        std::uniform_int_distribution<int> d(minInclusive, maxExclusive - 1);
        return d(engine());
    }
    // Uniform float in [min, max].
    static float Range(float min, float max) {
        if (max <= min) return min;
        std::uniform_real_distribution<float> d(min, max);
        return d(engine());
    }
    static float Value() { return Range(0.0f, 1.0f); }

private:
    static std::mt19937_64& engine() {
        static std::mt19937_64 e(12345);
        return e;
    }
};

}  // namespace engine
