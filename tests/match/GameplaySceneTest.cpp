// The gameplay scene as the game builds it: the match around the board for each kind of record,
// the order in which its components hear the bus, and whole games played by a scripted opponent
// through the remote channel, on the simulated clock, to each way a game ends.
#include "GameplayScene.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "BoardText.h"
#include "BusRecorder.h"
#include "match/BubbleAnimator.h"
#include "match/CubePanelArt.h"
#include "match/DoubleState.h"
#include "match/GameActionsCollector.h"
#include "match/GamePlayTracker.h"
#include "match/LocalGameMap.h"
#include "match/GameplayUiManager.h"
#include "match/MatchResultView.h"
#include "match/MultiPlayerController.h"
#include "platform/ui/core/Canvas.h"
#include "platform/ui/core/Label.h"

namespace match::test {
namespace {

using Opponent = GameplayScene::Opponent;

// Adds index times checkers from point 1 up to the bar, so a checker on the bar counts 25 and one
// borne off counts nothing. The opening position gives 24x2 + 13x5 + 8x3 + 6x5 = 48 + 65 + 24 + 30
// = 167.
int PipCount(const Board& board, int player)
{
    int pips = 0;
    for (int index = 1; index <= Board::BAR; ++index) {
        pips += index * board.checkers[static_cast<std::size_t>(player)][static_cast<std::size_t>(index)];
    }
    return pips;
}

// One kind of match record to build the scene for. The name becomes the suffix of the test's name,
// so it must be unique and hold only letters, digits or underscores.
struct RecordCase {
    const char* name;
    Opponent opponent;
    bool userIsHost;
};

class SceneBuildTest : public ::testing::TestWithParam<RecordCase> { };

TEST_P(SceneBuildTest, TheMatchIsBuiltAroundTheBoardWithTheOpeningPosition)
{
    GameplayScene::Setup setup;
    setup.opponent = GetParam().opponent;
    setup.userIsHost = GetParam().userIsHost;
    GameplayScene scene(std::move(setup));
    GameController& controller = scene.Controller();

    ASSERT_EQ(controller.match, scene.match);
    const Board position = controller.GetPosition();
    EXPECT_EQ(BoardText(position), "u:24x2,13x5,8x3,6x5 o:24x2,13x5,8x3,6x5");
    EXPECT_EQ(PipCount(position, Board::PLAYER_USER), 167);
    EXPECT_EQ(PipCount(position, Board::PLAYER_OPPONENT), 167);
    // The host plays white, whichever side the user is.
    EXPECT_EQ(controller.isUserWhiteChecker(), GetParam().userIsHost);
    // Gives the sprite of the last checker on a point, in the user's numbering. It dereferences
    // that checker, so ask only for occupied points: in the opening 6 holds five of the user's,
    // and 1 holds two of the opponent's, whose 24 is the user's 25 - 24 = 1.
    const auto sprite = [&](int point) {
        return controller.GetHomeByNumber(point)
            ->GetLastChecker()
            ->GetComponent<render::SpriteRenderer>()
            ->GetSprite();
    };
    const render::Sprite& white = controller.board->whiteCheckerImage;
    EXPECT_EQ(sprite(6).texture == white.texture, GetParam().userIsHost) << "the user's checker on 6";
    EXPECT_EQ(sprite(1).texture == white.texture, !GetParam().userIsHost) << "the opponent's checker on 1";
    // Points run from 1 to 24 in the order of homeContainers; the numbers just outside give null
    // instead of a container.
    EXPECT_EQ(controller.GetHomeByNumber(0), nullptr);
    EXPECT_EQ(controller.GetHomeByNumber(25), nullptr);
    EXPECT_EQ(controller.GetHomeByNumber(1), controller.board->homeContainers.front().get());
    EXPECT_EQ(controller.GetHomeByNumber(24), controller.board->homeContainers.back().get());
    // The two sides count from opposite ends, so a point maps to 25 minus its number: 3 becomes
    // 22.
    EXPECT_EQ(GameController::MapLocalHomeNumberToOpponentHomeNumber(3), 22);
    EXPECT_NE(controller.GetComponent<GameplayUiManager>(), nullptr);
    EXPECT_NE(controller.GetComponent<MultiPlayerController>(), nullptr);
    EXPECT_NE(controller.gamePlayTracker, nullptr);
    EXPECT_EQ(controller.doubleState->MaxDouble, scene.board->MaximumDouble());
    for (const auto* button : { &controller.rollButton, &controller.undoButton, &controller.doneButton,
             &controller.doubleButton }) {
        EXPECT_FALSE(scene.Active(*button));
    }
    // The cube starts in the middle, reading the board's highest value.
    EXPECT_TRUE(scene.Active(controller.DoubleMiddle));
    EXPECT_FALSE(scene.Active(controller.DoubleTop));
    EXPECT_EQ(controller.DoubleMiddleText->Text(), std::to_string(scene.board->MaximumDouble()));
    // Player-chosen names show as typed.
    const ui::Label* name = controller.UserInfoPanel->FindChild("Name")->GetComponent<ui::Label>();
    EXPECT_EQ(name->Text(), "<b>Ahmet</b>");
    EXPECT_EQ(name->Mode(), ui::TextMode::Plain);
}

INSTANTIATE_TEST_SUITE_P(Records, SceneBuildTest,
    ::testing::Values(RecordCase{ "BotHost", Opponent::Bot, true },
        RecordCase{ "BotGuest", Opponent::Bot, false }, RecordCase{ "HumanHost", Opponent::Human, true },
        RecordCase{ "HumanGuest", Opponent::Human, false }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GameplaySceneTest, ComponentsHearTheBusInTheOrderTheyWereAdded)
{
    GameplayScene scene;
    GameController& controller = scene.Controller();
    const auto list = Events::localEventHandlers.Snapshot();
    const auto position = [&](const void* target) {
        const auto found = std::find_if(list->begin(), list->end(),
            [&](const EventHandler& handler) { return handler.Target() == target; });
        return found == list->end() ? -1 : static_cast<int>(found - list->begin());
    };
    // The cast matters because targets are compared as bare addresses. In a class with several
    // bases the EventHandlerComponent part may not lie at the start of the object, and the uncast
    // pointer would then match no handler.
    const int ui
        = position(static_cast<EventHandlerComponent*>(controller.GetComponent<GameplayUiManager>()));
    const int flow
        = position(static_cast<EventHandlerComponent*>(controller.GetComponent<MultiPlayerController>()));
    const int tracker = position(controller.gamePlayTracker.get());
    const int moves = position(controller.moveController.get());
    const int dice = position(controller.diceRoller.get());
    // Only the first place needs checking against 0. Each later one must be greater than the one
    // before it, so the -1 of a component that is not subscribed fails the chain by itself.
    ASSERT_GE(ui, 0);
    EXPECT_LT(ui, flow);
    EXPECT_LT(flow, tracker);
    EXPECT_LT(tracker, moves);
    EXPECT_LT(moves, dice);
    // The exchange's record hears after the exchange, beside the controller.
    const int collector = position(static_cast<EventHandlerComponent*>(
        engine::SceneObject::Find("GameActionsCollector")->GetComponent<GameActionsCollector>()));
    const int progress = position(static_cast<EventHandlerComponent*>(
        engine::SceneObject::Find("LocalGameMap")->GetComponent<LocalGameMap>()));
    ASSERT_GE(collector, 0);
    EXPECT_LT(collector, progress);
}

TEST(GameplaySceneTest, WithoutACurrentMatchOnlyTheTraysAreMade)
{
    GameplayScene::Setup setup;
    GameplayScene scene(std::move(setup));
    // The currentMatch hook reads this member at each call, so clearing it and loading the scene
    // again makes the second build see no match. The first build, in the constructor, still had
    // one.
    scene.match = nullptr;
    scene.driver.Scenes().Load(std::string(Constants::GAMEPLAY_SCENE));
    scene.driver.RunFrames(2);
    // Fetched after the load, because the controller of the first build belongs to the scene that
    // was replaced.
    GameController& controller = scene.Controller();
    EXPECT_EQ(controller.GetComponent<MultiPlayerController>(), nullptr);
    EXPECT_EQ(controller.gamePlayTracker, nullptr);
    EXPECT_TRUE(controller.GetOffCheckerContainer(true).IsEmpty());
}

// The findGameDialog handle is empty here, which counts as a dialog already hidden. The two counts
// place the start between 1.4 and 1.7 seconds after the recorder begins.
TEST(GameplaySceneTest, TheGameStartsOnceWhenTheFindGameDialogHadHiddenBeforeTheScene)
{
    GameplayScene scene;
    BusRecorder bus;
    scene.driver.RunFor(1.4);
    EXPECT_EQ(bus.Count(Events::START_THE_GAME), 0);
    scene.driver.RunFor(0.3);
    EXPECT_EQ(bus.Count(Events::START_THE_GAME), 1);
    // A late raise (the developer scene's) does not roll the opening again.
    Events::ariseHandlers<Events::START_THE_GAME>(nullptr);
    scene.driver.RunFor(3.0);
    EXPECT_EQ(bus.Count(Events::DICE_ROLL_STARTED), 1);
}

TEST(GameplaySceneTest, TheGameStartsAfterTheFindGameDialogHides)
{
    // The dialog is still up when the scene starts: the start waits for its hiding.
    GameplayScene scene;
    BusRecorder bus;
    // The canvas is kept across scenes because the scene is loaded again below, and the dialog has
    // to outlive that load to be waited for.
    ui::Popup& dialog = CubePanelArt::Dialog(
        ui::Canvas::CreateIfNotFound("FindGameCanvas", 50, ui::Persistence::KeepAcrossScenes).Object(),
        "FindGame", { 100, 100, 800, 800 });
    dialog.ShowImmediately();
    // The constructor has already loaded the scene once with an empty handle, so the handle is set
    // first and the second load is the one that meets an open dialog.
    scene.findGameDialog = dialog.GetHandle<ui::Popup>();
    scene.driver.Scenes().Load(std::string(Constants::GAMEPLAY_SCENE));
    // Three seconds are well past the 1.7 by which the game starts when no dialog is open, so a
    // count of 0 means the start is held back.
    scene.driver.RunFor(3.0);
    EXPECT_EQ(bus.Count(Events::START_THE_GAME), 0);
    dialog.Hide();
    scene.driver.RunFor(1.7);
    EXPECT_EQ(bus.Count(Events::START_THE_GAME), 1);
}

TEST(GameplaySceneTest, TiedOpeningRollsAreShownAgainAndTheTurnIsDecidedBeforeItIsAnnounced)
{
    GameplayScene::Setup setup;
    setup.opening = { 2, 5 };
    setup.ties = { 3, 6 };
    setup.userIsHost = false;
    GameplayScene scene(std::move(setup));
    BusRecorder bus;
    bool decidedBeforeEvent = false;
    // The flag is read inside the handler, while the event goes out; read after the loop,
    // turnDecided would be true whichever came first. The subscription is declared after the scene
    // and the flag it uses, so it is destroyed before them.
    EventSubscription watch{ Events::localEventHandlers,
        EventHandler(&decidedBeforeEvent, &decidedBeforeEvent, [&](EventSender, int id, const std::any&) {
            if (id == Events::TURN_DECIDED) {
                decidedBeforeEvent = scene.match->turnDecided;
            }
        }) };
    scene.driver.RunUntil([&] { return bus.Count(Events::TURN_DECIDED) == 1; }, 30.0);
    EXPECT_EQ(bus.Count(Events::SHOULD_REROLL), 2);
    EXPECT_TRUE(decidedBeforeEvent);
    // The guest's 5 beats the host's 2: the user starts.
    EXPECT_TRUE(scene.match->isMyTurn);
    EXPECT_TRUE(GameplayScene::OnShow(scene.Controller().YouStartPopup));
    // The start popup hides by itself.
    scene.driver.RunFor(GamePlayScene::NOTICE_SECONDS + 0.5);
    EXPECT_FALSE(GameplayScene::OnShow(scene.Controller().YouStartPopup));
}

// The host's 6 beats the guest's 1, so the user starts, with one checker on the bar. It could
// enter on 25 - 6 = 19 or 25 - 1 = 24, which are the opponent's 6 and 1, and two checkers hold
// each. The loop makes no user step, so the Done comes from the game itself.
TEST(GameplaySceneTest, AStarterWithoutALegalMovePassesAtOnceWithoutTheNoMovePopup)
{
    GameplayScene::Setup setup;
    setup.opening = { 6, 1 };
    GameplayScene scene(std::move(setup));
    // On the bar against a closed entry for both dice.
    scene.Place("u:25x1,6x14 o:1x2,6x2,12x11");
    BusRecorder bus;
    scene.driver.RunUntil([&] { return bus.Count(Events::DONE_CLICKED) > 0; }, 10.0);
    EXPECT_EQ(bus.Count(Events::DONE_CLICKED), 1);
    EXPECT_FALSE(GameplayScene::OnShow(scene.Controller().MoveUnavailablePopup));
}

// The mirror of the position above: the opponent's checker on the bar needs the user's points 6
// and 1, held by two checkers each. The user starts on the opening roll, so the scripted 6 and 1
// go to the opponent's first turn, and the script hands the turn back after the popup.
TEST(GameplaySceneTest, TheOpponentsBlockedRollShowsTheNoMovePopupOnce)
{
    GameplayScene::Setup setup;
    setup.opening = { 6, 1 };
    GameplayScene scene(std::move(setup));
    scene.Place("u:1x2,6x2,12x11 o:25x1,6x14");
    scene.opponent.rolls = { { 6, 1 } };
    BusRecorder bus;
    scene.Play(25.0);
    EXPECT_EQ(bus.Count(Events::OPPONENT_MOVES_BLOCKED), 1);
    EXPECT_GE(bus.Count(Events::TURN_CHANGED), 2) << "the turn went to the opponent and came back";
}

struct EndingCase {
    const char* name;
    Opponent opponent;
    // Host's and guest's opening dice (the user hosts).
    std::array<int, 2> opening;
    const char* position;
    // What happens once the game runs, before the players just play on.
    enum class Act { Play, UserResigns, UserDropsCube, OpponentDropsCube, UserTimesOut, TwoResignations } act;
    // When winCount is 0 this value is only a placeholder, since FromTheBoard replaces it with the
    // side that has borne off all its checkers.
    bool userWins;
    // 0: a whole game, its ending read from the final position.
    int winCount;
};

// A game played out by both sides: its ending as the final position shows it (the winner has
// borne off all; a loser with none off is gammoned, backgammoned with one left on the bar or in the
// winner's home).
EndingCase FromTheBoard(const EndingCase& played, const Board& position)
{
    EndingCase ending = played;
    const auto at = [&](int player, int index) {
        return position.checkers[static_cast<std::size_t>(player)][static_cast<std::size_t>(index)];
    };
    ending.userWins = at(Board::PLAYER_USER, Board::BEAR_OFF) == Board::NUM_CHECKERS;
    const int loser = ending.userWins ? Board::PLAYER_OPPONENT : Board::PLAYER_USER;
    // Positions are in the loser's own numbering, where its points 19 to 24 are the winner's 6 to
    // 1. The loop runs on to the bar, so a checker waiting there counts as well.
    int inWinnersHome = 0;
    for (int index = 19; index <= Board::BAR; ++index) {
        inWinnersHome += at(loser, index);
    }
    // The borne-off test comes first: a loser with one checker off and another on the bar still
    // loses a single game, not a backgammon.
    ending.winCount = at(loser, Board::BEAR_OFF) > 0 ? 1 : (inWinnersHome > 0 ? 3 : 2);
    return ending;
}

class EndingTest : public ::testing::TestWithParam<EndingCase> { };

// Each case sets up a position, lets its act start the ending, and then plays on until a result
// arrives. The scripted opponent stays enabled for both kinds of record.
TEST_P(EndingTest, EveryEndingReachesItsResultScreenOnce)
{
    EndingCase ending = GetParam();
    GameplayScene::Setup setup;
    setup.opponent = ending.opponent;
    setup.opening = ending.opening;
    GameplayScene scene(std::move(setup));
    // The scene puts setup.opening into the record of a human match only, so for the bot the dice
    // are set on the match here, before the game has started to roll them.
    if (ending.opponent == Opponent::Bot) {
        scene.match->dice.numbers = ending.opening;
    }
    if (ending.position[0] != '\0') {
        scene.Place(ending.position);
    }
    GameController& controller = scene.Controller();
    switch (ending.act) {
    case EndingCase::Act::Play:
        break;
    case EndingCase::Act::UserResigns:
        scene.driver.RunUntil([&] { return scene.match->turnDecided; }, 10.0);
        controller.Resign(false);
        break;
    case EndingCase::Act::UserDropsCube:
        scene.opponent.offerDoubleOnTurn = 1;
        scene.opponent.rolls = { { 2, 1 } };
        scene.Play(6.0);
        scene.driver.RunUntil([&] { return GameplayScene::OnShow(controller.RespondDoublePanel); }, 30.0);
        controller.RejectDoubleOffer();
        controller.Resign(true);
        break;
    case EndingCase::Act::OpponentDropsCube:
        scene.opponent.answerToDouble = -1;
        scene.opponent.rolls = { { 2, 1 } };
        // The user has to play on until the double button shows. The script then answers the click
        // with -1, a drop, one second later.
        scene.driver.RunUntil(
            [&] {
                scene.UserStep();
                return scene.Active(controller.doubleButton);
            },
            60.0);
        controller.DoubleButtonClicked();
        break;
    case EndingCase::Act::UserTimesOut:
        scene.driver.RunUntil([&] { return scene.match->turnDecided; }, 10.0);
        Events::ariseHandlers<Events::PENALTY_FINISHED>(nullptr);
        break;
    // Three endings are raised with no frame between them: the opponent drops the cube, the
    // opponent resigns, the user resigns. The first one must stand, so the user wins a single game
    // and only one result is counted.
    case EndingCase::Act::TwoResignations:
        scene.driver.RunUntil([&] { return scene.match->turnDecided; }, 10.0);
        Events::ariseRemoteHandlers<Events::O_DOUBLE_OFFER_RESPONSE>(nullptr, -1);
        Events::ariseRemoteHandlers<Events::O_RESIGNED>(nullptr);
        Events::ariseHandlers<Events::RESIGN_CLICKED>(nullptr, false);
        break;
    }
    // An assertion that stops the test, because the checks below dereference the result. The three
    // seconds after it leave time for a second result to turn up and be counted.
    ASSERT_TRUE(scene.PlayToResult()) << "no result";
    scene.driver.RunFor(3.0);
    if (ending.winCount == 0) {
        ending = FromTheBoard(ending, controller.GetPosition());
        // FromTheBoard names the opponent as winner whenever the user has not borne off
        // everything, so this check catches a game that stopped before either side had finished.
        EXPECT_EQ(
            controller.GetPosition()
                .checkers[ending.userWins ? Board::PLAYER_USER : Board::PLAYER_OPPONENT][Board::BEAR_OFF],
            Board::NUM_CHECKERS)
            << "a whole game ends when one side has borne off all";
    }
    EXPECT_EQ(scene.results, 1);
    EXPECT_EQ(scene.result->userWon, ending.userWins);
    EXPECT_EQ(scene.result->winCount, ending.winCount);
    EXPECT_EQ(scene.result->match, scene.match) << "the result carries its match";
    const engine::Handle<ui::Popup>& shown
        = ending.userWins ? controller.youWonPanel : controller.youLostPanel;
    const engine::Handle<ui::Popup>& other
        = ending.userWins ? controller.youLostPanel : controller.youWonPanel;
    EXPECT_TRUE(GameplayScene::OnShow(shown));
    EXPECT_FALSE(GameplayScene::OnShow(other));
    const ui::Label* kind = shown->Object().FindChild("WinKind")->GetComponent<ui::Label>();
    EXPECT_EQ(kind->Term(), MatchResultView::WinKindTerm(ending.winCount));
    for (const auto* button : { &controller.rollButton, &controller.doneButton, &controller.doubleButton }) {
        EXPECT_FALSE(scene.Active(*button));
    }
}

// In the short positions the checkers not listed count as borne off. With 6 and 1 the user starts
// and bears off its last checker from point 1. The opponent's 14 checkers on 1 mean one is off, so
// the win counts 1; 15 on 12 mean none is off, so 2; 14 on 12 and one on 20 leave a checker in the
// user's home, so 3. An opening of 1 and 6 lets the opponent start instead.
INSTANTIATE_TEST_SUITE_P(Endings, EndingTest,
    ::testing::Values(EndingCase{ "WholeGameAgainstAHuman", Opponent::Human, { 5, 3 }, "",
                          EndingCase::Act::Play, false, 0 },
        EndingCase{ "WholeGameAgainstTheBot", Opponent::Bot, { 4, 2 }, "", EndingCase::Act::Play, true, 0 },
        EndingCase{
            "UserBearsOffSingle", Opponent::Human, { 6, 1 }, "u:1x1 o:1x14", EndingCase::Act::Play, true, 1 },
        EndingCase{ "UserBearsOffGammon", Opponent::Human, { 6, 1 }, "u:1x1 o:12x15", EndingCase::Act::Play,
            true, 2 },
        EndingCase{ "UserBearsOffBackgammon", Opponent::Human, { 6, 1 }, "u:1x1 o:12x14,20x1",
            EndingCase::Act::Play, true, 3 },
        EndingCase{ "OpponentBearsOffGammon", Opponent::Human, { 1, 6 }, "u:12x15 o:1x1",
            EndingCase::Act::Play, false, 2 },
        EndingCase{ "UserResigns", Opponent::Human, { 5, 3 }, "", EndingCase::Act::UserResigns, false, 1 },
        EndingCase{
            "UserDropsTheCube", Opponent::Human, { 1, 6 }, "", EndingCase::Act::UserDropsCube, false, 1 },
        EndingCase{ "OpponentDropsTheCube", Opponent::Bot, { 5, 3 }, "", EndingCase::Act::OpponentDropsCube,
            true, 1 },
        EndingCase{ "UserTimesOutAgainstTheBot", Opponent::Bot, { 5, 3 }, "", EndingCase::Act::UserTimesOut,
            false, 1 },
        EndingCase{ "EndingsThatCoincideApplyOnce", Opponent::Human, { 5, 3 }, "",
            EndingCase::Act::TwoResignations, true, 1 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GameplaySceneTest, AWinThatRaisesTheLevelShowsTheLevelUpFirstThenTheWonScreen)
{
    GameplayScene::Setup setup;
    setup.opening = { 6, 1 };
    // One point short of the total for level 2, so whatever the win pays raises the level. The
    // check on userXPs below makes sure it pays something.
    setup.userXP = LevelUpManager::LevelToXP(2) - 1;
    GameplayScene scene(std::move(setup));
    scene.Place("u:1x1 o:12x15");
    GameController& controller = scene.Controller();
    ASSERT_TRUE(scene.PlayToResult());
    ASSERT_GT(scene.result->userXPs, 0);
    EXPECT_TRUE(GameplayScene::OnShow(controller.levelUpPopup));
    EXPECT_FALSE(GameplayScene::OnShow(controller.youWonPanel));
    scene.driver.RunFor(1.5);
    EXPECT_FALSE(GameplayScene::OnShow(controller.youWonPanel)) << "not before the level-up has hidden";
    scene.driver.RunUntil([&] { return GameplayScene::OnShow(controller.youWonPanel); }, 5.0);
    EXPECT_FALSE(GameplayScene::OnShow(controller.levelUpPopup));
    EXPECT_TRUE(GameplayScene::OnShow(controller.youWonPanel));
}

TEST(GameplaySceneTest, ATimeOutOnTheOpponentsClockIsSettledByTheBalanceWithoutTheRecord)
{
    for (const bool balanceRose : { false, true }) {
        GameplayScene::Setup setup;
        setup.opening = { 1, 6 };
        GameplayScene scene(std::move(setup));
        scene.driver.RunUntil([&] { return scene.match->turnDecided; }, 10.0);
        ASSERT_FALSE(scene.match->isMyTurn);
        // With no record of who ran out of time, the balance decides: unchanged at 10,000 the user
        // has lost, and a single coin more counts as won.
        if (balanceRose) {
            scene.profile->CoinBalance += 1;
        }
        Events::ariseHandlers<Events::PENALTY_FINISHED>(nullptr);
        ASSERT_TRUE(scene.PlayToResult(10.0));
        EXPECT_EQ(scene.result->userWon, balanceRose);
    }
}

TEST(GameplaySceneTest, TheOpponentsEmojiShowsItsBubbleUntilShortlyAfterTheLastOne)
{
    GameplayScene scene;
    GameController& controller = scene.Controller();
    Events::ariseRemoteHandlers<Events::O_EMOJI_RECEIVED>(nullptr, std::string("e-02"));
    scene.driver.RunFor(1.0);
    Events::ariseRemoteHandlers<Events::O_EMOJI_RECEIVED>(nullptr, std::string("e-03"));
    auto* animator = controller.EmojiReceivedPanel->GetComponent<BubbleAnimator>();
    // This check falls 3.4 seconds after the first emoji but only 2.4 after the second, so the
    // bubble's time must run from the latest one. Three seconds later it has to be gone.
    scene.driver.RunFor(2.4);
    EXPECT_TRUE(animator->GetBool(BubbleAnimator::SHOWING)) << "moved on by the second emoji";
    scene.driver.RunFor(3.0);
    EXPECT_FALSE(animator->GetBool(BubbleAnimator::SHOWING));
    // An id that is no picture of ours shows nothing.
    Events::ariseRemoteHandlers<Events::O_EMOJI_RECEIVED>(nullptr, std::string("../secret"));
    scene.driver.RunFor(0.1);
    EXPECT_FALSE(animator->GetBool(BubbleAnimator::SHOWING));
}

} // namespace
} // namespace match::test
