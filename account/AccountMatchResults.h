// The end of a match as the account applies it: the lobby's dialog flags, the
// player's new gems, XP and statistics, the coins of a bot match, and on the
// winner's device of a human match the completed settlement record, from which
// the server credits the winner. A result that waits for the confirmation of
// the player's last turn is held until that confirmation was written or refused.
#pragma once

#include <memory>

#include "account/UltimateAccountManager.h"

class AccountMatchResults {
public:
    // The guest's settlement waits this long (real time) after its result.
    static constexpr double GUEST_SETTLEMENT_DELAY_SECONDS = 2.0;
    // A rating offer is not repeated within this many hours.
    static constexpr int RATE_OFFER_PAUSE_HOURS = 6;

    static void OnGameResult(UltimateAccountManager& account, const std::shared_ptr<MatchResult>& result);
    static void OnMoveConfirmed(UltimateAccountManager& account);
    static void SetMatchResult(UltimateAccountManager& account, const std::shared_ptr<MatchResult>& result);
};
