// The shared node of a human match, matches/<host>_<guest> in the random- or
// friend-matches database: the current roll, each player's dice skin and emoji
// consent, the event entries and the settlement. This reads the node as
// match-making fetches it once, and names the paths its parts live at.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "match/MatchSettlement.h"
#include "match/RollRecord.h"
#include "platform/backend/DataSnapshot.h"

class MatchRecord {
public:
    static constexpr const char* MATCHES_NODE = "matches";
    static constexpr const char* ROLL_KEY = "roll";
    static constexpr const char* DICE_KEY = "dice";
    static constexpr const char* CHAT_KEY = "chat";
    static constexpr const char* EVENTS_KEY = "events";
    static constexpr const char* STAT_KEY = "stat";
    // Joins the host's and the guest's user ids into the match id.
    static constexpr char PEER_SEPARATOR = '_';

    static std::string Path(std::string_view matchId);
    static std::string RollPath(std::string_view matchId);
    // roll/c, the only key a client writes under the roll.
    static std::string ConfirmationPath(std::string_view matchId);
    static std::string DicePath(std::string_view matchId, std::string_view userId);
    static std::string ChatPath(std::string_view matchId, std::string_view userId);
    static std::string EventsPath(std::string_view matchId);
    static std::string StatPath(std::string_view matchId);

    MatchRecord() = default;
    // A roll that is there but unreadable raises its RecordFormatError; an
    // unreadable settlement is logged and left out (the match does not need it).
    explicit MatchRecord(const backend::DataSnapshot& node);

    // None when the node has no roll.
    std::optional<RollRecord> roll;
    // userId to the dice skin id, as stored (not yet confined).
    std::map<std::string, std::string> dice;
    // userId to whether that player takes the opponent's emoji; no entry means it does.
    std::map<std::string, bool> chat;
    std::optional<MatchSettlement> stat;
};
