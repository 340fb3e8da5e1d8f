// A bot match in the real gameplay scene on the headless engine, for the bot player's tests and the
// whole-match benchmark: the scene adds the MegaPlayer itself, a second bot plays the user's side
// through the move controller, the user's finished turn is handed to the bot as the live exchange
// does in a bot match, and every move the MegaPlayer sends is checked against the legal plays of
// its roll.
#pragma once

#include <string>
#include <vector>

#include "bots/MegaDecisions.h"
#include "bots/MegaPlayer.h"
#include "core/ActionQueue.h"
#include "core/EventSubscription.h"
#include "core/Events.h"
#include "core/ExtensionMethods.h"
#include "core/RemoteSide.h"
#include "match/Board.h"
#include "match/CheckerContainer.h"
#include "match/DiceRoller.h"
#include "match/DragHandler.h"
#include "match/GameController.h"
#include "match/GameMatch.h"
#include "match/MoveController.h"
#include "match/Sagemind.h"
#include "platform/engine/Random.h"
#include "tests/match/BoardText.h"
#include "tests/match/GameplayScene.h"

namespace bots::test {

using match::Board;
using match::test::GameplayScene;

// Installs the bot player at one strength for the life of the object (before the scene is built).
class BotInstall {
public:
    explicit BotInstall(int level)
    {
        MegaPlayer::Install([level](std::string_view) { return level; });
    }
    ~BotInstall() { MegaPlayer::Uninstall(); }
    BotInstall(const BotInstall&) = delete;
    BotInstall& operator=(const BotInstall&) = delete;
};

// Checks each of the bot's turns: the moves it sent, in bot indices, are exactly the moves of one
// legal play of its roll (none when the roll has no play).
class BotMoveAudit {
public:
    std::vector<std::string> faults;
    int turnsChecked = 0;
    int movesSent = 0;

private:
    void OnLocal(int id)
    {
        const GameController* const controller = GameController::instance.Get();
        const auto match = GameMatchHooks::CurrentMatch();
        if (controller == nullptr || !match || !controller->diceRoller) {
            return;
        }
        if (id == Events::DICE_ROLLED && match->turnDecided && !match->isMyTurn) {
            position = controller->GetPosition();
            dice = controller->diceRoller->diceNumbers;
            sent.clear();
            open = true;
        } else if (id == Events::TURN_CHANGED && match->isMyTurn && open) {
            Check();
            open = false;
        }
    }

    void OnRemote(EventSender sender, int id, const std::any& data)
    {
        if (id != Events::O_CHECKER_MOVED || sender.As<MegaPlayer>() == nullptr) {
            return;
        }
        const auto& move = Events::DataOf<Events::O_CHECKER_MOVED>(data);
        using Remote = RemoteSide::RemoteMove;
        const int from = move.srcLocation == Remote::LOCATION_DEAD ? Board::BAR : Board::BAR - move.sourceNumber;
        const int to = move.destLocation == Remote::LOCATION_EATEN ? Board::BEAR_OFF : Board::BAR - move.destNumber;
        sent.push_back(std::to_string(from) + ">" + std::to_string(to));
        ++movesSent;
        if (!open) {
            faults.push_back("a move outside the bot's turn: " + sent.back());
        }
    }

    void Check()
    {
        ++turnsChecked;
        const Board::Plays plays = position.GetPossiblePlays(Board::PLAYER_OPPONENT, dice, false);
        bool legal = plays.Count() == 0 && sent.empty();
        for (const Board::Play& play : plays) {
            std::vector<std::string> moves;
            for (const Board::Move move : play) {
                if (move.fromPip != move.toPip) {
                    moves.push_back(std::to_string(move.fromPip) + ">" + std::to_string(move.toPip));
                }
            }
            legal = legal || moves == sent;
        }
        if (!legal) {
            std::string text;
            for (const std::string& move : sent) {
                text += move + " ";
            }
            faults.push_back("not a legal play of " + std::to_string(dice[0]) + "-" + std::to_string(dice[1])
                + " on " + match::test::BoardText(position) + ": " + text);
        }
    }

    Board position;
    std::array<int, 4> dice{};
    std::vector<std::string> sent;
    bool open = false;
    static inline const char tag = 0;
    EventSubscription local{ Events::localEventHandlers,
        EventHandler(this, &tag, [this](EventSender, int id, const std::any&) { OnLocal(id); }) };
    EventSubscription remote{ Events::remoteEventHandlers,
        EventHandler(this, &tag, [this](EventSender s, int id, const std::any& d) { OnRemote(s, id, d); }) };
};

// The user's side played by the bot's scoring: it rolls, makes the chosen play's moves one drag at a
// time through the move controller and presses Done. It never doubles; offers time out as taken.
class BotUser {
public:
    BotUser(GameplayScene& scene, int level, std::uint64_t seed)
        : scene(scene)
        , random(seed)
        , decisions(level, random)
    {
    }

    int refusedDrags = 0;

    void Step()
    {
        const auto& match = scene.match;
        GameController& controller = scene.Controller();
        if (!match || match->gameFinished || !match->isMyTurn || !match->turnDecided || Sagemind::autoEating) {
            return;
        }
        const ActionQueue* queue = ActionQueue::instance.Get();
        DiceRoller& dice = *controller.diceRoller;
        MoveController& moves = *controller.moveController;
        if (dice.IsRolling() || (queue != nullptr && queue->HasActiveJob()) || moves.freezer.frozen()) {
            return;
        }
        if (scene.Active(controller.rollButton)) {
            controller.RollButtonClicked();
            return;
        }
        if (dice.isDiceRolled && !dice.IsAllDone() && MoveOne(controller, dice)) {
            return;
        }
        if (scene.Active(controller.doneButton)) {
            controller.DoneButtonClicked();
        }
    }

    // Plays on until the result has come; false when it has not within maxSeconds.
    bool PlayToResult(double maxSeconds)
    {
        return scene.driver.RunUntil(
            [this] {
                Step();
                return scene.result != nullptr;
            },
            maxSeconds);
    }

private:
    // The first move of the play chosen for the dice left, chosen afresh each time: the rest of a
    // legal play is a legal play of the dice it leaves.
    bool MoveOne(GameController& controller, const DiceRoller& dice)
    {
        const Board position = controller.GetPosition();
        const Board mover(position.checkers[Board::PLAYER_OPPONENT], position.checkers[Board::PLAYER_USER]);
        const std::optional<Board::Play> play = decisions.ChoosePlay(mover, dice.diceNumbers);
        if (!play) {
            return false;
        }
        const std::vector<Board::Move> makeable = MegaDecisions::MakeableMoves(mover, *play);
        if (makeable.empty()) {
            return false;
        }
        const Board::Move move = makeable.front();
        CheckerContainer* const from = move.fromPip == Board::BAR ? &controller.GetDeadCheckerContainer(true)
                                                                  : controller.GetHomeByNumber(move.fromPip);
        CheckerContainer* const to = move.toPip == Board::BEAR_OFF ? &controller.GetOffCheckerContainer(true)
                                                                   : controller.GetHomeByNumber(move.toPip);
        CheckerInfo* const checker = from != nullptr ? from->GetLastChecker() : nullptr;
        DragHandler* const handler = checker != nullptr ? checker->GetComponent<DragHandler>() : nullptr;
        MoveController& moves = *controller.moveController;
        if (handler == nullptr || to == nullptr || !moves.dragStarted(*handler, false)) {
            ++refusedDrags;
            return false;
        }
        moves.droppingLocation = MoveController::DroppingLocation{ to };
        moves.dragFinished(false, false, false);
        return true;
    }

    GameplayScene& scene;
    engine::Random random;
    MegaDecisions decisions;
};

// The whole arrangement: the bot player at `botLevel` against a bot user at `userLevel`.
class BotMatch {
public:
    struct Options {
        int botLevel = MegaPlayer::MegaLevel::MEDIUM_LEVEL;
        int userLevel = MegaPlayer::MegaLevel::MEDIUM_LEVEL;
        bool userIsHost = true;
        std::uint64_t userSeed = 1;
        // Frames per simulated second.
        int framesPerSecond = 60;
    };

    explicit BotMatch(Options options)
        : install(options.botLevel)
        , scene(Setup(options))
        , user(scene, options.userLevel, options.userSeed)
    {
        scene.opponent.enabled = false;
        scene.driver.SetFrameDelta(1.0 / options.framesPerSecond);
    }

    MegaPlayer* Bot() const { return scene.Controller().Object().GetComponent<MegaPlayer>(); }
    std::shared_ptr<GameMatch> Match() const { return scene.match; }

    BotInstall install;
    GameplayScene scene;
    BotMoveAudit audit;
    BotUser user;

private:
    static GameplayScene::Setup Setup(const Options& options)
    {
        GameplayScene::Setup setup;
        setup.opponent = GameplayScene::Opponent::Bot;
        setup.userIsHost = options.userIsHost;
        return setup;
    }
};

} // namespace bots::test
