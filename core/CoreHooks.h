// What core code reads from the layers built on it (the account singleton, the
// current match, the match-maker's session, the gameplay scene's controller).
// The account fills these in when it starts; until then they answer "no match,
// no session, no controller".
#pragma once

#include <functional>
#include <optional>

#include "platform/engine/Handle.h"

namespace ui {
class Popup;
}

class CoreHooks {
public:
    // Where the current match stands on turns.
    struct MatchTurn {
        bool turnDecided = false;
        bool isMyTurn = false;
    };
    // The gameplay scene controller's popups that have sounds of their own.
    struct GameScenePopups {
        engine::Handle<ui::Popup> gemBonusPopup;
        engine::Handle<ui::Popup> levelUpPopup;
    };

    // The current match: none when there is none, else whether it has finished.
    static inline std::function<std::optional<bool>()> currentMatchFinished;

    // Whether the match-maker holds a current session that is a friend duel.
    static inline std::function<bool()> isFriendDuelSession;

    // The current match's turn state; none when there is no match.
    static inline std::function<std::optional<MatchTurn>()> currentMatchTurn;

    // The popups of the gameplay scene's controller; none while no controller exists.
    static inline std::function<std::optional<GameScenePopups>()> gameScenePopups;

    // Sets the gameplay scene controller's scale of the board and its pieces
    // (kept by the controller for every gameplay scene of the run).
    static inline std::function<void(float scale)> setCheckersScale;

    static std::optional<bool> CurrentMatchFinished()
    {
        return currentMatchFinished ? currentMatchFinished() : std::nullopt;
    }
    static bool IsFriendDuelSession() { return isFriendDuelSession && isFriendDuelSession(); }
    static std::optional<MatchTurn> CurrentMatchTurn()
    {
        return currentMatchTurn ? currentMatchTurn() : std::nullopt;
    }
    static std::optional<GameScenePopups> GetGameScenePopups()
    {
        return gameScenePopups ? gameScenePopups() : std::nullopt;
    }

    // Back to the defaults (tests).
    static void Reset()
    {
        currentMatchFinished = nullptr;
        isFriendDuelSession = nullptr;
        currentMatchTurn = nullptr;
        gameScenePopups = nullptr;
        setCheckersScale = nullptr;
    }
};
