// The whole gameplay scene on the headless engine for tests and benchmarks: the scene built as the
// game builds it for a current match (bot or human record, either colour), the shared routine
// launcher, the popup notices relayed as the account relays them, and two scripted players. The
// opponent plays through the remote channel only, as the live exchange or the bot would, and
// hands the turn over as they do; the user presses the scene's buttons and taps checkers.
#pragma once

#include <array>
#include <deque>
#include <memory>
#include <random>
#include <string>

#include "BoardText.h"
#include "core/ActionQueue.h"
#include "core/Constants.h"
#include "core/CoreHooks.h"
#include "core/DatabaseEntities/Board.h"
#include "core/DatabaseEntities/Profile.h"
#include "core/EventSubscription.h"
#include "core/Events.h"
#include "core/ExtensionMethods.h"
#include "core/LevelUpManager.h"
#include "core/RoutineStartHandler.h"
#include "core/TimestampResolver.h"
#include "match/CheckerContainer.h"
#include "match/DiceGenerator.h"
#include "match/DiceRoller.h"
#include "match/DragHandler.h"
#include "match/GameController.h"
#include "match/GameMatch.h"
#include "match/GameMatchHooks.h"
#include "match/GamePlayScene.h"
#include "match/MatchResult.h"
#include "match/MoveController.h"
#include "match/Sagemind.h"
#include "platform/engine/SceneLoader.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TestDriver.h"
#include "platform/render/Renderer.h"
#include "platform/render/headless/HeadlessRenderer.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/loc/Localization.h"
#include "platform/ui/popup/Popup.h"
#include "tests/match/MatchTestScene.h"
#include "tests/match/UserStep.h"

namespace match::test {

// Plays the opponent's side through the remote channel and hands the turn over as the live
// exchange (after the backend's next roll) or the bot (at the end of its turn) does.
class ScriptedOpponent {
public:
    // Rolls to hand out after the opening, oldest first; then seeded random ones.
    std::deque<std::array<int, 2>> rolls;
    // Before rolling on this many of its turns (counted from 1), the opponent offers the cube.
    int offerDoubleOnTurn = 0;
    // Its answer to the user's double: -1 drop, 1 take, 2 redouble; 0 never answers.
    int answerToDouble = 1;
    int turns = 0;
    // Off when another player (the bot) plays the opponent's side.
    bool enabled = true;

    explicit ScriptedOpponent(std::uint32_t seed = 7)
        : random(seed)
    {
    }

    std::array<int, 2> NextRoll()
    {
        if (!rolls.empty()) {
            const auto roll = rolls.front();
            rolls.pop_front();
            return roll;
        }
        std::uniform_int_distribution<int> die(1, 6);
        return { die(random), die(random) };
    }

private:
    static GameController* Controller() { return GameController::instance.Get(); }
    static std::shared_ptr<GameMatch> Match() { return GameMatchHooks::CurrentMatch(); }
    static bool Over() { return !Match() || Match()->gameFinished; }

    void HandTurn(bool toUser)
    {
        if (Over()) {
            return;
        }
        const auto match = Match();
        match->dice.numbers = NextRoll();
        match->dice.turn = (toUser == match->isHost) ? "h" : "g";
        match->isMyTurn = toUser;
        match->rollTimestamp = TimestampResolver::GetServerCurrentTimestamp();
        Events::ariseHandlers<Events::TURN_CHANGED>(this);
    }

    void StartTurn()
    {
        ++turns;
        if (turns == offerDoubleOnTurn) {
            ExtensionMethods::DoAfter(0.5, [this] {
                if (!Over()) {
                    Events::ariseRemoteHandlers<Events::O_DOUBLE_OFFERED>(
                        this, TimestampResolver::GetServerCurrentTimestamp());
                }
            });
            return;
        }
        RollNow();
    }

    void RollNow()
    {
        ExtensionMethods::DoAfter(0.5, [this] {
            if (!Over() && !Match()->isMyTurn) {
                Events::ariseRemoteHandlers<Events::O_DICE_ROLLED>(this);
            }
        });
    }

    // Plays the first legal play of the dice shown, move by move, then hands the turn back.
    void Play()
    {
        GameController* const controller = Controller();
        if (controller == nullptr || Over()) {
            return;
        }
        const Board position = controller->GetPosition();
        const Board::Plays plays
            = position.GetPossiblePlays(Board::PLAYER_OPPONENT, controller->diceRoller->diceNumbers, true);
        double at = 0.3;
        if (plays.Count() > 0) {
            for (const Board::Move move : plays.Get(0)) {
                if (move.fromPip == move.toPip) {
                    continue;
                }
                RemoteSide::RemoteMove sent;
                sent.srcLocation = move.fromPip == Board::BAR ? RemoteSide::RemoteMove::LOCATION_DEAD
                                                              : RemoteSide::RemoteMove::LOCATION_HOME;
                sent.sourceNumber = Board::BAR - move.fromPip;
                sent.destLocation = move.toPip == Board::BEAR_OFF ? RemoteSide::RemoteMove::LOCATION_EATEN
                                                                  : RemoteSide::RemoteMove::LOCATION_HOME;
                sent.destNumber = Board::BAR - move.toPip;
                ExtensionMethods::DoAfter(at, [this, sent] {
                    if (!Over()) {
                        Events::ariseRemoteHandlers<Events::O_CHECKER_MOVED>(this, sent);
                    }
                });
                at += 0.3;
            }
        }
        ExtensionMethods::DoAfter(at, [this] {
            ExtensionMethods::DoWhen(
                [] {
                    const ActionQueue* queue = ActionQueue::instance.Get();
                    return queue == nullptr || !queue->HasActiveJob();
                },
                [this] { HandTurn(true); });
        });
    }

    void OnLocal(EventSender sender, int id, const std::any& data)
    {
        GameController* const controller = Controller();
        const auto match = Match();
        if (!enabled || controller == nullptr || !match) {
            return;
        }
        switch (id) {
        case Events::DONE_CLICKED:
            if (match->isMyTurn && !match->gameFinished) {
                ExtensionMethods::DoAfter(0.6, [this] {
                    HandTurn(false);
                    if (!Over()) {
                        StartTurn();
                    }
                });
            }
            break;
        case Events::DICE_ROLLED:
            if (match->turnDecided && !match->isMyTurn && !match->gameFinished
                && controller->moveController->AnyMoveAvailable(false, match->dice.numbers)) {
                Play();
            }
            break;
        case Events::ANIMATION_EVENT: {
            const ui::Popup* popup = sender.As<ui::Popup>();
            if (Events::DataOf<Events::ANIMATION_EVENT>(data) != 2 || popup == nullptr || match->isMyTurn) {
                break;
            }
            if (popup == controller->OpponentStartPopup.Get()) {
                ++turns;
                Play();
            } else if (popup == controller->MoveUnavailablePopup.Get()) {
                ExtensionMethods::DoAfter(0.3, [this] { HandTurn(true); });
            }
            break;
        }
        case Events::DOUBLE_CLICKED:
            if (answerToDouble != 0) {
                ExtensionMethods::DoAfter(1.0, [this] {
                    if (!Over()) {
                        Events::ariseRemoteHandlers<Events::O_DOUBLE_OFFER_RESPONSE>(this, answerToDouble);
                    }
                });
            }
            break;
        case Events::DOUBLE_OFFER_ACCEPTED:
            // The user took the opponent's double: the opponent's turn goes on with its roll.
            if (!match->isMyTurn) {
                RollNow();
            }
            break;
        default:
            break;
        }
    }

    static inline const char tag = 0;
    std::mt19937 random;
    EventSubscription local{ Events::localEventHandlers,
        EventHandler(this, &tag, [this](EventSender s, int id, const std::any& d) { OnLocal(s, id, d); }) };
};

class GameplayScene {
public:
    enum class Opponent { Bot, Human };
    struct Setup {
        Opponent opponent = Opponent::Human;
        bool userIsHost = true;
        // The opening roll: host's die, guest's die, and the ties shown before it.
        std::array<int, 2> opening{ 5, 3 };
        // The tied numbers shown before it, oldest first.
        std::vector<int> ties;
        std::unique_ptr<render::Renderer> renderer = std::make_unique<render::HeadlessRenderer>();
        GameController::TestMode testMode = GameController::TestMode::NONE;
        std::int64_t userXP = 0;
    };

    GameplayScene()
        : GameplayScene(Setup())
    {
    }
    explicit GameplayScene(Setup setup)
        : renderer(std::move(setup.renderer))
        , headless(dynamic_cast<render::HeadlessRenderer*>(renderer.get()))
        , ui(ui::UiSystem::Install(*renderer))
    {
        ui::Localization::Shared().SetCurrentLanguage("English");
        driver.Scenes().Register(std::string(Constants::MAIN_SCENE), Constants::MAIN_SCENE_INDEX, nullptr);
        driver.Scenes().Register(std::string(Constants::GAMEPLAY_SCENE), Constants::GAMEPLAY_SCENE_INDEX,
            [testMode = setup.testMode](engine::Scene&) { GamePlayScene::Build(testMode); });
        auto& game = engine::SceneObject::Create("Game");
        game.MarkPersistent();
        game.AddComponent<RoutineStartHandler>();
        ui.GetPopups().SetPopupCallback([](ui::Popup& popup, ui::PopupAction action) {
            Events::ariseHandlers<Events::BASE_POPUP_ANIMATION_EVENT>(&popup, static_cast<int>(action));
        });
        TimestampResolver::ResetTo(MatchTestScene::SERVER_START);

        board = std::make_shared<DatabaseEntities::Board>(MatchTestScene::MakeBoard("b-03", 500, 4));
        profile->Name = "<b>Ahmet</b>";
        profile->CoinBalance = 10'000;
        profile->XP = setup.userXP;
        profile->CountryCode = "DE";
        opponentProfile->Name = "Deniz";
        opponentProfile->CoinBalance = 10'000;
        opponentProfile->CountryCode = "TR";
        LevelUpManager::instance().currentXPs = setup.userXP;
        if (setup.opponent == Opponent::Bot) {
            GameMatch::makeDiceGenerator = [](GameMatch& owner) {
                return std::make_unique<DiceGenerator>(owner, DiceGenerator::Setup{ "b-03", 10, 99 });
            };
            match = std::make_shared<GameMatch>(GameMatch::OpponentKind::Bot, opponentProfile);
            GameMatch::makeDiceGenerator = nullptr;
            match->isHost = setup.userIsHost;
            userId = "Player1";
        } else {
            nlohmann::json ties = nlohmann::json::object();
            for (std::size_t i = 0; i < setup.ties.size(); ++i) {
                ties["r" + std::to_string(i + 10)] = setup.ties[i];
            }
            nlohmann::json roll = { { "1", setup.opening[0] }, { "2", setup.opening[1] },
                { "t", setup.opening[0] > setup.opening[1] ? "h" : "g" },
                { "ts", MatchTestScene::SERVER_START } };
            if (!setup.ties.empty()) {
                roll["rr"] = ties;
            }
            const nlohmann::json record = { { "roll", roll },
                { "dice", { { MatchTestScene::HOST_ID, "d-01" }, { MatchTestScene::GUEST_ID, "d-02" } } } };
            userId = setup.userIsHost ? MatchTestScene::HOST_ID : MatchTestScene::GUEST_ID;
            GameMatchHooks::userId = [this] { return userId; };
            match = std::make_shared<GameMatch>(
                std::string(MatchTestScene::HOST_ID) + "_" + MatchTestScene::GUEST_ID,
                Snapshot(std::string(MatchTestScene::HOST_ID) + "_" + MatchTestScene::GUEST_ID, record));
            match->SetOpponentProfile(opponentProfile);
        }
        GameMatchHooks::userId = [this] { return userId; };
        GameMatchHooks::profile = [this] { return profile; };
        GameMatchHooks::selectedBoard = [this] { return board; };
        GameMatchHooks::currentMatch = [this] { return match; };
        GameMatchHooks::findGameDialog = [this] { return findGameDialog; };
        driver.Scenes().Load(std::string(Constants::GAMEPLAY_SCENE));
        driver.RunFrames(1);
    }

    ~GameplayScene()
    {
        GameMatchHooks::Reset();
        CoreHooks::Reset();
        LevelUpManager::resultUserXP = nullptr;
        LevelUpManager::instance().currentXPs = 0;
        TimestampResolver::ServerTime = 0;
        Sagemind::autoEating = false;
        ui.GetPopups().SetPopupCallback(nullptr);
    }

    GameController& Controller() const { return *GameController::instance; }
    bool Active(const engine::Handle<engine::SceneObject>& object) const
    {
        return object && object->IsActiveInHierarchy();
    }
    static bool OnShow(const engine::Handle<ui::Popup>& popup) { return popup && popup->IsOnShow(); }

    // Lays out a position before the game starts (the user's checkers in its numbering).
    void Place(std::string_view position)
    {
        Controller().board->ClearCheckers();
        Controller().board->PlaceCheckers(ParseBoard(position));
    }

    // One step of the user: roll when Roll shows, else make one move of the roll, else press Done.
    void UserStep() { match::test::UserStep(Controller(), match); }

    // Plays on until the result has come, the user stepping every quarter second.
    bool PlayToResult(double maxSeconds = 900.0)
    {
        return driver.RunUntil(
            [this] {
                UserStep();
                return result != nullptr;
            },
            maxSeconds);
    }

    // Plays into the user's second turn: rolled, one checker moved and landed, Undo lit.
    bool PlayToSecondTurnsFirstMove(double maxSeconds = 120.0)
    {
        GameController& controller = Controller();
        return driver.RunUntil(
            [&] {
                const ActionQueue* queue = ActionQueue::instance.Get();
                const bool moved = controller.moveController->moveRecords.size() == 1;
                if (opponent.turns >= 1 && match->isMyTurn && moved && queue != nullptr
                    && !queue->HasActiveJob() && Active(controller.undoButton)) {
                    return true;
                }
                if (opponent.turns == 0 || !match->isMyTurn
                    || controller.moveController->moveRecords.empty()) {
                    UserStep();
                }
                return false;
            },
            maxSeconds);
    }

    // Frames for this many simulated seconds, the user stepping.
    void Play(double seconds)
    {
        driver.RunUntil(
            [this] {
                UserStep();
                return false;
            },
            seconds);
    }

    engine::TestDriver driver;
    std::unique_ptr<render::Renderer> renderer;
    render::HeadlessRenderer* headless;
    ui::UiSystem& ui;
    std::string userId;
    std::shared_ptr<DatabaseEntities::Profile> profile = std::make_shared<DatabaseEntities::Profile>();
    std::shared_ptr<DatabaseEntities::Profile> opponentProfile
        = std::make_shared<DatabaseEntities::Profile>();
    std::shared_ptr<DatabaseEntities::Board> board;
    std::shared_ptr<GameMatch> match;
    engine::Handle<ui::Popup> findGameDialog;
    std::shared_ptr<MatchResult> result;
    int results = 0;
    ScriptedOpponent opponent;

private:
    static inline const char tag = 0;
    EventSubscription resultWatch{ Events::localEventHandlers,
        EventHandler(this, &tag, [this](EventSender, int id, const std::any& data) {
            if (id == Events::GAME_RESULT) {
                result = Events::DataOf<Events::GAME_RESULT>(data);
                ++results;
            }
        }) };
};

} // namespace match::test
