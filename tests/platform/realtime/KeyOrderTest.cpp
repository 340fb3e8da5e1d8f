/*
 * Pins the order of child keys: canonical 32-bit integers come first by value, and other keys
 * follow byte by byte. One test sorts a mixed list with KeyLess; the other checks IntegerKey, the
 * parse that tells the two groups apart.
 */
#include "platform/realtime/KeyOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace realtime {
namespace {

TEST(KeyOrderTest, IntegerKeysComeFirstInNumericOrderThenBytes)
{
    std::vector<std::string> keys{ "b", "10", "a", "-5", "2", "h10", "h2", "07", "2147483648", "-0", "0", "A",
        "\xc3\xa9" };
    std::sort(keys.begin(), keys.end(), KeyLess{});
    // "2147483648" is one past the 32-bit maximum, so it sorts as text between "07" and "A"; "h10"
    // precedes "h2" because '1' is less than '2'.
    const std::vector<std::string> expected{ "-5", "0", "2", "10", "-0", "07", "2147483648", "A", "a", "b",
        "h10", "h2", "\xc3\xa9" };
    EXPECT_EQ(keys, expected);
}

TEST(KeyOrderTest, IntegerKeyAcceptsOnlyCanonical32BitIntegers)
{
    struct Case {
        const char* key;
        bool integer;
        int value;
    };
    // The minimum is spelled -2147483647 - 1 because the literal 2147483648 does not fit an int.
    const Case cases[] = { { "0", true, 0 }, { "7", true, 7 }, { "-12", true, -12 },
        { "2147483647", true, 2147483647 }, { "-2147483648", true, -2147483647 - 1 },
        { "2147483648", false, 0 }, { "07", false, 0 }, { "-0", false, 0 }, { "+1", false, 0 },
        { "1a", false, 0 }, { "", false, 0 }, { "-", false, 0 }, { "1613347200000", false, 0 } };
    for (const auto& c : cases) {
        const auto parsed = KeyOrder::IntegerKey(c.key);
        EXPECT_EQ(parsed.has_value(), c.integer) << c.key;
        if (c.integer && parsed) {
            EXPECT_EQ(*parsed, c.value) << c.key;
        }
    }
}

} // namespace
} // namespace realtime
