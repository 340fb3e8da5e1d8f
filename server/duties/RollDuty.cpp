// The check of the turn and the new roll are one step of the database, so two
// confirmations of one turn can never give two rolls.
#include "server/duties/RollDuty.h"

#include <nlohmann/json.hpp>

#include "platform/realtime/NodeJson.h"
#include "server/database/DatabaseService.h"
#include "server/database/WriteEvent.h"
#include "server/duties/DiceSource.h"
#include "server/duties/GameKeys.h"
#include "server/duties/PairId.h"
#include "server/duties/ValueCheck.h"

namespace server {

using namespace GameKeys;

RollDuty::RollDuty(DatabaseService& database, const Clock& clock, DiceSource& dice)
    : database(database)
    , clock(clock)
    , dice(dice)
{
}

void RollDuty::OnConfirm(const WriteEvent& event)
{
    const std::string& matchId = event.path.Segments()[1];
    const auto id = PairId::Parse(matchId);
    // The writer must be the player of the side it confirms.
    if (!id || event.userId.empty() || id->SideOf(event.userId) != ValueCheck::TextOr(event.after)) {
        return;
    }
    Answer(event.instance, matchId);
}

void RollDuty::Answer(const std::string& instance, const std::string& matchId)
{
    database.Transform(instance, Join(Join(MATCHES, matchId), ROLL),
        [&](const realtime::NodePtr& roll) -> std::optional<realtime::NodePtr> {
            const std::string turn = ValueCheck::TextOr(ValueCheck::At(roll, { TURN }));
            const std::string next = PairId::OtherSide(turn);
            if (next.empty() || ValueCheck::TextOr(ValueCheck::At(roll, { CONFIRMED })) != turn) {
                return std::nullopt;
            }
            return realtime::NodeJson::FromJson(nlohmann::json{ { FIRST_DIE, dice.Die() },
                { SECOND_DIE, dice.Die() }, { TURN, next }, { ROLLED_AT, clock.NowMs() } });
        });
}

void RollDuty::CatchUp()
{
    for (const char* instance : { RANDOM_MATCHES, FRIEND_MATCHES }) {
        const auto all = database.Read(instance, MATCHES);
        if (!all || !all->IsMap()) {
            continue;
        }
        for (const auto& [matchId, match] : all->Children()) {
            const auto roll = match->Child(ROLL);
            const auto confirmed = ValueCheck::TextOr(ValueCheck::At(roll, { CONFIRMED }));
            // The rules let only the side in turn write its own side here.
            if (!confirmed.empty() && confirmed == ValueCheck::TextOr(ValueCheck::At(roll, { TURN }))) {
                Answer(instance, matchId);
            }
        }
    }
}

} // namespace server
