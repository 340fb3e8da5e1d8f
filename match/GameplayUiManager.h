// Keeps the gameplay screen in step with the game: which of the Roll, Double, Undo and Done buttons
// show, where the cube sits and what it reads, the start, reroll, no-move, double and resignation
// popups, both players' emoji bubbles, the level-up popup and the won or lost screen. It also
// relays the popup toolkit's show and hide notices as ANIMATION_EVENT while a match exists, which
// the match flow and the other scene components continue on.
//
// The game scene controller adds it to its own object when the scene wakes, before the match
// flow, so it hears each event first; the buttons and popups are the controller's.
#pragma once

#include <any>
#include <cstdint>
#include <memory>

#include "core/EventHandlerComponent.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"

class BubbleAnimator;
class GameController;
class GameMatch;
struct MatchResult;

class GameplayUiManager : public EventHandlerComponent {
public:
    static constexpr std::int64_t EMOJI_SHOW_DURATION_MS = 1500 + 1100;
    static constexpr double LEVEL_UP_SECONDS = 2.0;

    explicit GameplayUiManager(engine::Handle<GameController> gameController);

    void handleEvent(EventSender sender, int eventId, const std::any& data) override;
    void handleRemoteEvent(EventSender sender, int eventId, const std::any& data) override;

    std::shared_ptr<GameMatch> match() const;

    engine::Handle<GameController> gameController;
    // Device milliseconds at which the user's and the opponent's bubble may hide.
    std::int64_t SentEmojiEndTime = 0;
    std::int64_t ReceivedEmojiEndTime = 0;
    std::int64_t EmojiShowDuration = EMOJI_SHOW_DURATION_MS;
    engine::Handle<BubbleAnimator> SentEmojiAnimator;
    engine::Handle<BubbleAnimator> ReceivedEmojiAnimator;
    std::int64_t userXPsAtStartup = 0;
    std::shared_ptr<MatchResult> gameResult;
    bool isPaused = false;

    // Monotonic device milliseconds.
    static std::int64_t DeviceMilliseconds();

protected:
    void Start() override;
    void OnAppPause(bool paused) override;

private:
    void Detach();
    void RefreshUndoAndDone(bool undoToo, bool doneToo);
    engine::Routine TurnChanged();
    void ShowCube();
    void ShowUserEmoji(const std::any& data);
    void ShowOpponentEmoji(const std::string& id);
    engine::Routine HideBubbleWhenDue(bool sent);
    void ShowResult(const std::shared_ptr<MatchResult>& result);
    bool IsUsersTurn() const;
};
