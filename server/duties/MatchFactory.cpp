// Match records and the server's note of each match.
#include "server/duties/MatchFactory.h"

#include <nlohmann/json.hpp>

#include "platform/realtime/NodeJson.h"
#include "server/database/DatabaseService.h"
#include "server/duties/DiceSource.h"
#include "server/duties/GameKeys.h"
#include "server/duties/PairId.h"
#include "server/duties/ValueCheck.h"

namespace server {

using namespace GameKeys;

// Turns two players and a priced board into stored match data. FindBoard and HasProfile only read;
// Create repeats neither test, so its caller must have a usable board and two existing profiles in
// hand. Create reads the clock once, so the opening roll and the server's note of the match carry
// the same time. The record goes into the match instance first, and a second write in the default
// instance then makes the match known to both players.
MatchFactory::MatchFactory(DatabaseService& database, const Clock& clock, DiceSource& dice)
    : database(database)
    , clock(clock)
    , dice(dice)
{
}

std::optional<MatchFactory::Board> MatchFactory::FindBoard(const std::string& id) const
{
    const auto node = database.Read(DEFAULT, Join(BOARDS, id));
    // The fallback of 0 lets the one test below turn away an absent price along with a zero or
    // negative one.
    const auto price = ValueCheck::IntegerOr(ValueCheck::At(node, { BOARD_PRICE }), 0);
    if (price <= 0) {
        return std::nullopt;
    }
    return Board{ id, price, ValueCheck::IntegerOr(ValueCheck::At(node, { BOARD_DOUBLES }), 0) };
}

bool MatchFactory::HasProfile(const std::string& userId) const
{
    return database.Read(DEFAULT, Join(Join(USERS, userId), PROFILE)) != nullptr;
}

std::string MatchFactory::InfoPath(const std::string& instance, const std::string& matchId)
{
    return std::string(SERVER_MATCHES) + "/" + instance + "/" + matchId;
}

realtime::NodePtr MatchFactory::OpeningRoll(DiceSource& dice, std::int64_t nowMs)
{
    // Rolls pairs until the dice differ. Host 4 and guest 4, then host 5 and guest 2, gives the
    // dice 5 and 2, the turn "h" and the ties {"r01": 4}.
    nlohmann::json ties = nlohmann::json::object();
    while (true) {
        const int host = dice.Die();
        const int guest = dice.Die();
        if (host != guest) {
            nlohmann::json roll{ { FIRST_DIE, host }, { SECOND_DIE, guest },
                { TURN, host > guest ? PairId::HOST_SIDE : PairId::GUEST_SIDE }, { ROLLED_AT, nowMs } };
            if (!ties.empty()) {
                roll[TIES] = ties;
            }
            return realtime::NodeJson::FromJson(roll);
        }
        // After 99 ties the rolling goes on, but further ties are no longer recorded.
        if (static_cast<int>(ties.size()) < MAX_TIES) {
            const std::string number = std::to_string(ties.size() + 1);
            // The padding keeps "r09" before "r10" in key order. One number is enough for a tie,
            // since both dice show it.
            ties[(number.size() < 2 ? "r0" : "r") + number] = host;
        }
    }
}

std::string MatchFactory::Create(
    const std::string& instance, const std::string& host, const std::string& guest, const Board& board)
{
    const std::int64_t now = clock.NowMs();
    // The order matters: PairId gives side "h" to the first id and "g" to the second.
    const std::string matchId = PairId::Join(host, guest);
    nlohmann::json record{ { MATCH_DICE, { { host, DEFAULT_DICE }, { guest, DEFAULT_DICE } } } };
    auto node = realtime::NodeJson::FromJson(record);
    node = realtime::Tree::SetIn(node, realtime::Path::Parse(ROLL), OpeningRoll(dice, now));
    // Whole: a rematch of the same two players starts without the last match's events.
    database.Set(instance, Join(MATCHES, matchId), node);
    const nlohmann::json info{ { "bd", board.id }, { BOARD_PRICE, board.price },
        { BOARD_DOUBLES, board.doublings }, { ROLLED_AT, now } };
    const auto currentMatch = realtime::Node::Text(matchId);
    database.Update(DEFAULT, "",
        { { InfoPath(instance, matchId), realtime::NodeJson::FromJson(info) },
            { Join(Join(USERS, host), PROFILE) + "/" + CURRENT_MATCH, currentMatch },
            { Join(Join(USERS, guest), PROFILE) + "/" + CURRENT_MATCH, currentMatch } });
    return matchId;
}

} // namespace server
