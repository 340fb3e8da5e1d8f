// What the board's components read of the layers built after them: the account singleton's
// current match and signed-in profile, and the board of the match-maker's session. Unset, each
// reads what GameMatchHooks holds (the current match through GameMatchStatus, the profile, the
// selected board's id); tests set them to their own.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "match/MatchStatus.h"

namespace DatabaseEntities {
class Profile;
}

class MatchHooks {
public:
    static inline std::function<MatchStatus*()> currentMatch;
    static inline std::function<const DatabaseEntities::Profile*()> signedInProfile;
    // The id of the board the current session plays, none without a session.
    static inline std::function<std::optional<std::string>()> sessionBoardId;

    static MatchStatus* CurrentMatch();
    // A current match that has not finished.
    static MatchStatus* LiveMatch()
    {
        MatchStatus* match = CurrentMatch();
        return match != nullptr && !match->gameFinished() ? match : nullptr;
    }
    static const DatabaseEntities::Profile* SignedInProfile();
    static std::optional<std::string> SessionBoardId();

    // Back to the defaults (tests).
    static void Reset()
    {
        currentMatch = nullptr;
        signedInProfile = nullptr;
        sessionBoardId = nullptr;
    }
};
