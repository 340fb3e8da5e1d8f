// The dice of human matches: when the side named in roll/t confirms its turn
// by writing roll/c with its own side, the next roll replaces the roll node
// whole ("1", "2", "t" the other side, "ts" now), which also clears "c". A
// confirmation by anyone else, out of turn, or repeated gets no roll.
#pragma once

#include <string>

#include "server/Clock.h"

namespace server {

class DatabaseService;
class DiceSource;
struct WriteEvent;

class RollDuty {
public:
    RollDuty(DatabaseService& database, const Clock& clock, DiceSource& dice);

    // A write at matches/<matchId>/roll/c in either matches instance.
    void OnConfirm(const WriteEvent& event);
    // Answers the confirmations left waiting in both matches instances (at start-up).
    void CatchUp();

private:
    void Answer(const std::string& instance, const std::string& matchId);

    DatabaseService& database;
    const Clock& clock;
    DiceSource& dice;
};

} // namespace server
