// Reading the match node and its paths.
#include "match/MatchRecord.h"

#include "core/DatabaseEntities/RecordFormatError.h"
#include "core/DatabaseEntities/RecordReader.h"

namespace {

// Every path except the match's own and the confirmation's is built here: match "u1_u2" with key
// "dice" gives "matches/u1_u2/dice".
std::string Joined(std::string_view matchId, std::string_view key)
{
    return MatchRecord::Path(matchId) + "/" + std::string(key);
}

} // namespace

std::string MatchRecord::Path(std::string_view matchId)
{
    return std::string(MATCHES_NODE) + "/" + std::string(matchId);
}

std::string MatchRecord::RollPath(std::string_view matchId)
{
    return Joined(matchId, ROLL_KEY);
}

std::string MatchRecord::ConfirmationPath(std::string_view matchId)
{
    return RollPath(matchId) + "/" + RollRecord::CONFIRMATION_KEY;
}

std::string MatchRecord::DicePath(std::string_view matchId, std::string_view userId)
{
    return Joined(matchId, DICE_KEY) + "/" + std::string(userId);
}

std::string MatchRecord::ChatPath(std::string_view matchId, std::string_view userId)
{
    return Joined(matchId, CHAT_KEY) + "/" + std::string(userId);
}

std::string MatchRecord::EventsPath(std::string_view matchId)
{
    return Joined(matchId, EVENTS_KEY);
}

std::string MatchRecord::StatPath(std::string_view matchId)
{
    return Joined(matchId, STAT_KEY);
}

// Reads each part on its own, so a missing roll, dice, chat or settlement just stays empty. Only
// the roll can make the construction fail.
MatchRecord::MatchRecord(const backend::DataSnapshot& node)
{
    if (const auto rollNode = node.Child(ROLL_KEY); rollNode.Exists()) {
        roll.emplace(rollNode);
    }
    for (const auto& entry : node.Child(DICE_KEY).Children()) {
        const auto value = DatabaseEntities::RecordReader::MapOf(entry);
        // A skin id stored as a number is kept as its JSON text, so 7 becomes "7". A value of
        // another kind gives the player no entry.
        if (value.is_string()) {
            dice[entry.Key()] = value.get<std::string>();
        } else if (value.is_number()) {
            dice[entry.Key()] = value.dump();
        }
    }
    for (const auto& entry : node.Child(CHAT_KEY).Children()) {
        const auto value = DatabaseEntities::RecordReader::MapOf(entry);
        // Only a stored false switches the emoji off; null, text or a number counts as consent,
        // just as a missing entry does.
        chat[entry.Key()] = !(value.is_boolean() && !value.get<bool>());
    }
    if (const auto statNode = node.Child(STAT_KEY); statNode.Exists()) {
        try {
            stat.emplace(statNode);
        } catch (const DatabaseEntities::RecordFormatError&) {
            // The match goes on without a settlement, as if the node had none.
            stat.reset();
        }
    }
}
