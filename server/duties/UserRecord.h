// What a new player starts with: the whole users/<userId> record (profile,
// statistics, the free dice) and its public mirror, with every key the client's
// record readers require, each of the kind they read.
#pragma once

#include <cstdint>
#include <string>

#include "platform/realtime/Node.h"

namespace server {

class UserRecord {
public:
    static constexpr std::int32_t START_COINS = 2000;
    static constexpr std::int32_t START_GEMS = 5;
    static constexpr const char* START_AVATAR = "00";
    // Stored as no country: the client's start-up then fills in the one it located.
    static constexpr const char* UNKNOWN_COUNTRY = "";
    static constexpr const char* NAME_PREFIX = "Player";

    // users/<userId>: profile, stat and dices.
    static realtime::NodePtr Record(const std::string& publicId, std::int64_t nowMs);
    // public/<userId>, matching the profile of Record.
    static realtime::NodePtr Public(const std::string& publicId, std::int64_t nowMs);
    // The display name a new player gets: the prefix and the random part of the public id.
    static std::string StartName(const std::string& publicId);
};

} // namespace server
