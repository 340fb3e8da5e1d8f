// Every record read from a database snapshot, written as its twin, stored back
// as a node and read again comes out equal; node keys become record ids.
#include <gtest/gtest.h>

#include "core/DatabaseEntities/Board.h"
#include "core/DatabaseEntities/Dice.h"
#include "core/DatabaseEntities/OwnedDice.h"
#include "core/DatabaseEntities/Profile.h"
#include "core/DatabaseEntities/RecordErrorOf.h"
#include "core/DatabaseEntities/Stat.h"
#include "core/InconsistencyWatch.h"
#include "platform/engine/TestDriver.h"
#include "platform/realtime/NodeJson.h"

using namespace DatabaseEntities;
using nlohmann::json;

namespace {

class SnapshotRoundTripTest : public ::testing::Test {
protected:
    // Records are handed a snapshot made of a key and a node, so these tests cover the conversion
    // from JSON to nodes as well as the constructors.
    static backend::DataSnapshot Snapshot(const std::string& key, const json& value)
    {
        return backend::DataSnapshot(key, realtime::NodeJson::FromJson(value));
    }

    // The twin as the uploads write it: JSON text stored as a node.
    template <class Twin> static backend::DataSnapshot Stored(const std::string& key, const Twin& twin)
    {
        // Printing and parsing again yields the plain json that Snapshot takes, with integers
        // still stored as integers.
        return Snapshot(key, json::parse(twin.ToJson().dump()));
    }

    engine::TestDriver driver;
};

} // namespace

TEST_F(SnapshotRoundTripTest, Profile)
{
    // The keys b and v are extra: the read must get past them without failing. The stored 3.8 does
    // not disturb the round trip either, since the version is not part of the profile.
    const json map = { { "bC", 1500 }, { "Ab", "b-02:b-05" }, { "aId", "07" }, { "n", "Ayla" },
        { "cc", "tr" }, { "bG", 40 }, { "xp", 9007199254740993 }, { "cFc", 3 }, { "rate", 5 }, { "rf", 1 },
        { "jTs", 1700000000000 }, { "lFc", 1700000100000 }, { "nFc", 1700014500000 },
        { "llt", 1700000200000 }, { "cm", "aaa_bbb" }, { "uid", "5123417000" }, { "fcm", "token-1" },
        { "d", "Pixel 7" }, { "fb", "123:on" }, { "bd", "3-10-2003" }, { "b", "1" }, { "v", "3.8" } };
    const Profile read(Snapshot("profile", map));
    // Reading the same map with and without the node layer has to agree, so the conversion may not
    // alter or drop a value the profile uses.
    EXPECT_EQ(read, Profile(map));
    EXPECT_EQ(read.XP, 9007199254740993);
    EXPECT_EQ(Profile(Stored("profile", read.ToSerializable())), read);

    json sparse = map;
    for (const char* key : { "cm", "uid", "fcm", "rf", "d", "fb", "bd", "llt", "rate" }) {
        sparse.erase(key);
    }
    const Profile partial(Snapshot("profile", sparse));
    EXPECT_EQ(Profile(Stored("profile", partial.ToSerializable())), partial);
}

// The map has no cup, so the default "zero" is filled in by the read, written out by the twin and
// then read back as an ordinary value.
TEST_F(SnapshotRoundTripTest, Stat)
{
    const json map = { { "hd", 16 }, { "hw", 9600 }, { "hb", 1000 }, { "ls", 4 }, { "ws", 7 },
        { "Ld", 1700000000000 }, { "Aw", 2 }, { "gp", 11 }, { "dof", 5 } };
    const Stat read(Snapshot("stat", map));
    EXPECT_EQ(read.cup, "zero");
    EXPECT_EQ(Stat(Stored("stat", read.ToSerializable())), read);
}

TEST_F(SnapshotRoundTripTest, OwnedDiceTakesItsIdFromTheNodeKey)
{
    const OwnedDice read(Snapshot("dc-4", json{ { "t", 12 } }));
    EXPECT_EQ(read.ID, "dc-4");
    EXPECT_EQ(read.PlayCount, 12);
    // FromJson is given no node key, so an id in the rebuilt record can come from nowhere but the
    // twin's own JSON.
    EXPECT_EQ(OwnedDice(OwnedDice::SerializableOwnedDice::FromJson(read.ToSerializable().ToJson())), read);
}

TEST_F(SnapshotRoundTripTest, BoardTakesItsIdFromTheNodeKey)
{
    const json map = { { "at", 15 }, { "n", "Istanbul" }, { "d", 6 }, { "g", 20 }, { "gt", 120 }, { "l", 4 },
        { "p", 1000 }, { "s", 1 } };
    const Board read(Snapshot("b-03", map));
    EXPECT_EQ(read.ID, "b-03");
    // The binary name is the part of the id after the dash: "b-03" gives "03", with its leading
    // zero kept.
    EXPECT_EQ(read.GetBinaryName(), "03");
    const auto twin = read.ToSerializable();
    EXPECT_EQ(Board(Board::SerializableBoard::FromJson(twin.ToJson())), read);
}

TEST_F(SnapshotRoundTripTest, DiceTakesItsIdFromTheNodeKey)
{
    // The price is text with its currency as a suffix: "20g" splits into the amount 20 and the gem
    // mark.
    const Dice read(Snapshot("dc-9", json{ { "p", "20g" }, { "s", 1 }, { "t", 30 } }));
    EXPECT_EQ(read.ID, "dc-9");
    EXPECT_EQ(read.RealPrice(), 20);
    EXPECT_TRUE(read.IsGemBased());
}

TEST_F(SnapshotRoundTripTest, KindsAreKeptFromTheDatabase)
{
    // All the other required keys are valid, if minimal, so jTs is the one cause of failure. Empty
    // text for Ab counts as present.
    json map = { { "bC", 1 }, { "Ab", "" }, { "aId", "01" }, { "n", "x" }, { "cc", "us" }, { "bG", 0 },
        { "xp", 0 }, { "cFc", 0 }, { "jTs", 1700000000000.0 }, { "lFc", 0 }, { "nFc", 0 } };
    InconsistencyWatch log;
    const auto error = RecordErrorOf([&] { Profile{ Snapshot("profile", map) }; });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->Keys(), std::vector<std::string>{ "jTs" }); // a real, though whole
    EXPECT_TRUE(log.Contains("DE: profile.jTs"));
    // The same value as an integer goes through, which proves that it was the kind and not the
    // size that failed. The node layer must therefore keep integers and reals apart.
    map["jTs"] = 1700000000000;
    EXPECT_EQ(Profile(Snapshot("profile", map)).JoinTimeStamp, 1700000000000);
}

TEST_F(SnapshotRoundTripTest, AbsentAndNonMapNodesFailTheRead)
{
    // One watch spans all four reads, so its lines are told apart by the record name they carry.
    InconsistencyWatch log;
    // A null node stands for a path with nothing stored, whereas the number and the text further
    // down are stored values of the wrong shape.
    EXPECT_THROW(Board{ backend::DataSnapshot("b-01", nullptr) }, RecordFormatError);
    EXPECT_THROW(Stat{ backend::DataSnapshot("stat", nullptr) }, RecordFormatError);
    EXPECT_THROW(OwnedDice{ Snapshot("dc-1", 5) }, RecordFormatError);
    EXPECT_THROW(Dice{ Snapshot("dc-2", "500c") }, RecordFormatError);
    EXPECT_TRUE(log.Contains("DE: board: absent"));
    EXPECT_TRUE(log.Contains("DE: ownedDice: not a map"));
}
