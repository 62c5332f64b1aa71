#pragma once
// The blurs' own pseudo-random generator with the contract of the C library's rand()/srand():
// values 0..kMax, the same sequence after every Seed with the same seed. Unlike rand() it keeps
// no process-wide state and takes no lock, and the n-th value is computed directly from the
// seed and n, so threads can each produce their own stretch of one sequence.

#include <cstdint>

class LumakRandom {
public:
    static constexpr uint32_t kMax = 0x7FFFFFFF;

    explicit LumakRandom(uint32_t seed = 1, uint64_t position = 0) { Seed(seed, position); }

    // Restarts the sequence of `seed` at value number `position`.
    void Seed(uint32_t seed, uint64_t position = 0)
    {
        key_ = Mix(seed);
        position_ = position;
    }

    uint32_t Next() { return static_cast<uint32_t>(Mix(key_ + position_++ * kGolden) >> 33); }

private:
    static constexpr uint64_t kGolden = 0x9E3779B97F4A7C15ull;

    // The finaliser of SplitMix64: every output bit depends on every input bit.
    static uint64_t Mix(uint64_t z)
    {
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    uint64_t key_ = 0;
    uint64_t position_ = 0;
};
