// Telling well-formed UTF-8 from other bytes.
#include "platform/engine/Utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace engine {
namespace {

struct Utf8Case {
    std::string text;
    bool valid;
};

class Utf8Test : public ::testing::TestWithParam<Utf8Case> { };

TEST_P(Utf8Test, IsValid)
{
    EXPECT_EQ(Utf8::IsValid(GetParam().text), GetParam().valid) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Cases, Utf8Test,
    ::testing::Values(Utf8Case{ "", true }, Utf8Case{ "plain", true }, Utf8Case{ "caf\xc3\xa9", true },
        Utf8Case{ "\xe2\x82\xac", true }, Utf8Case{ "\xf0\x9f\x8e\xb2", true },
        Utf8Case{ std::string("\0", 1), true }, Utf8Case{ "\xc3", false }, // cut short
        Utf8Case{ "\x80", false }, // stray continuation
        Utf8Case{ "\xc0\xaf", false }, // overlong "/"
        Utf8Case{ "\xed\xa0\x80", false }, // surrogate
        Utf8Case{ "\xf4\x90\x80\x80", false }, // above U+10FFFF
        Utf8Case{ "\xc3\x28", false }, Utf8Case{ "\xff", false }));

} // namespace
} // namespace engine
