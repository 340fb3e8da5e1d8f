// Reading and writing the settlement node.
#include "match/MatchSettlement.h"

#include "core/DatabaseEntities/RecordReader.h"
#include "match/MatchResult.h"
#include "match/RollRecord.h"

namespace {

using DatabaseEntities::Need;
using DatabaseEntities::RecordReader;

// Treats a key stored as null like a missing one. The contains test comes first because at()
// throws for a missing key.
bool Holds(const nlohmann::json& map, const char* key)
{
    return map.contains(key) && !map.at(key).is_null();
}

std::optional<std::int64_t> OptionalLong(const nlohmann::json& map, RecordReader& reader, const char* key)
{
    return Holds(map, key) ? std::optional<std::int64_t>(reader.Long(key, Need::Optional)) : std::nullopt;
}

} // namespace

MatchSettlement::MatchSettlement(const nlohmann::json& map)
{
    // The reader gathers the faults of all keys, and only ThrowIfFaulty at the end raises them.
    // Anything added here must be read before that call.
    RecordReader reader(map, "stat");
    b = reader.Long(PRICE_KEY, Need::Required);
    if (Holds(map, WINNER_KEY)) {
        w = reader.Text(WINNER_KEY, Need::Optional);
    }
    h = OptionalLong(map, reader, HOST_KEY);
    g = OptionalLong(map, reader, GUEST_KEY);
    reader.ThrowIfFaulty();
}

MatchSettlement::MatchSettlement(const backend::DataSnapshot& snapshot)
    : MatchSettlement(RecordReader::MapOf(snapshot))
{
}

MatchSettlement MatchSettlement::Opening(std::int64_t price)
{
    MatchSettlement opening;
    opening.b = price;
    // An empty winner, unlike none, says the settlement was opened. The two amounts stay unset, so
    // ToJson leaves their keys out.
    opening.w = "";
    return opening;
}

std::optional<MatchSettlement> MatchSettlement::ForWinner(const MatchResult& result)
{
    if (!result.userWon || result.isBot) {
        return std::nullopt;
    }
    // Both amounts are stored without a sign. If the host wins a gammon at price 100 and is paid
    // 190, looserCoinsDB is 100 - 200 = -100, so "h" is 190 and "g" is 100.
    const std::int64_t winner = result.winnerCoins < 0 ? -result.winnerCoins : result.winnerCoins;
    const std::int64_t looserDB = result.looserCoinsDB();
    const std::int64_t looser = looserDB < 0 ? -looserDB : looserDB;
    MatchSettlement completed;
    completed.b = result.board.Price;
    completed.w = std::string(result.isHost ? RollRecord::HOST_SIDE : RollRecord::GUEST_SIDE);
    // The user is the winner here, so the side the user plays decides which key takes the winner's
    // amount.
    completed.h = result.isHost ? winner : looser;
    completed.g = result.isHost ? looser : winner;
    return completed;
}

nlohmann::ordered_json MatchSettlement::ToJson() const
{
    nlohmann::ordered_json node;
    node[PRICE_KEY] = b;
    // A winner of none and an empty one are written alike, so that difference is lost once the
    // node is stored.
    node[WINNER_KEY] = w.value_or("");
    if (h) {
        node[HOST_KEY] = *h;
    }
    if (g) {
        node[GUEST_KEY] = *g;
    }
    return node;
}
