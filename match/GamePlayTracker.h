// Watches one game and settles it. During play it hands out gems (hits, doubles
// rolled, a blocked opponent, the cube) and keeps the crash-report keys of whose
// turn it is and where the cube stands; at the end it turns the position and
// the way the game ended into a MatchResult.
#pragma once

#include <any>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string_view>

#include "core/EventSender.h"
#include "core/EventSubscription.h"
#include "platform/engine/Handle.h"

class GameControllerView;
struct MatchResult;
namespace match {
class Board;
}
namespace ui {
class Popup;
}

class GamePlayTracker {
public:
    // How the game ended, as the match flow knows it.
    struct GameEnd {
        bool penaltyFinished = false;
        bool userResigned = false;
        bool opponentResigned = false;
        bool doubleRejected = false;
    };
    // Whether a grant's counter moves now (or once its popup has hidden), or waits
    // until the opponent accepts the user's redouble.
    enum class GemCounter { Animate, Reserve };

    static constexpr int KILL_MOVE_GEMS = 1;
    static constexpr int NO_MOVE_GEMS = 3;
    static constexpr int IDENTICAL_DICE_GEMS = 2;
    static constexpr double KILL_MOVE_GEMS_DELAY = 1.0;
    static constexpr double NO_MOVE_GEMS_DELAY = 0.5;
    static constexpr double IDENTICAL_DICE_GEMS_DELAY = 0.5;
    static constexpr double COUNTER_DELAY = 2.0;
    static constexpr double COUNTER_SECONDS = 0.5;
    static constexpr double BALANCE_POPUP_DELAY = 0.5;

    // The commission in whole percent, written by the start-up from the settings.
    static constexpr std::string_view COMMISSION_KEY = "s-rake";
    static constexpr int DEFAULT_COMMISSION = 10;
    // The one board that pays the whole pot.
    static constexpr std::string_view FREE_BOARD_ID = "b-01";

    // Gems for the user's offer, by the value offered; for the user's acceptance
    // or redouble, by the cube's next value after it doubled. 0 off the tables.
    static int OfferGems(int value);
    static int AcceptGems(int value);
    // 1 single game, 2 gammon, 3 backgammon, for the winner's side of the position.
    static int WinCountOf(const match::Board& position, int winner);

    // Subscribes to both channels and clears the crash-report keys it keeps.
    explicit GamePlayTracker(engine::Handle<GameControllerView> gameController);
    GamePlayTracker(const GamePlayTracker&) = delete;
    GamePlayTracker& operator=(const GamePlayTracker&) = delete;

    // The result of the game ended this way, or none without a current match or
    // controller. Changes nothing, so it also serves as a preview.
    std::shared_ptr<MatchResult> generateMatchResult(GameEnd end) const;

    void IncreaseGem(int count, engine::Handle<ui::Popup> popup, GemCounter counter);
    void Animate(int count);
    // Leaves the bus and drops the controller (the scene ends).
    void Detach();

    void handleEvent(EventSender sender, int eventId, const std::any& data);
    void handleRemoteEvent(EventSender sender, int eventId, const std::any& data);

    engine::Handle<GameControllerView> gameController;
    std::int32_t gemsAffected = 0;
    std::deque<int> reservedJumps;
    bool inTheDoubleState = false;

private:
    void Unsubscribe();
    // The action on this tracker, skipped when it is gone by the time it runs.
    std::function<void()> WhileAlive(std::function<void(GamePlayTracker&)> action);
    // The action later, or once the popup has hidden, through the shared launcher.
    void Later(double seconds, std::function<void(GamePlayTracker&)> action);
    void AfterHide(engine::Handle<ui::Popup> popup, std::function<void(GamePlayTracker&)> action);
    void GrantCubeGems(
        int gems, std::string_view reason, int value, engine::Handle<ui::Popup> popup, GemCounter counter);

    std::shared_ptr<const char> lifeToken = std::make_shared<const char>('\0');
    EventSubscription localSubscription;
    EventSubscription remoteSubscription;
};
