// Seedable random numbers. Whole-number ranges exclude their upper end, real
// ranges include both ends. The engine holds one shared generator (Get); code
// that needs its own stream (bot dice) makes its own. The algorithm is fixed
// here, so a seed replays the same numbers on every machine.
//
//     const int die = engine::Random::Get().Range(1, 7);        // 1..6
//     const double delay = engine::Random::Get().Range(1.0, 3.0); // 1.0..3.0 inclusive
#pragma once

#include <array>
#include <cstdint>

namespace engine {

class Random {
public:
    explicit Random(std::uint64_t seed);

    // The running engine's shared generator.
    static Random& Get();
    // A seed from the operating system's random source.
    static std::uint64_t SystemSeed();

    void Seed(std::uint64_t seed);

    // A whole number in [min, max); min when max <= min.
    int Range(int min, int max);
    std::int64_t Range(std::int64_t min, std::int64_t max);
    // A real number in [min, max], both ends included.
    double Range(double min, double max);
    // A real number in [0, 1].
    double Value();
    bool Bool();
    std::uint64_t NextBits();

private:
    std::array<std::uint64_t, 4> state{};
};

} // namespace engine
