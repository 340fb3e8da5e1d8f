// Random ranges: whole ranges exclude their top, real ranges include both
// ends, and a seed replays the same numbers.
#include "platform/engine/Random.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/engine/TestDriver.h"

namespace engine {
namespace {

// Draws numbers from seeded generators and checks their bounds and repeatability. Whole ranges are
// sampled into a set and compared with the expected values, and real ranges are followed by their
// extremes. The seeding checks compare a generator with a second one, with itself after reseeding,
// and with the shared one that TestDriver seeds.
struct IntRangeCase {
    int min;
    int max;
    std::set<int> expected;
};

class RandomIntRangeTest : public ::testing::TestWithParam<IntRangeCase> { };

TEST_P(RandomIntRangeTest, CoversExactlyTheRangeWithoutItsTop)
{
    Random random(7);
    std::set<int> seen;
    // With at most six values to hit, 2000 draws make a missed one practically impossible, and the
    // fixed seed makes each run alike.
    for (int i = 0; i < 2000; ++i) {
        seen.insert(random.Range(GetParam().min, GetParam().max));
    }
    EXPECT_EQ(seen, GetParam().expected);
}

// A range whose top is not above its bottom yields the bottom: both 5..5 and 5..3 give just 5.
INSTANTIATE_TEST_SUITE_P(Cases, RandomIntRangeTest,
    ::testing::Values(IntRangeCase{ 1, 7, { 1, 2, 3, 4, 5, 6 } }, IntRangeCase{ 0, 2, { 0, 1 } },
        IntRangeCase{ -2, 1, { -2, -1, 0 } }, IntRangeCase{ 5, 5, { 5 } }, IntRangeCase{ 5, 3, { 5 } }));

TEST(RandomTest, RealRangesStayInsideBothEnds)
{
    Random random(11);
    double low = 1;
    double high = 0;
    for (int i = 0; i < 10000; ++i) {
        const double value = random.Value();
        low = std::min(low, value);
        high = std::max(high, value);
        const double ranged = random.Range(2.0, 3.5);
        ASSERT_GE(ranged, 2.0);
        ASSERT_LE(ranged, 3.5);
    }
    EXPECT_LT(low, 0.01);
    EXPECT_GT(high, 0.99);
    EXPECT_EQ(random.Range(4.0, 4.0), 4.0);
}

TEST(RandomTest, ASeedReplaysTheSameNumbersOnEveryMachine)
{
    Random random(42);
    // Pinned: a change here changes every seeded replay.
    const std::uint64_t first = random.NextBits();
    Random again(42);
    EXPECT_EQ(again.NextBits(), first);
    EXPECT_EQ(first, 1546998764402558742ULL);
    random.Seed(42);
    EXPECT_EQ(random.NextBits(), first);
}

TEST(RandomTest, TheEngineGeneratorTakesTheDriversSeed)
{
    // Each pass builds and destroys its own driver, so the second starts from the seed again.
    std::vector<int> runs[2];
    for (auto& run : runs) {
        TestDriver driver(TestDriverOptions().RandomSeed(99));
        for (int i = 0; i < 5; ++i) {
            run.push_back(Random::Get().Range(0, 1000));
        }
    }
    EXPECT_EQ(runs[0], runs[1]);
}

} // namespace
} // namespace engine
