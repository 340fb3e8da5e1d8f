// Owned dice: snapshot reader and twin copies.
#include "core/DatabaseEntities/OwnedDice.h"

#include "core/DatabaseEntities/RecordReader.h"

namespace DatabaseEntities {

using Twin = OwnedDice::SerializableOwnedDice;

// Creates an owned dice from a database node, a cached twin or a catalogue entry, and copies it
// back into a twin for the cache. Reading and writing of the twin share this table, so the keys
// match in both directions.
const std::array<TwinField<Twin>, 2> Twin::FIELDS = { {
    { "t", &Twin::t },
    { "ID", &Twin::ID },
} };

nlohmann::ordered_json Twin::ToJson() const
{
    return TwinJson::Write(*this, FIELDS);
}

Twin Twin::FromJson(const nlohmann::ordered_json& object)
{
    return TwinJson::Read(object, "ownedDice", FIELDS);
}

OwnedDice::OwnedDice(const nlohmann::json& map)
{
    RecordReader reader(map, "ownedDice");
    PlayCount = reader.Integer("t", Need::Required);
    ID = reader.Text("ID", Need::Required);
    reader.ThrowIfFaulty();
}

// MapWithId supplies the "ID" that the map constructor requires.
OwnedDice::OwnedDice(const backend::DataSnapshot& snapshot)
    : OwnedDice(RecordReader::MapWithId(snapshot))
{
}

OwnedDice::OwnedDice(const SerializableOwnedDice& twin)
    : PlayCount(twin.t)
    , ID(twin.ID)
{
}

// Copies the number of plays once; later changes to the catalogue entry do not reach this record.
OwnedDice::OwnedDice(const Dice& dice)
    : PlayCount(dice.TimesToPlay)
    , ID(dice.ID)
{
}

OwnedDice::SerializableOwnedDice OwnedDice::ToSerializable() const
{
    // Filled by position, in the order in which the twin declares t and ID.
    return { PlayCount, ID };
}

} // namespace DatabaseEntities
