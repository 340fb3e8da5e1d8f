// The database instances, locations and keys the game's records use. The client
// reads and writes the same records, so these names are fixed by it; the
// "server" subtree of the default instance is the duties' own and no client
// may read or write it.
#pragma once

#include <string>

namespace server::GameKeys {

// Instances.
inline constexpr const char* DEFAULT = "default";
inline constexpr const char* RANDOM_MATCHES = "random-matches";
inline constexpr const char* FRIEND_MATCHES = "friend-matches";
inline constexpr const char* CHAT = "chat";

// Top-level nodes of the default instance.
inline constexpr const char* USERS = "users";
inline constexpr const char* PUBLIC = "public";
inline constexpr const char* SETTINGS = "settings";
inline constexpr const char* BOARDS = "boards";
inline constexpr const char* DICES = "dices";
inline constexpr const char* STATS = "stats";
inline constexpr const char* TOTAL_USERS = "stats/totalUsers";
inline constexpr const char* LEADERBOARD = "leaderboard";
inline constexpr const char* LEAGUE = "league";
inline constexpr const char* REQUESTS = "requests";
inline constexpr const char* DUEL_REQUESTS = "requests-friends";
inline constexpr const char* FRIENDS = "friends";
inline constexpr const char* REPORTS = "reports";
inline constexpr const char* SERVER = "server";
// The duties' own notes under it: duel request times, what the server knows
// of each match, the last weekly reset, the bundle address.
inline constexpr const char* SERVER_DUELS = "server/duels";
inline constexpr const char* SERVER_MATCHES = "server/matches";
inline constexpr const char* SERVER_WEEKLY_RESET = "server/weeklyReset";
inline constexpr const char* SERVER_BUNDLE_URL = "server/bundleUrl";
// Node of the matches instances.
inline constexpr const char* MATCHES = "matches";

// Children of a user record.
inline constexpr const char* PROFILE = "profile";
inline constexpr const char* STAT = "stat";
inline constexpr const char* OWNED_DICES = "dices";
inline constexpr const char* PURCHASE = "purchase";

// Profile keys.
inline constexpr const char* COINS = "bC";
inline constexpr const char* ACTIVE_BOARDS = "Ab";
inline constexpr const char* AVATAR = "aId";
inline constexpr const char* NAME = "n";
inline constexpr const char* COUNTRY = "cc";
inline constexpr const char* GEMS = "bG";
inline constexpr const char* XP = "xp";
inline constexpr const char* FREE_COIN_STEP = "cFc";
inline constexpr const char* RATE = "rate";
inline constexpr const char* RATE_FORCE = "rf";
inline constexpr const char* JOINED = "jTs";
inline constexpr const char* LAST_FREE_COIN = "lFc";
inline constexpr const char* NEXT_FREE_COIN = "nFc";
inline constexpr const char* LAST_LOGON = "llt";
inline constexpr const char* CURRENT_MATCH = "cm";
inline constexpr const char* PUBLIC_ID = "uid";
inline constexpr const char* PUSH_TOKEN = "fcm";
inline constexpr const char* DEVICE_MODEL = "d";
inline constexpr const char* SOCIAL_LINK = "fb";
inline constexpr const char* BIRTH_DATE = "bd";
inline constexpr const char* VERSION = "v";
inline constexpr const char* BANNED = "b";
inline constexpr const char* BANNED_VALUE = "1";

// Stat keys.
inline constexpr const char* HIGHEST_DOUBLE = "hd";
inline constexpr const char* HIGHEST_WIN = "hw";
inline constexpr const char* HIGHEST_BET = "hb";
inline constexpr const char* LOSES = "ls";
inline constexpr const char* WINS = "ws";
inline constexpr const char* GAMES_PLAYED = "gp";
inline constexpr const char* DOUBLES_OFFERED = "dof";
inline constexpr const char* CUPS = "cup";
inline constexpr const char* NO_CUP = "zero";
inline constexpr const char* AD_SESSION_START = "Ld";
inline constexpr const char* AD_SESSION_COUNT = "Aw";

// Owned dice and catalogue keys.
inline constexpr const char* PLAYS_LEFT = "t";
inline constexpr const char* DEFAULT_DICE = "d-01";

// Board keys.
inline constexpr const char* BOARD_PRICE = "p";
inline constexpr const char* BOARD_DOUBLES = "d";

// Leaderboard record keys.
inline constexpr const char* WEEKLY_POINTS = "w";
inline constexpr const char* WEEKLY_COINS = "c";

// Match record keys.
inline constexpr const char* ROLL = "roll";
inline constexpr const char* FIRST_DIE = "1";
inline constexpr const char* SECOND_DIE = "2";
inline constexpr const char* TURN = "t";
inline constexpr const char* ROLLED_AT = "ts";
inline constexpr const char* TIES = "rr";
inline constexpr const char* CONFIRMED = "c";
inline constexpr const char* MATCH_DICE = "dice";
inline constexpr const char* MATCH_CHAT = "chat";
inline constexpr const char* EVENTS = "events";
inline constexpr const char* SETTLEMENT = "stat";
inline constexpr const char* HOST = "h";
inline constexpr const char* GUEST = "g";
inline constexpr const char* SETTLEMENT_PRICE = "b";
inline constexpr const char* SETTLEMENT_WINNER = "w";
inline constexpr const char* EVENT_CODE = "ac";

inline std::string Join(const std::string& a, const std::string& b)
{
    return a + "/" + b;
}

} // namespace server::GameKeys
