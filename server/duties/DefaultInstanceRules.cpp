// The rules table of the default instance, row by row; see the header.
#include "server/duties/DefaultInstanceRules.h"

#include <functional>

#include "server/duties/GameKeys.h"
#include "server/duties/RecordChecks.h"
#include "server/duties/ValueCheck.h"

namespace server {
namespace {

using namespace GameKeys;
using realtime::Node;
using realtime::NodePtr;
using Segments = std::vector<std::string>;

constexpr std::size_t PURCHASE_ID_DIGITS = 20;

bool IsHiddenProfileKey(std::string_view key)
{
    return key == PUSH_TOKEN || key == BIRTH_DATE || key == DEVICE_MODEL;
}

// Below users/<other>: whether the location is one other players never see.
bool IsHiddenOfUser(const Segments& s)
{
    return s.size() >= 3
        && (s[2] == PURCHASE || (s[2] == PROFILE && s.size() >= 4 && IsHiddenProfileKey(s[3])));
}

// map with each child replaced by change(key, child); map itself when none changed.
NodePtr MapChildren(
    const NodePtr& map, const std::function<NodePtr(const std::string&, const NodePtr&)>& change)
{
    if (!map || !map->IsMap()) {
        return map;
    }
    std::optional<realtime::ChildMap> changed;
    for (const auto& [key, child] : map->Children()) {
        NodePtr next = change(key, child);
        if (next.get() == child.get()) {
            continue;
        }
        if (!changed) {
            changed = map->Children();
        }
        if (next) {
            (*changed)[key] = std::const_pointer_cast<Node>(next);
        } else {
            changed->erase(key);
        }
    }
    return changed ? Node::Map(std::move(*changed)) : map;
}

NodePtr FilterProfile(const NodePtr& profile)
{
    return MapChildren(profile, [](const std::string& key, const NodePtr& child) {
        return IsHiddenProfileKey(key) ? nullptr : child;
    });
}

NodePtr FilterUser(const NodePtr& record)
{
    return MapChildren(record, [](const std::string& key, const NodePtr& child) -> NodePtr {
        if (key == PURCHASE) {
            return nullptr;
        }
        return key == PROFILE ? FilterProfile(child) : child;
    });
}

bool IsRankingWrite(const Segments& s, const NodePtr& after)
{
    if (s.size() == 2) {
        return RecordChecks::Ranking(after);
    }
    return s.size() == 3 && RecordChecks::RankingKey(s[2], after);
}

} // namespace

DefaultInstanceRules::DefaultInstanceRules(const Clock& clock)
    : clock(clock)
{
}

bool DefaultInstanceRules::CanRead(const ReadAccess& access) const
{
    const auto& s = access.path.Segments();
    const auto& me = access.userId;
    if (s.empty()) {
        return false;
    }
    const auto& top = s[0];
    // The remote settings are read at start-up before the first sign-in of a new device.
    if (top == SETTINGS) {
        return true;
    }
    if (me.empty()) {
        return false;
    }
    if (top == USERS) {
        return s.size() < 2 || s[1] == me || !IsHiddenOfUser(s);
    }
    if (top == SETTINGS || top == BOARDS || top == DICES || top == STATS || top == PUBLIC
        || top == LEADERBOARD || top == LEAGUE) {
        return true;
    }
    if (top == REQUESTS) {
        return s.size() >= 3 && s[2] == me;
    }
    if (top == DUEL_REQUESTS) {
        // Requests to me, and my own request to a friend.
        return (s.size() >= 3 && s[2] == me) || (s.size() >= 4 && s[3] == me);
    }
    if (top == FRIENDS) {
        // My links, and another player's link to me.
        return (s.size() >= 2 && s[1] == me) || (s.size() >= 3 && s[2] == me);
    }
    return false;
}

NodePtr DefaultInstanceRules::FilterRead(
    const std::string&, const std::string& userId, const realtime::Path& path, NodePtr value) const
{
    const auto& s = path.Segments();
    if (s.empty() || s[0] != USERS || !value) {
        return value;
    }
    if (s.size() == 1) {
        return MapChildren(value, [&](const std::string& key, const NodePtr& child) {
            return key == userId ? child : FilterUser(child);
        });
    }
    if (s[1] == userId) {
        return value;
    }
    if (IsHiddenOfUser(s)) {
        return nullptr;
    }
    if (s.size() == 2) {
        return FilterUser(value);
    }
    return s.size() == 3 && s[2] == PROFILE ? FilterProfile(value) : value;
}

bool DefaultInstanceRules::CanWrite(const WriteAccess& access) const
{
    const auto& s = access.path.Segments();
    const auto& me = access.userId;
    if (me.empty() || s.size() < 2) {
        return false;
    }
    const auto& top = s[0];
    const NodePtr& after = access.after;
    if (top == USERS) {
        return s[1] == me && CanWriteUser(access);
    }
    if (top == PUBLIC) {
        if (s[1] != me) {
            return false;
        }
        const auto profile = ValueCheck::At(access.data, { USERS, me, PROFILE });
        return s.size() == 2 ? RecordChecks::Public(after, profile)
                             : s.size() == 3 && RecordChecks::PublicKey(s[2], after, profile);
    }
    if (top == LEADERBOARD || top == LEAGUE) {
        return s[1] == me && IsRankingWrite(s, after);
    }
    if (top == REQUESTS) {
        // requests/<board>/<me>: true while searching on an existing board, or removed.
        return s.size() == 3 && s[2] == me
            && (!after || (ValueCheck::IsBool(after, true) && ValueCheck::At(access.data, { BOARDS, s[1] })));
    }
    if (top == DUEL_REQUESTS) {
        return CanWriteDuelEntry(access);
    }
    if (top == FRIENDS) {
        return CanWriteFriendLink(access);
    }
    if (top == REPORTS) {
        // reports/<me>/<other>/<serverMs>: a text only the server reads, never overwritten.
        return s.size() == 4 && s[1] == me && s[2] != me && ValueCheck::IsUserId(s[2])
            && ValueCheck::IsDigits(s[3], PURCHASE_ID_DIGITS) && !access.before
            && ValueCheck::IsText(after, REPORT_BYTES) && !after->AsText().empty();
    }
    return false;
}

bool DefaultInstanceRules::CanWriteUser(const WriteAccess& access) const
{
    const auto& s = access.path.Segments();
    const NodePtr& after = access.after;
    if (s.size() < 3) {
        return false; // never the whole record
    }
    const auto& part = s[2];
    if (part == PROFILE) {
        // Key by key: the profile node is never replaced whole.
        return s.size() == 4
            && RecordChecks::ProfileKey(s[3], after, ValueCheck::At(access.data, { USERS, s[1], PROFILE }));
    }
    if (part == STAT) {
        return s.size() == 3 ? RecordChecks::Stat(after)
                             : s.size() == 4 && RecordChecks::StatKey(s[3], after);
    }
    if (part == OWNED_DICES) {
        if (s.size() == 3) {
            return !after || RecordChecks::EachChild(after, [](const std::string& id, const NodePtr& dice) {
                return ValueCheck::IsPlainId(id) && RecordChecks::OwnedDice(dice);
            });
        }
        if (!ValueCheck::IsPlainId(s[3])) {
            return false;
        }
        return s.size() == 4 ? !after || RecordChecks::OwnedDice(after)
                             : s.size() == 5 && (!after || RecordChecks::OwnedDiceKey(s[4], after));
    }
    if (part == PURCHASE) {
        // purchase/dice/<serverMs> = the dice id, a log that is only added to.
        return s.size() == 5 && s[3] == "dice" && ValueCheck::IsDigits(s[4], PURCHASE_ID_DIGITS)
            && !access.before && after && ValueCheck::IsPlainId(ValueCheck::TextOr(after));
    }
    return false;
}

bool DefaultInstanceRules::CanWriteDuelEntry(const WriteAccess& access) const
{
    // requests-friends/<board>/<target>/<requester>
    const auto& s = access.path.Segments();
    const auto& me = access.userId;
    if (s.size() != 4 || s[2] == s[3]) {
        return false;
    }
    const NodePtr& after = access.after;
    if (s[3] == me) {
        // The requester: a request time near the server's clock, only to a friend, or its removal.
        if (!after) {
            return true;
        }
        const std::int64_t now = clock.NowMs();
        return ValueCheck::IsUserId(s[2]) && ValueCheck::At(access.data, { BOARDS, s[1] })
            && ValueCheck::IsInteger(
                after, std::max<std::int64_t>(10, now - DUEL_TIME_BEHIND_MS), now + DUEL_TIME_AHEAD_MS)
            && ValueCheck::IsInteger(ValueCheck::At(access.data, { FRIENDS, s[2], me, "s" }), 2);
    }
    if (s[2] == me) {
        // The target: accept (1) or reject (-1) a request that is still pending.
        return (ValueCheck::IsInteger(after, 1) || ValueCheck::IsInteger(after, -1))
            && ValueCheck::IsInteger(access.before, 10, ValueCheck::INT64_MAX_VALUE);
    }
    return false;
}

bool DefaultInstanceRules::CanWriteFriendLink(const WriteAccess& access) const
{
    // friends/<a>/<b>: how a stands towards b.
    const auto& s = access.path.Segments();
    const auto& me = access.userId;
    if (s.size() < 3 || s.size() > 4 || s[1] == s[2] || !ValueCheck::IsUserId(s[1])
        || !ValueCheck::IsUserId(s[2])) {
        return false;
    }
    const NodePtr& after = access.after;
    if (s[1] == me) {
        return s.size() == 3 ? !after || RecordChecks::FriendLink(after)
                             : !after || RecordChecks::FriendLinkKey(s[3], after);
    }
    if (s[2] != me) {
        return false;
    }
    // The other player's link to me: a new request, an acceptance of the request
    // it sent me, or an end (reject, remove, block) at any time.
    if (s.size() == 3) {
        const bool request = ValueCheck::IsInteger(ValueCheck::At(after, { "s" }), 1)
            && ValueCheck::IsText(ValueCheck::At(after, { "r" }), "r") && after->ChildCount() == 2;
        return request && (!access.before || Node::Equal(access.before, after));
    }
    if (s[3] != "s") {
        return false;
    }
    if (ValueCheck::IsInteger(after, 3)) {
        return true;
    }
    return ValueCheck::IsInteger(after, 2) && ValueCheck::IsInteger(access.before, 1)
        && ValueCheck::IsText(ValueCheck::At(access.data, { FRIENDS, s[1], me, "r" }), "s");
}

} // namespace server
