// A player's turn clock on its panel: while that side is in turn, the action clock counts the
// board's action time down from the current roll's server time (so both devices of a match show
// the same), then the time bank, one amount for the whole game, runs; when the bank is empty the
// side loses on time (PENALTY_FINISHED). The clock holds while a double is pending, accounts for
// time the app spent in the background and, against the computer, offline; against a human the
// opponent's clock held by a network change is placed again by server time when the network
// returns.
//
// Two of them sit on the player panels of the gameplay scene (the user's with IsUserPanel).
//
//     InfoPanel& clock = InfoPanel::Create(place, true, controller.GetHandle<GameController>());
#pragma once

#include <any>
#include <cstdint>
#include <memory>

#include "core/EventHandlerComponent.h"
#include "platform/engine/Handle.h"
#include "platform/render/Color.h"
#include "platform/render/Sprite.h"
#include "platform/ui/tween/Tween.h"

class GameController;
class GameMatch;
namespace engine {
class SceneObject;
}
namespace ui {
class Image;
class Label;
} // namespace ui

class InfoPanel : public EventHandlerComponent {
public:
    static constexpr int WARN_POINT_SECONDS = 5;
    // The bot's clock is no longer shown once its turn is this old.
    static constexpr double BOT_CLOCK_SHOWN_SECONDS = 15.0;
    static constexpr double END_DELAY_SECONDS = 0.1;
    // Offline time a bot's turn forgives before its next roll is stamped earlier.
    static constexpr double BOT_OFFLINE_GRACE_SECONDS = 5.0;

    InfoPanel();
    ~InfoPanel() override;

    // The clock's parts on a player's place (ring, seconds, glow), and the panel on it.
    static InfoPanel& Create(
        engine::SceneObject& place, bool isUserPanel, engine::Handle<::GameController> owner);

    void StartTimer();
    void StopTimer();
    void Pause();
    void Resume();
    void GoToPenaltyState();
    void EndOfPenalty();

    void handleEvent(EventSender sender, int eventId, const std::any& data) override;
    void handleRemoteEvent(EventSender sender, int eventId, const std::any& data) override;

    engine::Handle<::GameController> GameController;
    bool IsUserPanel = false;
    engine::Handle<ui::Label> TimerText;
    engine::Handle<ui::Image> Action;
    engine::Handle<ui::Image> Timer;
    engine::Handle<engine::SceneObject> TimerGlow;
    std::shared_ptr<GameMatch> match;
    render::Color TimerTextColorNormal{};
    render::Color TimerTextColorPenalty{ 1.0f, 0.45f, 0.3f, 1.0f };
    render::Sprite TimerNormal;
    render::Sprite TimerPenalty;
    render::Sprite ActionResign;
    bool TimerStarted = false;
    bool InPenaltyState = false;
    int PenaltyDuration = 0;
    int TimerDuration = 0;
    int currentVisibleTime = 0;
    ui::TweenPtr actionTimeAnimator;
    ui::TweenPtr penaltyTimeAnimator;
    int ActionTimeWarnPoint = WARN_POINT_SECONDS;
    int PenaltyTimeWarnPoint = WARN_POINT_SECONDS;
    float penaltyConsumedF = 0.0f;
    bool audioPlayed = false;
    bool paused = false;
    bool onPause = false;
    std::int64_t pauseTime = 0;

protected:
    void Wake() override;
    void Start() override;
    void OnDestroy() override;
    void OnAppPause(bool paused) override;

private:
    std::string Tag() const;
    bool IsBotPanel() const;
    bool IsGameplay() const;
    void StartOrStop();
    // Places the action clock by the roll's server time; false when the panel stopped instead.
    void PlaceActionClock(std::int64_t elapsedMs);
    void ActionEnd();
    void ShowSeconds(int seconds, bool warnWithBank);
    void Fill(double elapsed, double duration);
    void KillClocks();
    void ShowClock(bool visible);
    void OnNetworkChanged(bool reachable);
    // The panel's action: the resign picture on the user's, the chat one shown on the opponent's.
    void ShowAction();
    void ShowChatAction();
    static std::int64_t DeviceMs();

    // Bumped by every start and stop, so a deferred step of an older clock does nothing.
    std::uint64_t generation = 0;
    // The bank used before this turn, to place the turn again from its roll's time.
    float bankAtTurnStart = 0.0f;
    bool subscribed = true;
};
