// Statistics record: snapshot reader and twin copies.
#include "core/DatabaseEntities/Stat.h"

#include "core/DatabaseEntities/RecordReader.h"

namespace DatabaseEntities {

using Twin = Stat::SerializableStat;

// Moves a statistics record between the database map, the Stat object and its twin. The map
// constructor reads through RecordReader, the twin constructor and ToSerializable copy member by
// member, and the twin's JSON form follows this table. A new field therefore has to be added in
// each of these places; one left out of the table is neither written nor read as JSON.
const std::array<TwinField<Twin>, 10> Twin::FIELDS = { {
    { "hd", &Twin::hd },
    { "hw", &Twin::hw },
    { "ls", &Twin::ls },
    { "ws", &Twin::ws },
    { "gp", &Twin::gp },
    { "dof", &Twin::dof },
    { "hb", &Twin::hb },
    { "cup", &Twin::cup },
    { "Ld", &Twin::Ld },
    { "Aw", &Twin::Aw },
} };

nlohmann::ordered_json Twin::ToJson() const
{
    return TwinJson::Write(*this, FIELDS);
}

Twin Twin::FromJson(const nlohmann::ordered_json& object)
{
    // The name prefixes error texts, as in "stat.hd is not a whole number in range".
    return TwinJson::Read(object, "stat", FIELDS);
}

Stat::Stat(const nlohmann::json& map)
{
    RecordReader reader(map, "stat");
    HighestDouble = reader.Integer("hd", Need::Required);
    HighestWin = reader.Integer("hw", Need::Required);
    HighestBet = reader.Integer("hb", Need::Required);
    Loses = reader.Integer("ls", Need::Required);
    Wins = reader.Integer("ws", Need::Required);
    firstAdWatchTime = reader.Long("Ld", Need::Optional);
    adWatchCountRecord = reader.Integer("Aw", Need::Optional);
    GamesPlayed = reader.Integer("gp", Need::Required);
    doublesOfferred = reader.Integer("dof", Need::Required);
    cup = reader.Text("cup", Need::Optional, NO_CUP);
    // Must stay last: until here a faulty field just holds its fallback, and throwing keeps such a
    // half-read record from being constructed.
    reader.ThrowIfFaulty();
}

// The temporary map lives until the delegated constructor returns, as the reader's reference to it
// requires.
Stat::Stat(const backend::DataSnapshot& snapshot)
    : Stat(RecordReader::MapOf(snapshot))
{
}

Stat::Stat(const SerializableStat& twin)
    : HighestDouble(twin.hd)
    , HighestWin(twin.hw)
    , HighestBet(twin.hb)
    , Loses(twin.ls)
    , Wins(twin.ws)
    , firstAdWatchTime(twin.Ld)
    , adWatchCountRecord(twin.Aw)
    , GamesPlayed(twin.gp)
    , doublesOfferred(twin.dof)
    , cup(twin.cup)
{
}

Stat::SerializableStat Stat::ToSerializable() const
{
    SerializableStat twin;
    twin.hd = HighestDouble;
    twin.hw = HighestWin;
    twin.ls = Loses;
    twin.ws = Wins;
    twin.gp = GamesPlayed;
    twin.dof = doublesOfferred;
    twin.hb = HighestBet;
    twin.cup = cup;
    twin.Ld = firstAdWatchTime;
    twin.Aw = adWatchCountRecord;
    return twin;
}

} // namespace DatabaseEntities
