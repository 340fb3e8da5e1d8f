// The starting values; integers are stored as integers, texts as texts.
#include "server/duties/UserRecord.h"

#include <nlohmann/json.hpp>

#include "platform/realtime/NodeJson.h"
#include "server/duties/GameKeys.h"
#include "server/duties/PublicIdAllocator.h"

namespace server {

using namespace GameKeys;

// A public id shorter than the random part is used whole, as substr stops at the end of the text.
std::string UserRecord::StartName(const std::string& publicId)
{
    return NAME_PREFIX + publicId.substr(0, PublicIdAllocator::RANDOM_DIGITS);
}

// Builds the three parts separately and joins them under their keys. The joining and last logon
// times are both nowMs. Pass the same publicId and nowMs to Public, or the two records will
// disagree from the start.
realtime::NodePtr UserRecord::Record(const std::string& publicId, std::int64_t nowMs)
{
    const nlohmann::json profile{
        { COINS, START_COINS },
        { ACTIVE_BOARDS, "" },
        { AVATAR, START_AVATAR },
        { NAME, StartName(publicId) },
        { COUNTRY, UNKNOWN_COUNTRY },
        { GEMS, START_GEMS },
        { XP, std::int64_t{ 0 } },
        { FREE_COIN_STEP, 0 },
        { RATE, 0 },
        { RATE_FORCE, 0 },
        { JOINED, nowMs },
        // Zero: the first free coins are due at once.
        { LAST_FREE_COIN, std::int64_t{ 0 } },
        { NEXT_FREE_COIN, std::int64_t{ 0 } },
        { LAST_LOGON, nowMs },
        { PUBLIC_ID, publicId },
    };
    // Counters start at 0, but cups start as the NO_CUP text, which the weekly reset recognises
    // and replaces with the first cup won.
    const nlohmann::json stat{
        { HIGHEST_DOUBLE, 0 },
        { HIGHEST_WIN, 0 },
        { HIGHEST_BET, 0 },
        { LOSES, 0 },
        { WINS, 0 },
        { GAMES_PLAYED, 0 },
        { DOUBLES_OFFERED, 0 },
        { CUPS, NO_CUP },
    };
    // The free dice, with unlimited plays.
    const nlohmann::json dices{ { DEFAULT_DICE, { { PLAYS_LEFT, 0 } } } };
    return realtime::NodeJson::FromJson({ { PROFILE, profile }, { STAT, stat }, { OWNED_DICES, dices } });
}

// Repeats part of the profile and leaves out coins and gems. Experience and logon time are set
// separately in both methods, so a changed starting value must be changed in both.
realtime::NodePtr UserRecord::Public(const std::string& publicId, std::int64_t nowMs)
{
    return realtime::NodeJson::FromJson({
        { PUBLIC_ID, publicId },
        { AVATAR, START_AVATAR },
        { SOCIAL_LINK, "" },
        { NAME, StartName(publicId) },
        { COUNTRY, UNKNOWN_COUNTRY },
        { XP, std::int64_t{ 0 } },
        { LAST_LOGON, nowMs },
    });
}

} // namespace server
