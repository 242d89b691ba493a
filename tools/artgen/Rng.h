#pragma once

#include <cstdint>
#include <string_view>

namespace artgen {

// Small deterministic generator (SplitMix64). Each sprite gets its own stream, seeded from
// the run's seed and the sprite's name, so adding a sprite never changes the others.
class Rng {
  public:
    explicit Rng(uint64_t seed) : state(seed) {}
    Rng(uint64_t seed, std::string_view name) : state(seed ^ Hash(name)) {}

    uint64_t Next() {
        uint64_t z = (state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    // Uniform in [lo, hi).
    float Range(float lo, float hi) {
        return lo + (hi - lo) * static_cast<float>(Next() >> 40) / static_cast<float>(1 << 24);
    }
    // Uniform integer in [lo, hi], both ends included.
    int RangeInt(int lo, int hi) {
        return lo + static_cast<int>(Next() % static_cast<uint64_t>(hi - lo + 1));
    }

    static uint64_t Hash(std::string_view text) {
        uint64_t h = 1469598103934665603ull;  // FNV-1a
        for (char c : text) {
            h = (h ^ static_cast<uint8_t>(c)) * 1099511628211ull;
        }
        return h;
    }

  private:
    uint64_t state;
};

}  // namespace artgen
