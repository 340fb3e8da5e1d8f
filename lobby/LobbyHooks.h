// What the lobby calls in the layers that fill it in later: the match-maker
// behind a card's tap, the free-coin manager, the ad service and the reward
// popup. Unset hooks mean the service is not there: a tap is logged, no ad is
// offered, no free-coin widget is driven.
#pragma once

#include <functional>
#include <memory>

#include "platform/engine/Handle.h"

namespace DatabaseEntities {
class Board;
}
namespace ui {
class Popup;
}
class MainScene;

class LobbyHooks {
public:
    // The match-maker's FindGame for the board the player tapped.
    static inline std::function<void(
        const std::shared_ptr<DatabaseEntities::Board>& board, engine::Handle<ui::Popup> unlockBoardPanel)>
        findGame;
    // Duel invitations are heard while the lobby is open.
    static inline std::function<void()> startListeningForMatchRequests;

    // The free-coin manager: takes the lobby's widgets, runs each frame, collects.
    static inline std::function<void(MainScene& lobby)> setMainScene;
    static inline std::function<void()> freeCoinUpdate;
    static inline std::function<void()> collectFreeCoinClicked;

    // The ad service; unset means there is none.
    static inline std::function<bool()> isVideoAdReady;
    static inline std::function<bool()> isAdLimited;
    static inline std::function<void()> showRewardedAds;

    // The reward popup that credits the coins of a rating when collected.
    static inline std::function<void(int coins)> showRatingReward;

    static bool AdServiceExists() { return isVideoAdReady && isAdLimited; }

    // Back to "nothing there" (tests).
    static void Reset()
    {
        findGame = nullptr;
        startListeningForMatchRequests = nullptr;
        setMainScene = nullptr;
        freeCoinUpdate = nullptr;
        collectFreeCoinClicked = nullptr;
        isVideoAdReady = nullptr;
        isAdLimited = nullptr;
        showRewardedAds = nullptr;
        showRatingReward = nullptr;
    }
};
