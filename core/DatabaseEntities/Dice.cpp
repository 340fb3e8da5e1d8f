// Catalogue dice: snapshot reader and price helpers.
#include "core/DatabaseEntities/Dice.h"

#include <limits>

#include "core/DatabaseEntities/EntityLog.h"
#include "core/DatabaseEntities/RecordReader.h"
#include "core/ExtensionMethods.h"

namespace DatabaseEntities {

// Holds a catalogue dice whose price is one text, an amount followed by a currency letter, such as
// "250g". The constructors keep that text as read; RealPrice parses it at each call, and the
// currency tests look at its last character. RealPrice does not check the letter, so callers need
// IsCoinBased or IsGemBased to know which balance the amount refers to.
Dice::Dice(std::string id)
    : ID(std::move(id))
{
}

Dice::Dice(std::string id, const nlohmann::json& map)
    : ID(std::move(id))
{
    RecordReader reader(map, "dice " + ID);
    Price = reader.Text("p", Need::Optional);
    Status = reader.Integer("s", Need::Optional);
    TimesToPlay = reader.Integer("t", Need::Optional);
    reader.ThrowIfFaulty();
}

Dice::Dice(const backend::DataSnapshot& snapshot)
    : Dice(snapshot.Key(), RecordReader::MapOf(snapshot))
{
}

std::optional<std::int32_t> Dice::RealPrice() const
{
    // "250c" becomes "250". A single character is kept, so a lone "c" reaches the parser and is
    // refused as not a number.
    const std::string_view amount
        = Price.size() > 1 ? std::string_view(Price).substr(0, Price.size() - 1) : std::string_view(Price);
    const auto value = ExtensionMethods::ParseInvariantLong(amount);
    // The parser returns 64 bits, so the range is checked before the cast: 3000000000 parses but
    // is no valid price.
    if (!value || *value < std::numeric_limits<std::int32_t>::min()
        || *value > std::numeric_limits<std::int32_t>::max()) {
        EntityLog::Inconsistency("dice " + ID + ".p: not a price: " + Price);
        return std::nullopt;
    }
    return static_cast<std::int32_t>(*value);
}

bool Dice::IsCoinBased() const
{
    return Price.ends_with('c');
}

bool Dice::IsGemBased() const
{
    return Price.ends_with('g');
}

bool Dice::IsDisabled(bool ownedByUser) const
{
    return Status == 0 && !ownedByUser;
}

} // namespace DatabaseEntities
