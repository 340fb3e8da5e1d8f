// The hooks' defaults: what the match record's own hooks hold.
#include "match/MatchHooks.h"

#include "core/DatabaseEntities/Board.h"
#include "core/DatabaseEntities/Profile.h"
#include "match/GameMatchHooks.h"
#include "match/GameMatchStatus.h"

MatchStatus* MatchHooks::CurrentMatch()
{
    // A hook that is set decides the answer alone; a null from it is returned as it is, without
    // trying the default.
    if (currentMatch) {
        return currentMatch();
    }
    // Main thread only, like everything that reads the match.
    static GameMatchStatus current;
    // Refilled on each call, so callers get the same address every time and a pointer kept from
    // earlier shows the newest match.
    current.match = GameMatchHooks::CurrentMatch();
    return current.match ? &current : nullptr;
}

const DatabaseEntities::Profile* MatchHooks::SignedInProfile()
{
    if (signedInProfile) {
        return signedInProfile();
    }
    // The static owner keeps the profile alive behind the raw pointer. The next call replaces it,
    // so the pointer should not be held across calls.
    static std::shared_ptr<DatabaseEntities::Profile> held;
    held = GameMatchHooks::Profile();
    return held.get();
}

std::optional<std::string> MatchHooks::SessionBoardId()
{
    if (sessionBoardId) {
        return sessionBoardId();
    }
    const std::shared_ptr<DatabaseEntities::Board> board = GameMatchHooks::SelectedBoard();
    return board ? std::optional<std::string>(board->ID) : std::nullopt;
}
