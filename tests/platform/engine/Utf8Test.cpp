// Telling well-formed UTF-8 from other bytes, and stepping through any bytes
// a character at a time.
#include "platform/engine/Utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// Each case: the bytes, the characters a walk finds in them (as their byte
// lengths), and the code points decoded from them.
struct WalkCase {
    std::string text;
    std::vector<std::size_t> lengths;
    std::u32string points;
};

class Utf8WalkTest : public ::testing::TestWithParam<WalkCase> { };

TEST_P(Utf8WalkTest, StepsForwardBackAndDecodeAgree)
{
    const WalkCase& c = GetParam();
    std::vector<std::size_t> lengths;
    std::vector<std::size_t> starts;
    for (std::size_t at = 0; at < c.text.size(); at += lengths.back()) {
        starts.push_back(at);
        lengths.push_back(Utf8::CharacterLength(c.text, at));
    }
    EXPECT_EQ(lengths, c.lengths);
    EXPECT_EQ(Utf8::CharacterCount(c.text), c.lengths.size());
    // Backwards from the end lands on the same starts.
    std::vector<std::size_t> back;
    for (std::size_t end = c.text.size(); end > 0; end = back.back()) {
        back.push_back(Utf8::PreviousStart(c.text, end));
    }
    EXPECT_EQ(std::vector<std::size_t>(back.rbegin(), back.rend()), starts);
    std::u32string points;
    for (std::size_t at = 0; at < c.text.size();) {
        points += Utf8::Next(c.text, at);
    }
    EXPECT_EQ(points, c.points);
}

INSTANTIATE_TEST_SUITE_P(Cases, Utf8WalkTest,
    ::testing::Values(WalkCase{ "", {}, U"" }, WalkCase{ "ab", { 1, 1 }, U"ab" },
        WalkCase{ "\xc5\x9f"
                  "a",
            { 2, 1 }, U"\u015fa" }, // "Şa"
        WalkCase{ "\xf0\x9f\x8e\xb2!", { 4, 1 }, U"\U0001F3B2!" },
        WalkCase{ "\x80x", { 1, 1 }, U"\uFFFDx" }, // a stray continuation byte
        WalkCase{ "\xe2\x82", { 2 }, U"\uFFFD" }, // cut short
        WalkCase{ "\xffz", { 1, 1 }, U"\uFFFDz" }));

TEST(Utf8Test, PrefixKeepsWholeCharacters)
{
    EXPECT_EQ(Utf8::Prefix("\xc5\x9f"
                           "ahin",
                  2),
        "\xc5\x9f"
        "a");
    EXPECT_EQ(Utf8::Prefix("\xc5\x9f"
                           "a",
                  0),
        "");
    EXPECT_EQ(Utf8::Prefix("ab", 5), "ab");
    EXPECT_EQ(Utf8::PreviousStart("ab", 0), 0u);
}

} // namespace
} // namespace engine
