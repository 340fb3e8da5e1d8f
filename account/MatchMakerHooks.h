// What the account reads from the match-maker, which is built on top of it:
// the current match and session, and the release of that session once a
// result is stored. The match-maker fills these in when it starts; until then
// there is no session and no match.
#pragma once

#include <functional>
#include <memory>

class GameMatch;

class MatchMakerHooks {
public:
    // The match of the current session.
    static inline std::function<std::shared_ptr<GameMatch>()> currentMatch;
    // Whether a current session exists and is a friend duel.
    static inline std::function<bool()> isFriendRequestSession;
    // Ends the current session (the match's result has been stored).
    static inline std::function<void()> releaseCurrentSession;

    static std::shared_ptr<GameMatch> CurrentMatch() { return currentMatch ? currentMatch() : nullptr; }
    static bool IsFriendRequestSession() { return isFriendRequestSession && isFriendRequestSession(); }
    static void ReleaseCurrentSession()
    {
        if (releaseCurrentSession) {
            releaseCurrentSession();
        }
    }

    // Back to "no session" (tests).
    static void Reset()
    {
        currentMatch = nullptr;
        isFriendRequestSession = nullptr;
        releaseCurrentSession = nullptr;
    }
};
