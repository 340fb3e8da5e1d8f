// Reading the roll node.
#include "match/RollRecord.h"

#include <stdexcept>

#include "core/DatabaseEntities/RecordReader.h"
#include "core/ExtensionMethods.h"

namespace {

using DatabaseEntities::Need;
using DatabaseEntities::RecordReader;

// A tie's die, or none when the child does not convert to a die.
std::optional<int> TieDie(const backend::DataSnapshot& child)
{
    try {
        const int value = ExtensionMethods::ToInteger(RecordReader::MapOf(child));
        return RollRecord::IsDie(value) ? std::optional<int>(value) : std::nullopt;
    } catch (const std::invalid_argument&) {
        return std::nullopt;
    } catch (const std::out_of_range&) {
        return std::nullopt;
    }
}

} // namespace

RollRecord::RollRecord(const backend::DataSnapshot& roll)
{
    const nlohmann::json map = RecordReader::MapOf(roll);
    RecordReader reader(map, "roll");
    // The fallbacks are a die and a side, so that a key already found missing or
    // malformed is not faulted a second time for its value.
    first = reader.Integer(FIRST_KEY, Need::Required, MIN_DIE);
    second = reader.Integer(SECOND_KEY, Need::Required, MIN_DIE);
    t = reader.Text(TURN_KEY, Need::Required, std::string(HOST_SIDE));
    ts = reader.Long(TIMESTAMP_KEY, Need::Required);
    c = reader.Text(CONFIRMATION_KEY, Need::Optional);
    for (const auto& [key, value] : { std::pair{ FIRST_KEY, first }, std::pair{ SECOND_KEY, second } }) {
        if (!IsDie(value)) {
            reader.Fault(key, "not a die: " + std::to_string(value));
        }
    }
    if (!IsSide(t)) {
        reader.Fault(TURN_KEY, "not a side: \"" + t.substr(0, 8) + "\"");
    }

    // The database hands children in key order, which is the order of the replays.
    if (const auto ties = roll.Child(REROLLS_KEY); ties.Exists()) {
        rr.emplace();
        for (const auto& child : ties.Children()) {
            if (const auto die = TieDie(child)) {
                rr->push_back(*die);
            }
        }
    }
    reader.ThrowIfFaulty();
}
