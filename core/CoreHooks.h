// What core code reads from the layers built on it (the account singleton, the
// current match, the match-maker's session). The account fills these in when it
// starts; until then they answer "no match, no session".
#pragma once

#include <functional>
#include <optional>

class CoreHooks {
public:
    // The current match: none when there is none, else whether it has finished.
    static inline std::function<std::optional<bool>()> currentMatchFinished;

    // Whether the match-maker holds a current session that is a friend duel.
    static inline std::function<bool()> isFriendDuelSession;

    static std::optional<bool> CurrentMatchFinished()
    {
        return currentMatchFinished ? currentMatchFinished() : std::nullopt;
    }
    static bool IsFriendDuelSession() { return isFriendDuelSession && isFriendDuelSession(); }

    // Back to the defaults (tests).
    static void Reset()
    {
        currentMatchFinished = nullptr;
        isFriendDuelSession = nullptr;
    }
};
