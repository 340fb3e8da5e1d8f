// The paired board comes from the server's note of the match (see
// MatchFactory); the settled mark is written into that note together with the
// winner's balance.
#include "server/duties/SettlementDuty.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/engine/Log.h"
#include "platform/realtime/NodeJson.h"
#include "server/database/DatabaseService.h"
#include "server/database/WriteEvent.h"
#include "server/duties/GameKeys.h"
#include "server/duties/MatchFactory.h"
#include "server/duties/PairId.h"
#include "server/duties/ValueCheck.h"

namespace server {
namespace {

using namespace GameKeys;
using realtime::NodePtr;

// A child key in the server's note of the match. The code tests only whether this child exists,
// never what it holds, so writing anything under it closes the match for good.
constexpr const char* SETTLED = "settled";
constexpr std::int64_t RESIGN_CODE = 1;
// Beyond this the cap passes 32 bits anyway; below it the product stays within 64.
constexpr std::int64_t MAX_DOUBLINGS = 24;

} // namespace

SettlementDuty::SettlementDuty(DatabaseService& database, const Clock& clock)
    : database(database)
    , clock(clock)
{
}

// Price times the largest cube value times the win factor, held to 32 bits. A board of price 50
// with 6 doublings gives 50 * 64 * 4 = 12,800.
std::int64_t SettlementDuty::MaxWin(std::int64_t price, std::int64_t doublings)
{
    // The clamp keeps the shift defined: a negative count, or one of 64 and more, would be
    // undefined behaviour in C++.
    const std::int64_t cube = std::int64_t{ 1 } << std::clamp<std::int64_t>(doublings, 0, MAX_DOUBLINGS);
    return std::min(price * cube * MAX_WIN_FACTOR, ValueCheck::INT32_MAX_VALUE);
}

// Handles a live write. Only the identity of the writer is checked here, because the event alone
// carries it; everything about price, amounts and earlier credits is left to Settle, which CatchUp
// shares.
void SettlementDuty::OnSettlement(const WriteEvent& event)
{
    const std::string& matchId = event.path.Segments()[1];
    const auto id = PairId::Parse(matchId);
    const std::string winner = ValueCheck::TextOr(ValueCheck::At(event.after, { SETTLEMENT_WINNER }));
    if (winner.empty() || !id) {
        return; // the opening of the record, or no match of ours
    }
    // The winner is known to be non-empty here, so an empty side can never count as a match.
    if (event.userId.empty() || id->SideOf(event.userId) != winner) {
        engine::Log::Warning(
            "settlement: " + matchId + " names a winner other than its writer; not credited");
        return;
    }
    Settle(event.instance, matchId, event.after);
}

// Looks through the events of the match for a resignation by this side. An event belongs to a side
// when its key starts with that side's text, so side must not be empty: an empty prefix would
// match every key.
bool SettlementDuty::Resigned(
    const std::string& instance, const std::string& matchId, const std::string& side) const
{
    const auto events = database.Read(instance, Join(Join(MATCHES, matchId), EVENTS));
    if (!events || !events->IsMap()) {
        return false;
    }
    for (const auto& [key, entry] : events->Children()) {
        // Searching backwards from position 0 can only match at the start of the key, which makes
        // this a prefix test.
        if (key.rfind(side, 0) == 0 && ValueCheck::IsInteger(entry->Child(EVENT_CODE), RESIGN_CODE)) {
            return true;
        }
    }
    return false;
}

// Checks the record against the server's own note first, then credits in one transaction. A
// refusal writes nothing, so the match stays unsettled and CatchUp looks at it again.
SettlementDuty::Outcome SettlementDuty::Settle(
    const std::string& instance, const std::string& matchId, const NodePtr& settlement)
{
    const auto id = PairId::Parse(matchId);
    const std::string winnerSide = ValueCheck::TextOr(ValueCheck::At(settlement, { SETTLEMENT_WINNER }));
    const std::string winner = id ? id->UserOf(winnerSide) : "";
    const std::string infoPath = MatchFactory::InfoPath(instance, matchId);
    const auto info = database.Read(DEFAULT, infoPath);
    if (winner.empty() || !info) {
        engine::Log::Warning("settlement: " + matchId + " is no match the server made; not credited");
        return Outcome::Refused;
    }
    // A cheap early exit. The test that counts is repeated inside the transaction, since another
    // settlement may land between this read and the write.
    if (info->Child(SETTLED)) {
        return Outcome::AlreadySettled;
    }
    // A note without a price gives -1. The loser's range below then runs from 0 to -2, which no
    // value fits, so the record is refused even if it names -1 itself.
    const std::int64_t price = ValueCheck::IntegerOr(info->Child(BOARD_PRICE), -1);
    const auto won = settlement->Child(winnerSide);
    const auto lost = settlement->Child(PairId::OtherSide(winnerSide));
    // The winner's amount needs only to be non-negative because it is capped later, while the
    // loser's is bounded here: at price 500 it may be 0 to 1,000.
    const bool priceMatches = ValueCheck::IsInteger(settlement->Child(SETTLEMENT_PRICE), price);
    const bool amounts = ValueCheck::IsInteger(won, 0, ValueCheck::INT64_MAX_VALUE)
        && ValueCheck::IsInteger(lost, 0, price * MAX_LOSS_FACTOR);
    if (!priceMatches || !amounts || Resigned(instance, matchId, winnerSide)) {
        engine::Log::Warning("settlement: " + matchId
            + " does not fit its match (price, amounts or a resignation);"
              " not credited");
        return Outcome::Refused;
    }
    // A note without a doubling limit counts as 0 doublings, so the cap falls to four times the
    // price.
    const std::int64_t cap = MaxWin(price, ValueCheck::IntegerOr(info->Child(BOARD_DOUBLES), 0));
    // At price 500 with 6 doublings the cap is 128,000: a claim of 200,000 is credited as 128,000,
    // and a claim of 3,000 stays as it is.
    const std::int64_t credit = std::min(won->AsInteger(), cap);
    if (credit < won->AsInteger()) {
        engine::Log::Warning("settlement: " + matchId + " claims more than its board can pay; capped");
    }
    // The transaction reads an absent balance as 0, so without this check coins would be written
    // for a player who has no profile.
    if (!database.Read(DEFAULT, Join(Join(USERS, winner), PROFILE))) {
        engine::Log::Warning("settlement: the winner of " + matchId + " has no record; not credited");
        return Outcome::Refused;
    }
    // Stays AlreadySettled unless the transaction below gets as far as building its new values.
    Outcome outcome = Outcome::AlreadySettled;
    const std::int64_t now = clock.NowMs();
    database.TransformMany(DEFAULT, { Join(Join(USERS, winner), PROFILE) + "/" + COINS, infoPath },
        [&](const DatabaseService::Values& current) -> std::optional<DatabaseService::Values> {
            // The values come in the order of the paths: 0 is the balance, 1 the note. Returning
            // nothing leaves both untouched.
            if (!current[1] || current[1]->Child(SETTLED)) {
                return std::nullopt;
            }
            // A missing, non-integer or negative balance counts as 0, so a stored -300 does not
            // eat into the credit.
            const std::int64_t balance = std::max<std::int64_t>(ValueCheck::IntegerOr(current[0], 0), 0);
            const auto mark = realtime::NodeJson::FromJson(nlohmann::json{
                { SETTLEMENT_WINNER, winnerSide }, { "credit", credit }, { ROLLED_AT, now } });
            outcome = Outcome::Credited;
            // The results must keep the order of the paths, balance first. A balance of
            // 2,147,483,000 with a credit of 1,000 ends at 2,147,483,647.
            return DatabaseService::Values{ realtime::Node::Integer(
                                                std::min(balance + credit, ValueCheck::INT32_MAX_VALUE)),
                realtime::Tree::SetIn(current[1], realtime::Path::Parse(SETTLED), mark) };
        });
    return outcome;
}

// Walks the server's notes, not the clients' records, so only matches that have a note are
// considered.
void SettlementDuty::CatchUp()
{
    const auto notes = database.Read(DEFAULT, SERVER_MATCHES);
    if (!notes || !notes->IsMap()) {
        return;
    }
    for (const auto& [instance, matches] : notes->Children()) {
        // Children under any other name are passed over, since the name is used below as the
        // database instance to read from.
        if (instance != RANDOM_MATCHES && instance != FRIEND_MATCHES) {
            continue;
        }
        for (const auto& [matchId, info] : matches->Children()) {
            if (info->Child(SETTLED)) {
                continue;
            }
            const auto settlement = database.Read(instance, Join(Join(MATCHES, matchId), SETTLEMENT));
            // The rules let only the player of the side in "w" name it.
            if (!ValueCheck::TextOr(ValueCheck::At(settlement, { SETTLEMENT_WINNER })).empty()) {
                Settle(instance, matchId, settlement);
            }
        }
    }
}

} // namespace server
