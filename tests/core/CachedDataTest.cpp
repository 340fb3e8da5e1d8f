// The local cache's stored document: member order, round trips of every record,
// partial documents, documents that must be rejected whole, and a failed read
// of a record that leaves the cache as it was.
#include "core/CachedData.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "core/AppPreferences.h"
#include "core/InconsistencyWatch.h"
#include "core/RoutineStartHandler.h"
#include "platform/engine/PlayerPreferences.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TestDriver.h"
#include "platform/realtime/NodeJson.h"

using DatabaseEntities::Board;
using DatabaseEntities::OwnedDice;
using DatabaseEntities::Profile;
using DatabaseEntities::RecordFormatError;
using DatabaseEntities::Stat;
using DatabaseEntities::TwinFormatError;
using nlohmann::json;

namespace {

void Fill(CachedData& cache)
{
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
    CachedData cache;
    Fill(cache);
    const auto document = cache.ToSerializable().ToJson();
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
    CachedData saved;
    Fill(saved);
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
    CachedData cache;
    Fill(cache);
    CachedData before;
    Fill(before);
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

namespace {

// The cache over the encrypted store, with the shared routine launcher running.
class CachedDataStoreTest : public ::testing::Test {
protected:
    explicit CachedDataStoreTest(engine::TestDriverOptions options = {})
        : driver(std::move(options))
    {
        engine::SceneObject::Create("Game").AddComponent<RoutineStartHandler>();
    }

    static std::optional<CachedData::SerializableCachedData> Stored()
    {
        if (!AppPreferences::HasKey(CachedData::CACHED_DATA_KEY)) {
            return std::nullopt;
        }
        return CachedData::SerializableCachedData::FromText(
            AppPreferences::GetString(CachedData::CACHED_DATA_KEY));
    }

    engine::TestDriver driver;
};

} // namespace

TEST_F(CachedDataStoreTest, RestoreWithoutADocumentChangesNothing)
{
    CachedData cache;
    Fill(cache);
    CachedData before;
    Fill(before);
    cache.Restore();
    ExpectSameRecords(cache, before);
    EXPECT_FALSE(AppPreferences::HasKey(CachedData::CACHED_DATA_KEY));
}

TEST_F(CachedDataStoreTest, SavesOfOneFrameWriteTheStateOfTheNextFrame)
{
    CachedData cache;
    Fill(cache);
    cache.Save();
    cache.profile->CoinBalance = 1;
    cache.Save();
    EXPECT_FALSE(Stored().has_value()); // nothing before the next frame
    cache.profile->CoinBalance = 2;
    driver.RunFrames(1);
    ASSERT_TRUE(Stored().has_value());
    EXPECT_EQ(Stored()->profile->bC, 2);
    cache.profile->CoinBalance = 3;
    driver.RunFrames(3);
    EXPECT_EQ(Stored()->profile->bC, 2); // each save writes once
}

TEST_F(CachedDataStoreTest, APendingSaveOfACacheThatIsGoneWritesNothing)
{
    {
        CachedData cache;
        Fill(cache);
        cache.Save();
    }
    driver.RunFrames(2);
    EXPECT_FALSE(Stored().has_value());
}

TEST_F(CachedDataStoreTest, ResetKeepsOrDropsTheBoards)
{
    for (const bool includingBoards : { false, true }) {
        CachedData cache;
        Fill(cache);
        cache.Write();
        cache.Reset(includingBoards);
        EXPECT_EQ(cache.profile, nullptr);
        EXPECT_EQ(cache.stat, nullptr);
        EXPECT_TRUE(cache.ownedDices.empty());
        EXPECT_EQ(cache.boards.size(), includingBoards ? 0U : 3U);
        EXPECT_FALSE(AppPreferences::HasKey(CachedData::CACHED_DATA_KEY));
        CachedData restored;
        restored.Restore();
        EXPECT_EQ(restored.profile, nullptr);
        EXPECT_TRUE(restored.boards.empty());
    }
}

TEST_F(CachedDataStoreTest, AnUnreadableDocumentFailsTheRestoreAndStaysWhereItIs)
{
    const std::function<void()> corruptions[] = {
        [] { AppPreferences::SetString(CachedData::CACHED_DATA_KEY, R"({"profile": {"bC": )"); },
        [] { AppPreferences::SetString(CachedData::CACHED_DATA_KEY, R"({"boards": [{"p": "100"}]})"); },
        [] { AppPreferences::SetString(CachedData::CACHED_DATA_KEY, ""); },
        [] {
            engine::PlayerPreferences::Get().SetString(
                AppPreferences::Encrypt(CachedData::CACHED_DATA_KEY), "%%%");
        },
    };
    for (const auto& corrupt : corruptions) {
        corrupt();
        const auto storedBefore = engine::PlayerPreferences::Get().GetString(
            AppPreferences::Encrypt(CachedData::CACHED_DATA_KEY));
        CachedData cache;
        Fill(cache);
        CachedData before;
        Fill(before);
        InconsistencyWatch log;
        EXPECT_THROW(cache.Restore(), TwinFormatError);
        ExpectSameRecords(cache, before);
        EXPECT_TRUE(log.Contains("CD: Stored cached data unreadable"));
        // Its presence still tells the start-up that an earlier run happened.
        ASSERT_TRUE(AppPreferences::HasKey(CachedData::CACHED_DATA_KEY));
        EXPECT_EQ(
            engine::PlayerPreferences::Get().GetString(AppPreferences::Encrypt(CachedData::CACHED_DATA_KEY)),
            storedBefore);
    }
}

TEST_F(CachedDataStoreTest, AMalformedProfileNodeFailsTheLoadAndKeepsTheCachedProfile)
{
    CachedData cache;
    Fill(cache);
    cache.Write();
    const auto kept = cache.profile;
    const Profile before = *cache.profile;

    // The user record's profile as the database returns it, without its XP.
    auto node = cache.profile->ToSerializable().ToUploadJson();
    node.erase("xp");
    const backend::DataSnapshot snapshot("profile", realtime::NodeJson::FromJson(json::parse(node.dump())));
    InconsistencyWatch log;
    EXPECT_THROW(cache.profile = std::make_shared<Profile>(snapshot), RecordFormatError);
    EXPECT_TRUE(log.Contains("DE: profile.xp: missing"));

    EXPECT_EQ(cache.profile, kept);
    EXPECT_EQ(*cache.profile, before);
    // A later save writes the player's real balance and XP back, never zeros.
    cache.Save();
    driver.RunFrames(1);
    ASSERT_TRUE(Stored().has_value());
    EXPECT_EQ(Stored()->profile->bC, 900);
    EXPECT_EQ(Stored()->profile->xp, 45399880999);
}

namespace {

std::filesystem::path KeptFolder()
{
    const auto folder
        = std::filesystem::temp_directory_path() / ("cached-data-restart-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

} // namespace

TEST(CachedDataRestartTest, ASavedCacheIsRestoredEqualAfterANewStart)
{
    const auto folder = KeptFolder();
    engine::TestDriverOptions options;
    options.dataFolder = folder;
    CachedData saved;
    Fill(saved);
    {
        engine::TestDriver first(options);
        engine::SceneObject::Create("Game").AddComponent<RoutineStartHandler>();
        saved.Save();
        first.RunFrames(1);
    }
    engine::TestDriver second(options);
    CachedData restored;
    restored.Restore();
    ExpectSameRecords(restored, saved);
    std::filesystem::remove_all(folder);
}

TEST_F(CachedDataStoreTest, ANameThatIsNotUtf8IsStillSaved)
{
    CachedData cache;
    Fill(cache);
    cache.profile->Name = "Ay\xFFla";
    cache.Write();
    ASSERT_TRUE(Stored().has_value());
    EXPECT_EQ(Stored()->profile->n, "Ay\xEF\xBF\xBDla");
    EXPECT_EQ(Stored()->boards->size(), 3U);
}
