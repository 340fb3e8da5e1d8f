// The current roll of a human match (matches/<matchId>/roll), as the backend
// writes it: the two dice, the side to move, when it was made, the tied opening
// rolls to replay first, and the turn confirmation a client writes back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend/DataSnapshot.h"

class RollRecord {
public:
    static constexpr const char* FIRST_KEY = "1";
    static constexpr const char* SECOND_KEY = "2";
    static constexpr const char* TURN_KEY = "t";
    static constexpr const char* TIMESTAMP_KEY = "ts";
    static constexpr const char* REROLLS_KEY = "rr";
    static constexpr const char* CONFIRMATION_KEY = "c";

    // The side prefixes of `t` and `c`: the host plays white and is the first id of the match id.
    static constexpr std::string_view HOST_SIDE = "h";
    static constexpr std::string_view GUEST_SIDE = "g";

    static constexpr int MIN_DIE = 1;
    static constexpr int MAX_DIE = 6;

    RollRecord() = default;
    // Numbers are read leniently (5, 5.0 and "5" alike). Raises
    // DatabaseEntities::RecordFormatError, after logging each bad key, when the
    // node is not a map, or a die, the side or the time is missing, a die lies
    // outside 1 to 6 or the side is not "h" or "g".
    explicit RollRecord(const backend::DataSnapshot& roll);

    static bool IsDie(int value) { return value >= MIN_DIE && value <= MAX_DIE; }
    static bool IsSide(std::string_view side) { return side == HOST_SIDE || side == GUEST_SIDE; }

    // "1": in the opening roll the host's die.
    std::int32_t first = 0;
    // "2": in the opening roll the guest's die.
    std::int32_t second = 0;
    std::string t;
    std::int64_t ts = 0;
    // The die of each tied opening roll v-v, in the database's key order; values
    // outside 1 to 6 are left out. None when the record has no "rr".
    std::optional<std::vector<int>> rr;
    std::string c;
};
