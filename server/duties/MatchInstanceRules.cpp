// The rules of matches/<host>_<guest>; a record only the server created can be written.
#include "server/duties/MatchInstanceRules.h"

#include "platform/realtime/NodeJson.h"
#include "server/duties/GameKeys.h"
#include "server/duties/PairId.h"
#include "server/duties/ValueCheck.h"

namespace server {
namespace {

using namespace GameKeys;
using realtime::Node;
using realtime::NodePtr;

// "h12": the side's prefix and a counter from 1, without leading zeros.
bool IsOwnEventKey(std::string_view key, std::string_view side)
{
    // Refuses "h" alone, "h0" and "h012", so each counter value has a single spelling and cannot
    // be entered twice under different keys. For side "h", "g7" fails as well.
    if (key.size() < 2 || key.substr(0, 1) != side || key[1] == '0') {
        return false;
    }
    return ValueCheck::IsDigits(key.substr(1), MatchInstanceRules::EVENT_COUNTER_DIGITS);
}

bool IsEvent(const NodePtr& value)
{
    // The size is taken from the whole entry written out as text, so nested children count towards
    // the limit too.
    return value && value->IsMap() && ValueCheck::IsInteger(value->Child(EVENT_CODE), 0, 99)
        && realtime::NodeJson::ToText(value).size() <= MatchInstanceRules::EVENT_BYTES;
}

// {b, w, h?, g?}: a price, no winner or the writer's side, and amounts.
bool IsSettlement(const NodePtr& value, std::string_view side)
{
    if (!value || !value->IsMap()
        || !ValueCheck::IsInteger(value->Child(SETTLEMENT_PRICE), 1, ValueCheck::INT32_MAX_VALUE)) {
        return false;
    }
    const auto winner = value->Child(SETTLEMENT_WINNER);
    if (!ValueCheck::IsText(winner, "") && !ValueCheck::IsText(winner, side)) {
        return false;
    }
    for (const auto& [key, child] : value->Children()) {
        const bool amount
            = (key == HOST || key == GUEST) && ValueCheck::IsInteger(child, 0, ValueCheck::INT32_MAX_VALUE);
        // One unknown key or one amount out of range refuses the whole settlement. Price and
        // winner were checked above and are only passed over here.
        if (key != SETTLEMENT_PRICE && key != SETTLEMENT_WINNER && !amount) {
            return false;
        }
    }
    return true;
}

} // namespace

bool MatchInstanceRules::CanRead(const ReadAccess& access) const
{
    const auto& s = access.path.Segments();
    // A read must name at least matches/<id>, so the full list of matches cannot be read under
    // this rule.
    if (access.userId.empty() || s.size() < 2 || s[0] != MATCHES) {
        return false;
    }
    const auto id = PairId::Parse(s[1]);
    return id && id->Has(access.userId);
}

bool MatchInstanceRules::CanWrite(const WriteAccess& access) const
{
    const auto& s = access.path.Segments();
    // At least one part below the match must be named, so no player can replace or remove a whole
    // record.
    if (access.userId.empty() || s.size() < 3 || s[0] != MATCHES) {
        return false;
    }
    const auto id = PairId::Parse(s[1]);
    // With two equal halves SideOf would answer "h" for both seats, and one user would be playing
    // alone.
    if (!id || id->First() == id->Second()) {
        return false;
    }
    const std::string side = id->SideOf(access.userId);
    // The roll stands as proof that the server created the match: it is written at creation, and
    // the only thing a player may write under it is the confirmation, which itself needs the roll
    // to be there.
    const auto roll = ValueCheck::At(access.data, { MATCHES, s[1], ROLL });
    if (side.empty() || !roll) {
        return false;
    }
    const auto& part = s[2];
    const NodePtr& after = access.after;
    if (part == EVENTS) {
        // With nothing stored the entry is new. With something stored only an equal value passes,
        // so history cannot be rewritten.
        return s.size() == 4 && IsOwnEventKey(s[3], side) && IsEvent(after)
            && (!access.before || Node::Equal(access.before, after));
    }
    if (part == ROLL) {
        // When the turn is "h", the guest fails either way: writing "g" does not match the turn,
        // and writing "h" does not match the guest's own side.
        return s.size() == 4 && s[3] == CONFIRMED && ValueCheck::IsText(after, side)
            && ValueCheck::IsText(roll->Child(TURN), side);
    }
    if (part == MATCH_CHAT) {
        // Demanding a Bool also means that a consent once given can be changed but not removed.
        return s.size() == 4 && s[3] == access.userId && after && after->Kind() == realtime::NodeKind::Bool;
    }
    if (part == MATCH_DICE) {
        return s.size() == 4 && s[3] == access.userId && ValueCheck::IsPlainId(ValueCheck::TextOr(after));
    }
    if (part == SETTLEMENT) {
        // A settlement without a winner stays open to both players. Once the host has stored "h"
        // as the winner, the guest's "g" is refused, while the host may still send the identical
        // record again.
        const auto winner = ValueCheck::TextOr(ValueCheck::At(access.before, { SETTLEMENT_WINNER }));
        return s.size() == 3 && IsSettlement(after, side)
            && (winner.empty() || Node::Equal(access.before, after));
    }
    return false;
}

} // namespace server
