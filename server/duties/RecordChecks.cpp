// The key tables. Unknown keys are refused, so a record holds only what its
// reader knows; texts are capped so no record grows without bound.
#include "server/duties/RecordChecks.h"

#include <functional>
#include <map>

#include "server/duties/GameKeys.h"
#include "server/duties/ValueCheck.h"

namespace server {
namespace {

using realtime::NodePtr;
using Check = std::function<bool(const NodePtr&)>;
using Table = std::map<std::string, Check, std::less<>>;

// Decides key by key whether a client's value may be stored. Tables map each key to a check built
// by Int32, Int64 or Text, and Passes refuses a key that has no entry. The functions for a single
// key and those for a whole record share the same rules, because the latter run the former over
// each child. Keys that need more than a kind and a range, such as the public id, are settled
// before the table is asked.
constexpr std::size_t SHORT_TEXT = 32;
constexpr std::size_t NAME_BYTES = 100;
constexpr std::size_t LINK_BYTES = 128;
constexpr std::size_t LIST_BYTES = 512;
constexpr std::size_t TOKEN_BYTES = 4096;
constexpr std::int64_t INT32_MAX_VALUE = ValueCheck::INT32_MAX_VALUE;
constexpr std::int64_t INT64_MAX_VALUE = ValueCheck::INT64_MAX_VALUE;

// The bounds are captured by value because the check lives on in a static table. Without arguments
// negative numbers are refused.
Check Int32(std::int64_t min = 0, std::int64_t max = INT32_MAX_VALUE)
{
    return [min, max](const NodePtr& value) { return ValueCheck::IsInteger(value, min, max); };
}

Check Int64()
{
    return [](const NodePtr& value) { return ValueCheck::IsInteger(value, 0, INT64_MAX_VALUE); };
}

Check Text(std::size_t maxBytes)
{
    return [maxBytes](const NodePtr& value) { return ValueCheck::IsText(value, maxBytes); };
}

bool Passes(const Table& table, std::string_view key, const NodePtr& value)
{
    // The table's transparent comparison finds a string_view without building a string first.
    const auto it = table.find(key);
    return it != table.end() && it->second(value);
}

const Table& ProfileTable()
{
    using namespace GameKeys;
    // Built on the first call and shared afterwards. The current match and the public id are left
    // out because ProfileKey answers for them first; an entry here would have no effect.
    static const Table table{
        { COINS, Int32() },
        { ACTIVE_BOARDS, Text(LIST_BYTES) },
        { AVATAR, Text(SHORT_TEXT) },
        { NAME, Text(NAME_BYTES) },
        { COUNTRY, Text(SHORT_TEXT) },
        { GEMS, Int32() },
        { XP, Int64() },
        { FREE_COIN_STEP, Int32(0, 5) },
        { RATE, Int32(0, 5) },
        { RATE_FORCE, Int32() },
        { JOINED, Int64() },
        { LAST_FREE_COIN, Int64() },
        { NEXT_FREE_COIN, Int64() },
        { LAST_LOGON, Int64() },
        { PUSH_TOKEN, Text(TOKEN_BYTES) },
        { DEVICE_MODEL, Text(LINK_BYTES) },
        { SOCIAL_LINK, Text(LINK_BYTES) },
        { BIRTH_DATE, Text(SHORT_TEXT) },
        { VERSION, Text(SHORT_TEXT) },
    };
    return table;
}

const Table& StatTable()
{
    using namespace GameKeys;
    // The cups are kept as text, unlike the counters around them.
    static const Table table{
        { HIGHEST_DOUBLE, Int32() },
        { HIGHEST_WIN, Int32() },
        { HIGHEST_BET, Int32() },
        { LOSES, Int32() },
        { WINS, Int32() },
        { GAMES_PLAYED, Int32() },
        { DOUBLES_OFFERED, Int32() },
        { CUPS, Text(SHORT_TEXT) },
        { AD_SESSION_START, Int64() },
        { AD_SESSION_COUNT, Int32() },
    };
    return table;
}

const Table& PublicTable()
{
    using namespace GameKeys;
    // Narrower than the profile: coins and gems have no entry, so a client cannot put them in the
    // public mirror.
    static const Table table{
        { AVATAR, Text(SHORT_TEXT) },
        { SOCIAL_LINK, Text(LINK_BYTES) },
        { NAME, Text(NAME_BYTES) },
        { COUNTRY, Text(SHORT_TEXT) },
        { XP, Int64() },
        { LAST_LOGON, Int64() },
    };
    return table;
}

const Table& RankingTable()
{
    using namespace GameKeys;
    // The weekly amounts are 64-bit. 3000000000 passes here, while the profile's coins stop at the
    // 32-bit limit.
    static const Table table{
        { AVATAR, Text(SHORT_TEXT) },
        { SOCIAL_LINK, Text(LINK_BYTES) },
        { COUNTRY, Text(SHORT_TEXT) },
        { NAME, Text(NAME_BYTES) },
        { WEEKLY_POINTS, Int64() },
        { WEEKLY_COINS, Int64() },
    };
    return table;
}

// The public id is the server's to give: a client may only write the one it has.
bool IsOwnPublicId(const NodePtr& value, const NodePtr& storedProfile)
{
    // Without a stored id every value is refused, so a client cannot choose its first one.
    const auto stored = ValueCheck::At(storedProfile, { GameKeys::PUBLIC_ID });
    return stored && realtime::Node::Equal(value, stored);
}

} // namespace

bool RecordChecks::ProfileKey(std::string_view key, const NodePtr& value, const NodePtr& storedProfile)
{
    if (key == GameKeys::CURRENT_MATCH) {
        return value == nullptr; // only the server sets a match; the player may clear it
    }
    if (key == GameKeys::PUBLIC_ID) {
        // Has to come before the table, which lacks this key and would refuse even the user's own
        // id.
        return IsOwnPublicId(value, storedProfile);
    }
    return Passes(ProfileTable(), key, value);
}

bool RecordChecks::StatKey(std::string_view key, const NodePtr& value)
{
    // Removal is settled here, so the table is asked only about values that exist.
    if (!value) {
        return key == GameKeys::AD_SESSION_START || key == GameKeys::AD_SESSION_COUNT;
    }
    return Passes(StatTable(), key, value);
}

bool RecordChecks::Stat(const NodePtr& value)
{
    // An empty map passes, but null does not, so the statistics cannot be removed as a whole even
    // though two of their keys can.
    return EachChild(value, [](const std::string& key, const NodePtr& child) { return StatKey(key, child); });
}

bool RecordChecks::PublicKey(std::string_view key, const NodePtr& value, const NodePtr& storedProfile)
{
    // Compared with the id in the profile, not the one in the mirror, so the two cannot be made to
    // differ by a client's write.
    if (key == GameKeys::PUBLIC_ID) {
        return IsOwnPublicId(value, storedProfile);
    }
    return Passes(PublicTable(), key, value);
}

bool RecordChecks::Public(const NodePtr& value, const NodePtr& storedProfile)
{
    // A single refused child refuses the whole record. The stored profile is passed on to each
    // child for the public id.
    return EachChild(value,
        [&](const std::string& key, const NodePtr& child) { return PublicKey(key, child, storedProfile); });
}

bool RecordChecks::RankingKey(std::string_view key, const NodePtr& value)
{
    // The table is the whole rule here; no key gets an exception based on the stored profile.
    return Passes(RankingTable(), key, value);
}

bool RecordChecks::Ranking(const NodePtr& value)
{
    return EachChild(
        value, [](const std::string& key, const NodePtr& child) { return RankingKey(key, child); });
}

bool RecordChecks::OwnedDiceKey(std::string_view key, const NodePtr& value)
{
    // -1: used up; 0: unlimited; above: plays left.
    return key == GameKeys::PLAYS_LEFT && ValueCheck::IsInteger(value, -1, INT32_MAX_VALUE);
}

bool RecordChecks::OwnedDice(const NodePtr& value)
{
    // {"t": -1} and {"t": 0} pass; {"t": -2} or any second key fails.
    return EachChild(
        value, [](const std::string& key, const NodePtr& child) { return OwnedDiceKey(key, child); });
}

bool RecordChecks::FriendLinkKey(std::string_view key, const NodePtr& value)
{
    // The values 1, 2 and 3 pass; 0 and 4 do not.
    if (key == "s") {
        return ValueCheck::IsInteger(value, 1, 3);
    }
    // The letters tested here are values, not keys: {"s": 2, "r": "s"} is accepted, {"r": "x"} is
    // not.
    return key == "r" && (ValueCheck::IsText(value, "s") || ValueCheck::IsText(value, "r"));
}

bool RecordChecks::FriendLink(const NodePtr& value)
{
    // Only the keys present are checked, so {"s": 1} passes without "r". A reader cannot count on
    // both being there.
    return EachChild(
        value, [](const std::string& key, const NodePtr& child) { return FriendLinkKey(key, child); });
}

} // namespace server
