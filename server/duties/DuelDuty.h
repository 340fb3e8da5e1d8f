// Friend duels: a request requests-friends/<board>/<target>/<requester> holds
// the request's server time; when the target overwrites it with 1 within 20 s
// of that time (by the server's clock), the duel match is created in the
// friend-matches instance with the match id in both profiles, and the entry
// is removed. Anything else creates nothing. A rejection (-1) stays a few
// seconds so the requester sees it; requests nobody answered are dropped once
// they expire, so they hide no newer ones.
#pragma once

#include <cstdint>
#include <string>

#include "platform/realtime/Node.h"
#include "server/Clock.h"

namespace server {

class DatabaseService;
class MatchFactory;
struct WriteEvent;

class DuelDuty {
public:
    static constexpr std::int64_t DUEL_MS = 20000;
    static constexpr std::int64_t ANSWER_KEEP_MS = 5000;
    static constexpr std::int64_t STALE_MARGIN_MS = 2000;
    static constexpr std::int64_t ACCEPTED = 1;
    static constexpr std::int64_t REJECTED = -1;
    // Values from here up are request times; below are answers.
    static constexpr std::int64_t FIRST_REQUEST_TIME = 10;

    DuelDuty(DatabaseService& database, const Clock& clock, MatchFactory& matches);

    // A write at requests-friends/<board>/<target>/<requester>.
    void OnEntry(const WriteEvent& event);
    // Acts on the entries left waiting (at start-up).
    void CatchUp();
    // Drops expired requests and the rejections that were seen.
    void Sweep();

private:
    struct Entry {
        std::string board;
        std::string target;
        std::string requester;
    };
    void Accept(const Entry& entry, std::int64_t requestTime);
    void Track(const Entry& entry, const realtime::NodePtr& value, const realtime::NodePtr& known);
    void Remove(const Entry& entry);
    static std::string EntryPath(const Entry& entry);
    static std::string NotePath(const Entry& entry);

    DatabaseService& database;
    const Clock& clock;
    MatchFactory& matches;
};

} // namespace server
