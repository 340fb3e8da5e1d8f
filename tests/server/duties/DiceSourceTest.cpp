// The dice of human matches favour no face.
#include "server/duties/DiceSource.h"

#include <gtest/gtest.h>

#include <array>

namespace server::testing {
namespace {

TEST(DiceSourceTest, EveryFaceComesUpEvenly)
{
    DiceSource dice;
    constexpr int DRAWS = 60000;
    // Seven slots let a face be its own index; slot 0 stays empty.
    std::array<int, 7> counts{};
    for (int i = 0; i < DRAWS; ++i) {
        const int face = dice.Die();
        // Asserted before the face is used as an index, which would otherwise reach outside the
        // array.
        ASSERT_GE(face, 1);
        ASSERT_LE(face, 6);
        ++counts[static_cast<std::size_t>(face)];
    }
    // A margin of 500 is about 5.5 standard deviations, so fair dice hardly ever fail.
    for (int face = 1; face <= 6; ++face) {
        // 10,000 expected, standard deviation about 91.
        EXPECT_NEAR(counts[static_cast<std::size_t>(face)], DRAWS / 6, 500) << face;
    }
}

TEST(DiceSourceTest, AScriptedDieOutsideOneToSixIsAFault)
{
    DiceSource dice([] { return 7; });
    EXPECT_THROW(dice.Die(), std::logic_error);
}

} // namespace
} // namespace server::testing
