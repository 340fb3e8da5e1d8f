// Reading the roll node.
#include "match/RollRecord.h"

#include <algorithm>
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
    first = reader.Integer(FIRST_KEY, Need::Required);
    second = reader.Integer(SECOND_KEY, Need::Required);
    t = reader.Text(TURN_KEY, Need::Required);
    ts = reader.Long(TIMESTAMP_KEY, Need::Required);
    c = reader.Text(CONFIRMATION_KEY, Need::Optional);

    const auto& faulty = reader.FaultyKeys();
    const auto faulted = [&faulty](std::string_view key) {
        return std::find(faulty.begin(), faulty.end(), key) != faulty.end();
    };
    for (const auto& [key, value] : { std::pair{ FIRST_KEY, first }, std::pair{ SECOND_KEY, second } }) {
        if (!faulted(key) && !IsDie(value)) {
            reader.Fault(key, "not a die: " + std::to_string(value));
        }
    }
    if (!faulted(TURN_KEY) && !IsSide(t)) {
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
    faults = DatabaseEntities::ReadFaults(reader.FaultyKeys());
}
