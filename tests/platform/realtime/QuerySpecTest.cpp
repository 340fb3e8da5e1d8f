/*
 * Runs query specs against small node trees and checks which children come back, and in what
 * order. Spec turns JSON text into a QuerySpec and Keys reduces its selection to key names, so a
 * case is one spec and one expected list. The last test covers the way back through ToJson and the
 * specs that must be refused.
 */
#include "platform/realtime/QuerySpec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/realtime/InvalidInput.h"
#include "platform/realtime/NodeJson.h"

namespace realtime {
namespace {

// Keeps the order Select returns, because the expected lists check the order as well as the
// membership.
std::vector<std::string> Keys(const QuerySpec& spec, const NodePtr& node)
{
    std::vector<std::string> keys;
    for (const auto& [key, child] : spec.Select(node)) {
        keys.push_back(key);
    }
    return keys;
}

// Text that is not JSON at all would fail in the parser, before FromJson; the malformed specs
// below are therefore valid JSON.
QuerySpec Spec(const char* json)
{
    return QuerySpec::FromJson(nlohmann::json::parse(json));
}

TEST(QuerySpecTest, SelectsInQueryOrderWithTiesByKey)
{
    // By profile/xp the order is: missing (u4), true (u7), the numbers 5, 7.5, 20 and 20 (u3, u2,
    // u1, u5), then text (u6). u1 and u5 tie at 20, so their keys decide.
    const auto users = NodeJson::FromText(R"({
        "u5": {"profile": {"xp": 20}}, "u1": {"profile": {"xp": 20}}, "u3": {"profile": {"xp": 5}},
        "u4": {"name": "no xp"}, "u2": {"profile": {"xp": 7.5}}, "u6": {"profile": {"xp": "text"}},
        "u7": {"profile": {"xp": true}}})");
    struct Case {
        const char* spec;
        std::vector<std::string> keys;
    };
    // A bound is a value with an optional key. Starting at 20 with key "u2" drops u1, whose pair
    // (20, u1) comes earlier, and keeps u5 and the text of u6. The text "20" equals no number, so
    // that case selects nothing. limitToLast takes the end of the range but still lists it in
    // ascending order.
    const Case cases[] = {
        { R"({"orderBy":"child","child":"profile/xp"})", { "u4", "u7", "u3", "u2", "u1", "u5", "u6" } },
        { R"({"orderBy":"child","child":"profile/xp","limitToLast":3})", { "u1", "u5", "u6" } },
        { R"({"orderBy":"child","child":"profile/xp","limitToFirst":2})", { "u4", "u7" } },
        { R"({"orderBy":"child","child":"profile/xp","equalTo":{"value":20}})", { "u1", "u5" } },
        { R"({"orderBy":"child","child":"profile/xp","equalTo":{"value":"20"}})", {} },
        { R"({"orderBy":"child","child":"profile/xp","startAt":{"value":6},"endAt":{"value":20}})",
            { "u2", "u1", "u5" } },
        { R"({"orderBy":"child","child":"profile/xp","startAt":{"value":20,"key":"u2"}})", { "u5", "u6" } },
        { R"({"orderBy":"key","endAt":{"value":"u3"},"limitToLast":2})", { "u2", "u3" } },
        { R"({"orderBy":"key","startAt":{"value":"u6"}})", { "u6", "u7" } },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Keys(Spec(c.spec), users), c.keys) << c.spec;
    }
}

TEST(QuerySpecTest, OrdersByValueAndByIntegerKeys)
{
    const auto node = NodeJson::FromText(R"({"10":"b","9":"a","x":1,"1":2})");
    // A default QuerySpec orders by key, with 9 before 10 as integers.
    EXPECT_EQ(Keys(QuerySpec{}, node), (std::vector<std::string>{ "1", "9", "10", "x" }));
    // The values run 1, 2, "a", "b": numbers before text, whatever their keys are.
    EXPECT_EQ(Keys(Spec(R"({"orderBy":"value"})"), node), (std::vector<std::string>{ "x", "1", "9", "10" }));
    // The bound "9" is compared as an integer key; by bytes "10" would sort before it and be lost.
    EXPECT_EQ(Keys(Spec(R"({"orderBy":"key","startAt":{"value":"9"}})"), node),
        (std::vector<std::string>{ "9", "10", "x" }));
}

TEST(QuerySpecTest, RoundTripsAndRejectsMalformedSpecs)
{
    const auto spec = Spec(R"({"orderBy":"child","child":"s","equalTo":{"value":2},"limitToFirst":100})");
    // The specs are compared through Id, which has to survive the trip through JSON unchanged.
    EXPECT_EQ(QuerySpec::FromJson(spec.ToJson()).Id(), spec.Id());
    EXPECT_TRUE(spec.IsFiltered());
    // An order alone leaves no child out, so it does not count as a filter.
    EXPECT_FALSE(Spec(R"({"orderBy":"value"})").IsFiltered());
    const char* bad[] = {
        R"([])",
        R"({"orderBy":"priority"})",
        R"({"orderBy":"child"})",
        R"({"orderBy":"child","child":"a..b"})",
        R"({"limitToFirst":0})",
        R"({"limitToFirst":"3"})",
        R"({"limitToFirst":1,"limitToLast":1})",
        R"({"startAt":{"key":"a"}})",
        R"({"startAt":{"value":{"a":1}}})",
        R"({"equalTo":{"value":1},"startAt":{"value":1}})",
    };
    for (const char* text : bad) {
        EXPECT_THROW(Spec(text), InvalidInput) << text;
    }
}

} // namespace
} // namespace realtime
