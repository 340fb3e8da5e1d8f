// Who may read and write what in the default instance: the catalogues and
// settings are read-only, a player writes only its own records and the few
// entries of other players' nodes the game's flows need (friend requests and
// answers, duel requests and answers), and other players' records are read
// without their private keys. Everything not listed is refused, and nobody
// but the server reaches the server's own node.
#pragma once

#include "server/Clock.h"
#include "server/database/AccessRules.h"

namespace server {

class DefaultInstanceRules : public AccessRules {
public:
    // How far a duel request's time may lie from the server's clock.
    static constexpr std::int64_t DUEL_TIME_BEHIND_MS = 30000;
    static constexpr std::int64_t DUEL_TIME_AHEAD_MS = 5000;
    static constexpr std::size_t REPORT_BYTES = 1000;

    explicit DefaultInstanceRules(const Clock& clock);

    bool CanRead(const ReadAccess& access) const override;
    bool CanWrite(const WriteAccess& access) const override;
    // Another player's record without its purchase log, push token, birth date and device model.
    realtime::NodePtr FilterRead(const std::string& instance, const std::string& userId,
        const realtime::Path& path, realtime::NodePtr value) const override;

private:
    bool CanWriteUser(const WriteAccess& access) const;
    bool CanWriteDuelEntry(const WriteAccess& access) const;
    bool CanWriteFriendLink(const WriteAccess& access) const;

    const Clock& clock;
};

} // namespace server
