// Seedable random numbers: xoshiro256** seeded through splitmix64.
#include "platform/engine/Random.h"

#include <random>

#include "platform/engine/Engine.h"

namespace engine {
namespace {

// Seed spreads one 64-bit number over four state words, and NextBits steps that state and returns
// 64 bits. The ranges, Value and Bool are all shaped from NextBits, so the same seed and the same
// calls give the same results.
std::uint64_t SplitMix(std::uint64_t& x)
{
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

std::uint64_t RotateLeft(std::uint64_t x, int k)
{
    // k must be from 1 to 63, since shifting by 64 is undefined.
    return (x << k) | (x >> (64 - k));
}

// 2^53 - 1: the largest count of evenly spaced doubles that reaches 1.0 exactly.
constexpr double UNIT_STEPS = 9007199254740991.0;

} // namespace

Random::Random(std::uint64_t seed)
{
    Seed(seed);
}

Random& Random::Get()
{
    return Engine::Instance().GetRandom();
}

std::uint64_t Random::SystemSeed()
{
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}

void Random::Seed(std::uint64_t seed)
{
    for (auto& word : state) {
        // SplitMix advances seed on each call, so the four words differ and cannot all be zero, a
        // state NextBits would never leave.
        word = SplitMix(seed);
    }
}

std::uint64_t Random::NextBits()
{
    const std::uint64_t result = RotateLeft(state[1] * 5, 7) * 9;
    // Taken before state[1] changes below; the steps must keep this order.
    const std::uint64_t t = state[1] << 17;
    state[2] ^= state[0];
    state[3] ^= state[1];
    state[1] ^= state[2];
    state[0] ^= state[3];
    state[2] ^= t;
    state[3] = RotateLeft(state[3], 45);
    return result;
}

std::int64_t Random::Range(std::int64_t min, std::int64_t max)
{
    if (max <= min) {
        // An empty range draws nothing, so the sequence does not advance.
        return min;
    }
    const auto span = static_cast<std::uint64_t>(max) - static_cast<std::uint64_t>(min);
    // Multiply-and-reject keeps every value equally likely.
    const std::uint64_t threshold = (0 - span) % span;
    for (;;) {
        const auto product = static_cast<unsigned __int128>(NextBits()) * span;
        // The high half of the product is the offset, 0 to span - 1, so max is never returned.
        // threshold is 2^64 mod span: for a span of 6 it is 4, and low halves 0 to 3 are drawn
        // again.
        if (static_cast<std::uint64_t>(product) >= threshold) {
            return static_cast<std::int64_t>(
                static_cast<std::uint64_t>(min) + static_cast<std::uint64_t>(product >> 64));
        }
    }
}

int Random::Range(int min, int max)
{
    // The casts select the 64-bit overload; without them this would call itself.
    return static_cast<int>(Range(static_cast<std::int64_t>(min), static_cast<std::int64_t>(max)));
}

double Random::Value()
{
    // The top 53 bits run from 0 to 2^53 - 1, so both 0.0 and 1.0 can come out.
    return static_cast<double>(NextBits() >> 11) / UNIT_STEPS;
}

double Random::Range(double min, double max)
{
    return min + (max - min) * Value();
}

bool Random::Bool()
{
    return (NextBits() >> 63) != 0;
}

} // namespace engine
