/*
 * Checks how JSON text becomes a Node tree and returns to text: which kind each value gets, what
 * counts as absent, and which input throws InvalidInput. The tests parse with FromText and read
 * the result through Child, Kind and the As calls; the first also sends a tree through ToText and
 * back.
 */
#include "platform/realtime/NodeJson.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/realtime/InvalidInput.h"

namespace realtime {
namespace {

TEST(NodeJsonTest, KeepsKindsOfValues)
{
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so a detour through floating point
    // would show. 18446744073709551615 is beyond a signed 64-bit integer and therefore arrives as
    // Real.
    const auto node = NodeJson::FromText(
        R"({"i":9007199254740993,"neg":-4,"r":1.0,"half":0.5,"t":"2","b":false,"m":{"x":1},"big":18446744073709551615})");
    EXPECT_EQ(node->Child("i")->Kind(), NodeKind::Integer);
    EXPECT_EQ(node->Child("i")->AsInteger(), 9007199254740993LL);
    EXPECT_EQ(node->Child("neg")->AsInteger(), -4);
    EXPECT_EQ(node->Child("r")->Kind(), NodeKind::Real);
    EXPECT_EQ(node->Child("half")->AsReal(), 0.5);
    EXPECT_EQ(node->Child("t")->Kind(), NodeKind::Text);
    EXPECT_EQ(node->Child("b")->Kind(), NodeKind::Bool);
    EXPECT_EQ(node->Child("m")->Kind(), NodeKind::Map);
    EXPECT_EQ(node->Child("big")->Kind(), NodeKind::Real);
    // Round trip through text keeps integers integral and reals real.
    const auto again = NodeJson::FromText(NodeJson::ToText(node));
    EXPECT_TRUE(Node::Equal(node, again));
    EXPECT_EQ(NodeJson::ToText(NodeJson::FromText("1.0")), "1.0");
}

TEST(NodeJsonTest, NullsAndEmptyMapsAreAbsentAndArraysBecomeMaps)
{
    EXPECT_EQ(NodeJson::FromText("null"), nullptr);
    EXPECT_EQ(NodeJson::FromText("{}"), nullptr);
    EXPECT_EQ(NodeJson::FromText(R"({"a":null,"b":{}})"), nullptr);
    const auto list = NodeJson::FromText(R"(["x",null,"z"])");
    ASSERT_TRUE(list->IsMap());
    // The null at index 1 leaves a gap: later items keep their own index as key, so "z" stays at
    // "2".
    EXPECT_EQ(list->ChildCount(), 2u);
    EXPECT_EQ(list->Child("0")->AsText(), "x");
    EXPECT_EQ(list->Child("2")->AsText(), "z");
}

// Nested(2) gives {"a":{"a":1}}: the levels count the maps, not the number inside.
std::string Nested(int levels)
{
    std::string text;
    for (int i = 0; i < levels; ++i) {
        text += R"({"a":)";
    }
    text += "1";
    text += std::string(static_cast<std::size_t>(levels), '}');
    return text;
}

TEST(NodeJsonTest, RejectsBadInput)
{
    // Together with the 33-level case below, this fixes the depth limit at exactly 32.
    EXPECT_NO_THROW(NodeJson::FromText(Nested(32)));
    const std::string cases[] = {
        "{",
        "{\"a\":}",
        "nul",
        Nested(33),
        R"({"a.b":1})",
        R"({"a/b":1})",
        R"({"$x":1})",
        R"({"":1})",
        "\"" + std::string(10 * 1024 * 1024, 'x') + "\"",
    };
    for (const auto& text : cases) {
        EXPECT_THROW(NodeJson::FromText(text), InvalidInput) << text.substr(0, 40);
    }
}

} // namespace
} // namespace realtime
