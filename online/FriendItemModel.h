// A friend as the duel needs it: who, how they look and their level. The
// friends list fills it from the friend's public profile.
#pragma once

#include <cstdint>
#include <string>

struct FriendItemModel {
    std::string userId;
    std::string name;
    std::string avatarId;
    std::string fb;
    std::string countryCode;
    // 64-bit: XP passes the 32-bit range at high levels.
    std::int64_t xp = 0;
    std::int64_t llt = 0;
};
