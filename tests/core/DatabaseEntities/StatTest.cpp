// Statistics record: reading, the cups default, malformed values and the twin.
#include "core/DatabaseEntities/Stat.h"

#include <gtest/gtest.h>

#include "core/DatabaseEntities/RecordErrorOf.h"
#include "core/InconsistencyWatch.h"
#include "platform/engine/TestDriver.h"

using DatabaseEntities::Stat;
using nlohmann::json;
using nlohmann::ordered_json;

namespace {

// Ten keys, of which cup, Ld and Aw may be missing; the table of failing reads removes the other
// seven one by one.
json FullStatMap()
{
    return { { "hd", 16 }, { "hw", 9600 }, { "hb", 1000 }, { "ls", 4 }, { "ws", 7 }, { "Ld", 1700000000000 },
        { "Aw", 2 }, { "gp", 11 }, { "dof", 5 }, { "cup", "c1:c3" } };
}

} // namespace

// Faults are reported to the crash log, which needs a running engine.
class StatTest : public ::testing::Test {
protected:
    engine::TestDriver driver;
};

TEST_F(StatTest, ReadsEveryKeyAndRoundTripsThroughItsTwin)
{
    const Stat stat(FullStatMap());
    EXPECT_EQ(stat.HighestDouble, 16);
    EXPECT_EQ(stat.HighestWin, 9600);
    EXPECT_EQ(stat.HighestBet, 1000);
    EXPECT_EQ(stat.Loses, 4);
    EXPECT_EQ(stat.Wins, 7);
    EXPECT_EQ(stat.firstAdWatchTime, 1700000000000);
    EXPECT_EQ(stat.adWatchCountRecord, 2);
    EXPECT_EQ(stat.GamesPlayed, 11);
    EXPECT_EQ(stat.doublesOfferred, 5);
    EXPECT_EQ(stat.cup, "c1:c3");
    const auto text = stat.ToSerializable().ToJson().dump();
    // Comparing the whole text pins the key order and the number format together. The order is the
    // twin's own: hb comes after dof here, though it is third in the source map.
    EXPECT_EQ(text,
        R"({"hd":16,"hw":9600,"ls":4,"ws":7,"gp":11,"dof":5,"hb":1000,"cup":"c1:c3",)"
        R"("Ld":1700000000000,"Aw":2})");
    EXPECT_EQ(Stat(Stat::SerializableStat::FromJson(ordered_json::parse(text))), stat);
}

TEST_F(StatTest, CupsDefaultToZero)
{
    json map = FullStatMap();
    map.erase("cup");
    map.erase("Ld");
    map.erase("Aw");
    const Stat stat(map);
    EXPECT_EQ(stat.cup, "zero");
    EXPECT_EQ(stat.firstAdWatchTime, 0);
    // The twin has the same default as the map read, so cups come out as "zero" whichever way a
    // record without them is loaded.
    EXPECT_EQ(Stat::SerializableStat::FromJson(ordered_json::object()).cup, "zero");
}

TEST_F(StatTest, AMissingRequiredKeyOrAWrongKindFailsTheRead)
{
    // As in the profile table, null stands for a removed key. For gp the value 1e12 is a number
    // but too large, and the last three cases show that a key which may be missing still fails
    // when its kind is wrong.
    const std::pair<const char*, json> cases[]
        = { { "hd", nullptr }, { "hw", nullptr }, { "hb", nullptr }, { "ls", nullptr }, { "ws", nullptr },
              { "gp", nullptr }, { "dof", nullptr }, { "ws", "many" }, { "gp", 1e12 }, { "Ld", "x" },
              { "Aw", json::object({ { "a", 1 } }) }, { "cup", json::array({ "c1" }) } };
    for (const auto& [key, value] : cases) {
        // Each case starts from a complete map, so the spoiled key of the previous case cannot
        // appear in the error.
        json map = FullStatMap();
        if (value.is_null()) {
            map.erase(key);
        } else {
            map[key] = value;
        }
        InconsistencyWatch log;
        // Written with parentheses, this statement would declare a variable named map and read
        // nothing.
        const auto error = RecordErrorOf([&] { Stat{ map }; });
        ASSERT_TRUE(error.has_value()) << key;
        EXPECT_EQ(error->Keys(), std::vector<std::string>{ key }) << key;
        EXPECT_TRUE(log.Contains(std::string("DE: stat.") + key)) << key;
    }
}
