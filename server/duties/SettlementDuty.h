// Crediting the winner of a human match from the settlement record
// matches/<matchId>/stat = {b, w, h, g} that the winner's device completes.
// Credited once per match, only when the writer plays the side named in "w",
// "b" is the price of the board the server paired the players on, and the
// winner did not resign; the credit is the winner's amount up to what the
// board's cube allows, the balance stays within 32 bits, and the credit and
// the match's settled mark are one write. The loser is not debited: its stake
// and its doubles were taken on its device.
#pragma once

#include <cstdint>
#include <string>

#include "platform/realtime/Node.h"
#include "server/Clock.h"

namespace server {

class DatabaseService;
struct WriteEvent;

class SettlementDuty {
public:
    // A gammon of three times the pot, the pot doubled up to the board's limit.
    static constexpr std::int64_t MAX_WIN_FACTOR = 4;
    // The loser's amount is the stake it lost, and once more for a gammon.
    static constexpr std::int64_t MAX_LOSS_FACTOR = 2;

    enum class Outcome { Credited, AlreadySettled, Refused };

    SettlementDuty(DatabaseService& database, const Clock& clock);

    // A write at matches/<matchId>/stat in either matches instance.
    void OnSettlement(const WriteEvent& event);
    // Settles the completed records left waiting (at start-up).
    void CatchUp();

    // The most a winner can be paid on a board of this price and doublings.
    static std::int64_t MaxWin(std::int64_t price, std::int64_t doublings);

private:
    Outcome Settle(
        const std::string& instance, const std::string& matchId, const realtime::NodePtr& settlement);
    bool Resigned(const std::string& instance, const std::string& matchId, const std::string& side) const;

    DatabaseService& database;
    const Clock& clock;
};

} // namespace server
