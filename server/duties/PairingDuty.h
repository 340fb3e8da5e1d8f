// Random matches: two search requests on one board (requests/<board>/<userId>
// = true) become one match in the random-matches instance, at once when the
// second request arrives. Only requests still present, of two different
// players, each not yet paired since it was made, within the time the client
// waits on that board. The server notes when each request arrived (a request
// found at start-up counts from then) and drops requests whose player stopped
// waiting.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "server/Clock.h"

namespace server {

class DatabaseService;
class MatchFactory;
struct WriteEvent;

class PairingDuty {
public:
    // A request is paired only this long before its player gives up, so the
    // match id reaches the player in time; it is dropped this long after.
    static constexpr std::int64_t LAST_PAIRING_MARGIN_MS = 1000;
    static constexpr std::int64_t STALE_MARGIN_MS = 2000;

    PairingDuty(DatabaseService& database, const Clock& clock, MatchFactory& matches);

    // A write at requests/<board>/<userId>.
    void OnRequest(const WriteEvent& event);
    // Stamps and pairs the requests left waiting (at start-up).
    void CatchUp();
    // Drops requests whose player has given up.
    void Sweep();

    // How long the client waits for a match on a board.
    static std::int64_t SearchMs(const std::string& boardId);

private:
    void TryPair(const std::string& boardId);
    // When the request arrived; now for one not seen before.
    std::int64_t ArrivalOf(const std::string& boardId, const std::string& userId, std::int64_t now);

    DatabaseService& database;
    const Clock& clock;
    MatchFactory& matches;
    // Arrival of each request by board and player.
    std::map<std::string, std::map<std::string, std::int64_t>> arrivals;
    // When each player was last paired: a request older than that is spent.
    std::map<std::string, std::int64_t> lastPaired;
};

} // namespace server
