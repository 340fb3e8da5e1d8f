// The local cache's stored document: member order, round trips of every record,
// partial documents, and documents that must be rejected whole.
#include "core/CachedData.h"

#include <gtest/gtest.h>

using DatabaseEntities::Board;
using DatabaseEntities::OwnedDice;
using DatabaseEntities::Profile;
using DatabaseEntities::Stat;
using DatabaseEntities::TwinFormatError;
using nlohmann::json;

namespace {

CachedData FilledCache()
{
    CachedData cache;
    cache.profile
        = std::make_shared<Profile>(json{ { "bC", 900 }, { "Ab", "b-02" }, { "aId", "03" }, { "n", "Deniz" },
            { "cc", "cy" }, { "bG", 12 }, { "xp", 45399880999 }, { "cFc", 2 }, { "jTs", 1700000000000 },
            { "lFc", 1700000000001 }, { "nFc", 1700000000002 }, { "cm", "m_1" }, { "bd", "1-2-2000" } });
    cache.stat = std::make_shared<Stat>(json{
        { "hd", 4 }, { "hw", 300 }, { "hb", 100 }, { "ls", 1 }, { "ws", 2 }, { "gp", 3 }, { "dof", 1 } });
    cache.ownedDices = { std::make_shared<OwnedDice>(json{ { "t", 5 }, { "ID", "dc-1" } }),
        std::make_shared<OwnedDice>(json{ { "t", 0 }, { "ID", "dc-7" } }) };
    for (const char* id : { "b-01", "b-02", "b-03" }) {
        cache.boards.push_back(std::make_shared<Board>(json{ { "at", 10 }, { "n", id }, { "d", 6 },
            { "g", 0 }, { "gt", 60 }, { "l", 1 }, { "p", 100 }, { "s", 0 }, { "ID", id } }));
    }
    return cache;
}

template <class Record> std::vector<Record> Values(const std::vector<std::shared_ptr<Record>>& records)
{
    std::vector<Record> values;
    for (const auto& record : records) {
        values.push_back(*record);
    }
    return values;
}

void ExpectSameRecords(const CachedData& a, const CachedData& b)
{
    ASSERT_EQ(a.profile == nullptr, b.profile == nullptr);
    if (a.profile) {
        EXPECT_EQ(*a.profile, *b.profile);
    }
    ASSERT_EQ(a.stat == nullptr, b.stat == nullptr);
    if (a.stat) {
        EXPECT_EQ(*a.stat, *b.stat);
    }
    EXPECT_EQ(Values(a.ownedDices), Values(b.ownedDices));
    EXPECT_EQ(Values(a.boards), Values(b.boards));
}

} // namespace

TEST(CachedDataTest, DocumentHoldsTheFourMembersInOrder)
{
    const auto document = FilledCache().ToSerializable().ToJson();
    std::vector<std::string> keys;
    for (const auto& item : document.items()) {
        keys.push_back(item.key());
    }
    EXPECT_EQ(keys, (std::vector<std::string>{ "profile", "stat", "ownedDices", "boards" }));
    EXPECT_EQ(document["ownedDices"][1]["ID"], "dc-7");
    EXPECT_EQ(document["boards"][2]["ID"], "b-03");
    EXPECT_EQ(document["profile"]["v"], "3.9");
}

TEST(CachedDataTest, EveryRecordRoundTripsThroughTheDocumentText)
{
    const CachedData saved = FilledCache();
    CachedData restored;
    restored.Apply(CachedData::SerializableCachedData::FromText(saved.ToSerializable().ToJson().dump()));
    ExpectSameRecords(restored, saved);
}

TEST(CachedDataTest, AnEmptyCacheWritesEmptyListsAndNoRecords)
{
    EXPECT_EQ(CachedData().ToSerializable().ToJson().dump(), R"({"ownedDices":[],"boards":[]})");
}

TEST(CachedDataTest, MembersAbsentFromTheDocumentLeaveTheirFields)
{
    CachedData cache = FilledCache();
    const CachedData before = FilledCache();
    cache.Apply(CachedData::SerializableCachedData::FromText(R"({"profile": {"bC": 5, "n": "New"}})"));
    EXPECT_EQ(cache.profile->CoinBalance, 5);
    EXPECT_EQ(cache.profile->Name, "New");
    EXPECT_EQ(cache.profile->XP, 0);
    EXPECT_EQ(*cache.stat, *before.stat);
    EXPECT_EQ(Values(cache.ownedDices), Values(before.ownedDices));
    EXPECT_EQ(Values(cache.boards), Values(before.boards));

    cache.Apply(CachedData::SerializableCachedData::FromText(R"({"ownedDices": [], "stat": null})"));
    EXPECT_TRUE(cache.ownedDices.empty());
    EXPECT_EQ(*cache.stat, *before.stat);
}

TEST(CachedDataTest, MalformedDocumentsAreRejectedWhole)
{
    const char* documents[] = {
        "",
        "not json",
        R"({"profile": {"bC": 1})",
        "[1, 2]",
        "17",
        R"({"profile": 3})",
        R"({"profile": {"bC": 1}, "stat": {"cup": 4}})",
        R"({"ownedDices": {"t": 1}})",
        R"({"ownedDices": [{"t": 1, "ID": "a"}, 5]})",
        R"({"boards": [{"at": "10"}]})",
        R"({"boards": [{"p": 1e3}]})",
        R"({"profile": {"xp": 9223372036854775808}})",
    };
    for (const char* text : documents) {
        EXPECT_THROW(CachedData::SerializableCachedData::FromText(text), TwinFormatError) << text;
    }
}
