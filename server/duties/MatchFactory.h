// Creates a match between two players: the match record in its instance with
// the opening roll and both dice skins, then (in the default instance) the
// board the server paired them on, kept for the settlement, and the match id
// in both profiles. The record exists before either player can see the id.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/realtime/Node.h"
#include "server/Clock.h"

namespace server {

class DatabaseService;
class DiceSource;

class MatchFactory {
public:
    // The tied opening rolls are replayed in key order: "r01", "r02", ...
    static constexpr int MAX_TIES = 99;

    struct Board {
        std::string id;
        std::int64_t price = 0;
        std::int64_t doublings = 0;
    };

    MatchFactory(DatabaseService& database, const Clock& clock, DiceSource& dice);

    // The catalogue's board; none when absent or without a price.
    std::optional<Board> FindBoard(const std::string& id) const;
    // Whether the user has a record to write the match id into.
    bool HasProfile(const std::string& userId) const;
    // Returns the match id "<host>_<guest>".
    std::string Create(
        const std::string& instance, const std::string& host, const std::string& guest, const Board& board);

    // Two unequal dice, "1" the host's and "2" the guest's, "t" the side of the
    // higher, "ts" now, and the tied rolls before them in "rr".
    static realtime::NodePtr OpeningRoll(DiceSource& dice, std::int64_t nowMs);
    // Where the server keeps what it knows of a match: default instance.
    static std::string InfoPath(const std::string& instance, const std::string& matchId);

private:
    DatabaseService& database;
    const Clock& clock;
    DiceSource& dice;
};

} // namespace server
