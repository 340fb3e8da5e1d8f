// The computer opponent of a bot match: a component on the gameplay scene's controller object that
// plays the opponent's side as a remote human would, through the remote channel's O_* events. Within
// a turn it may offer the cube, asks for its dice, chooses one of the legal plays with its level's
// scoring (MegaDecisions), sends the play move by move and hands the turn back; it also answers the
// user's doubles. Every step waits a random, human-like time on the engine's clocks; time the app
// spent in the background or offline during its turn is taken off later thinking waits.
//
// Its strength levels are nested in it; the decisions they drive are pure, so this component is the
// thin layer that acts them out on the scene.
//
//     bots::MegaPlayer::Install(levelOfBoard);   // once at start-up: the scene adds it in bot matches
#pragma once

#include <any>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "bots/PauseCredit.h"
#include "core/EventHandlerComponent.h"
#include "match/Board.h"
#include "platform/engine/Routine.h"

class CheckerContainer;
class GameController;
class GameMatch;

namespace bots {

class MegaDecisions;

class MegaPlayer : public EventHandlerComponent {
public:
    // Prefix of the bot's log lines (no blank after the colon).
    static constexpr std::string_view TAG = "MP:";
    // How long the bot waits at most for the scene to finish showing its earlier moves.
    static constexpr double QUEUE_IDLE_LIMIT = 3.0;

    class MegaLevel;
    class MegaLevelNooob;
    class MegaLevelMedium;
    class MegaLevelAggressive;

    // One checker move to be shown: the die used (0 or less for none) and the scene stacks.
    struct Move {
        int diceNumber = 0;
        CheckerContainer* from = nullptr;
        CheckerContainer* to = nullptr;
    };

    // The configured strength for a board's id (1 to 3; anything else plays Medium).
    using LevelSource = std::function<int(std::string_view boardId)>;

    // Has the gameplay scene add a MegaPlayer to its controller in every bot match, with the
    // strength read from `levelOf` (unset: Medium).
    static void Install(LevelSource levelOf);
    static void Uninstall();

    MegaPlayer();
    ~MegaPlayer() override;

    bool isBotTurn() const;
    // Hands the turn to the user once: the user's next roll is drawn and TURN_CHANGED raised.
    void ConfirmMove();
    // The 1-based position in `possiblePlays` of the play to make; ties go uniformly at random.
    int findMove(const match::Board& board, const match::Board::Plays& possiblePlays);
    // Shows one move through the remote channel and marks its die used.
    void MoveIt(const Move& move);
    // The scene stack of a bot index for `player`: its bar, its borne-off tray or the point 25 - index.
    static CheckerContainer* GetContainer(GameController& gc, int player, int index);

    void handleEvent(EventSender sender, int eventId, const std::any& data) override;
    void handleRemoteEvent(EventSender sender, int eventId, const std::any& data) override;

    // The strength's label, "Noob", "Medium" or "Aggressive"; empty before the component starts.
    std::string_view LevelLabel() const;

    std::shared_ptr<GameMatch> match;
    bool isNetworkAvailable = true;
    // Set when the opening roll gives the bot the first turn; cleared when that turn begins.
    bool startsByMega = false;
    PauseCredit pause;

protected:
    void Wake() override;
    void Start() override;
    void OnAppPause(bool paused) override;

private:
    bool IsLive() const;
    void StartTurn();
    void StartAnswer();

    engine::Routine TurnRoutine();
    engine::Routine DoubleAnswerRoutine();
    // The thinking wait: what the pause credit leaves of it, in real time.
    engine::Routine WaitFor(double seconds);
    engine::Routine WaitForNetwork();
    // Until the scene has shown every move sent so far (at most QUEUE_IDLE_LIMIT).
    engine::Routine WaitForIdleQueue();
    // Sends the makeable moves of one chosen play; false when none could be made.
    engine::Routine SendPlay(const match::Board::Play& play, bool& movedAny);

    std::unique_ptr<MegaDecisions> decisions;
};

} // namespace bots
