// Who may read and write a match record (both matches instances): only its two
// players, and each only its own part: event entries under its own side's
// prefix (a re-send only with the same value), the turn confirmation when the
// turn is its own, its own emoji consent and dice skin, and the settlement,
// which names no winner but the writer and is final once it names one.
#pragma once

#include "server/database/AccessRules.h"

namespace server {

class MatchInstanceRules : public AccessRules {
public:
    static constexpr std::size_t EVENT_BYTES = 1024;
    static constexpr std::size_t EVENT_COUNTER_DIGITS = 9;

    bool CanRead(const ReadAccess& access) const override;
    bool CanWrite(const WriteAccess& access) const override;
};

} // namespace server
