// Moves made through the headless input on positions built for each rule, undo, and the
// opponent's moves checked before they are applied.
#include <gtest/gtest.h>

#include "BoardScene.h"
#include "core/InconsistencyWatch.h"
#include "match/DragHandler.h"

namespace match::test {
namespace {

// The opening with nothing to spare: the user's home counts in its numbering, the opponent's too.
constexpr std::string_view OPENING = BoardScene::OPENING;

// Cast to a signed count so that the checks can compare it with plain integers.
int Records(const BoardScene& scene)
{
    return static_cast<int>(scene.moves->moveRecords.size());
}

// With 6 and 5 the checker on 13 can reach 7 and 8, so those light up and 9 does not. Point 6
// offers nothing: the 5 leads to point 1, where the opponent's two checkers on its own 24 stand
// (25 - 24 = 1), and the 6 would bear off too early.
TEST(MoveControllerTest, ADragDroppedOnALitTargetMovesAndUsesTheDie)
{
    BoardScene scene;
    scene.Roll(6, 5);
    EXPECT_TRUE(scene.Point(13).isDraggable());
    EXPECT_FALSE(scene.Point(6).isDraggable()) << "point 1 is held and nothing bears off yet";
    EventCount moved(Events::CHECKER_MOVED);
    // `Hold` leaves the pointer down, so the lit targets can be checked during the drag. The move
    // is made only by the release below.
    scene.Hold(scene.TopOf(scene.Point(13)), scene.PointAt(7));
    EXPECT_TRUE(scene.Point(7).IsDropHighlighted());
    EXPECT_TRUE(scene.Point(8).IsDropHighlighted());
    EXPECT_FALSE(scene.Point(9).IsDropHighlighted());
    scene.Send(render::InputEventKind::PointerUp, scene.PointAt(7));
    EXPECT_EQ(moved.count, 1);
    EXPECT_EQ(scene.Position(), "u:24x2,13x4,8x3,7x1,6x5 o:24x2,13x5,8x3,6x5");
    // A used die becomes 0 in its place. The last two slots are -1 for a roll that is not a
    // double.
    EXPECT_EQ(scene.dice->diceNumbers, (std::array<int, 4>{ 0, 5, -1, -1 }));
    EXPECT_FALSE(scene.Point(7).IsDropHighlighted());
    // The pattern reads as from 13, to 7, with die 6.
    EXPECT_EQ(scene.moves->finalMoves->stringMovePattern(), "f13t7d6-");
}

// Tries a point that is not lit and a place that is no point. After each, the checker must be back
// at its old coordinates and the drag closed, not merely counted on 13 again.
TEST(MoveControllerTest, ADropOutsideTheLitTargetsPutsTheCheckerBack)
{
    BoardScene scene;
    scene.Roll(6, 5);
    const render::Vec3 home = scene.Point(13).GetLastChecker()->GetTransform().Position();
    for (const render::Vec2 drop : { scene.PointAt(10), scene.Screen({ 0, 0, 0 }) }) {
        scene.Drag(scene.TopOf(scene.Point(13)), drop);
        EXPECT_EQ(scene.Position(), OPENING);
        EXPECT_EQ(Records(scene), 0);
        const render::Vec3 back = scene.Point(13).GetLastChecker()->GetTransform().Position();
        EXPECT_NEAR(back.x, home.x, 1e-4f);
        EXPECT_NEAR(back.y, home.y, 1e-4f);
        EXPECT_FALSE(scene.moves->draggingItem.has_value());
    }
}

// Each row makes one tap on a fresh scene and expects exactly one record, so a tap never plays
// both dice. The given positions leave out borne-off checkers, while the text read back shows them
// as point 0: five on the board means ten off, and after the tap "0x11".
TEST(MoveControllerTest, ATapTakesTheFarthestMoveOrBearsOff)
{
    struct Row {
        std::string_view position;
        std::array<int, 2> roll;
        int tapped;
        std::string after;
    };
    const std::vector<Row> rows = {
        // Either die: the lower-numbered point.
        { OPENING, { 6, 5 }, 13, "u:24x2,13x4,8x3,7x1,6x5 o:24x2,13x5,8x3,6x5" },
        // Bearing off allowed: the tray.
        { "u:5x3,4x2 o:1x15", { 6, 5 }, 5, "u:5x2,4x2,0x11 o:1x15" },
        // Bearing off with a die larger than the highest point.
        { "u:3x2 o:1x15", { 6, 5 }, 3, "u:3x1,0x14 o:1x15" },
    };
    for (const Row& row : rows) {
        BoardScene scene(row.position);
        scene.Roll(row.roll[0], row.roll[1]);
        scene.Tap(scene.TopOf(scene.Point(row.tapped)));
        scene.Settle();
        EXPECT_EQ(scene.Position(), row.after) << row.position;
        EXPECT_EQ(Records(scene), 1) << row.position;
    }
}

// Both dice could bear off the checker on 3, and the 4 is the smaller one that reaches, so it is
// used up. The 5 stays for the checker on 2. The order of the dice as rolled does not decide.
TEST(MoveControllerTest, BearingOffMarksTheSmallestDieThatReaches)
{
    BoardScene scene("u:3x1,2x1 o:1x15");
    scene.Roll(5, 4);
    scene.Tap(scene.TopOf(scene.Point(3)));
    scene.Settle();
    EXPECT_EQ(scene.dice->diceNumbers, (std::array<int, 4>{ 5, 0, -1, -1 }));
    scene.Tap(scene.TopOf(scene.Point(2)));
    scene.Settle();
    EXPECT_TRUE(scene.dice->IsAllDone());
    EXPECT_EQ(scene.Position(), "u:0x15 o:1x15");
}

TEST(MoveControllerTest, ACheckerOnTheBarMustEnterFirstAndATapEntersWithTheSecondDie)
{
    BoardScene scene("u:25x1,24x1,13x5,8x3,6x5 o:24x2,13x5,8x3,6x5");
    scene.Roll(4, 3);
    // Another checker does not move while one is on the bar.
    scene.Tap(scene.TopOf(scene.Point(13)));
    // 13 to 9 is a plain 4 onto an empty point, so only the checker on the bar forbids it. Tap and
    // drag are both tried because either can start a move.
    scene.Drag(scene.TopOf(scene.Point(13)), scene.PointAt(9));
    scene.Settle();
    EXPECT_EQ(Records(scene), 0);
    // Both dice enter (21 and 22): the entry of the last-listed play, the second die's.
    scene.Tap(scene.TopOf(scene.view->GetDeadCheckerContainer(true)));
    scene.Settle();
    EXPECT_EQ(scene.Position(), "u:24x1,22x1,13x5,8x3,6x5 o:24x2,13x5,8x3,6x5");
    EXPECT_EQ(scene.dice->diceNumbers, (std::array<int, 4>{ 4, 0, -1, -1 }));
}

// The opponent's single checker on its 18 stands on the user's 7 (25 - 18), where the 6 lands from
// 13. Undo has to reverse both halves, the move and the hit, and give the die back.
TEST(MoveControllerTest, AHitSendsTheCheckerToTheBarAndUndoBringsItBack)
{
    BoardScene scene("u:24x2,13x5,8x3,6x5 o:18x1,13x5,8x3,6x6");
    scene.Roll(6, 5);
    scene.Drag(scene.TopOf(scene.Point(13)), scene.PointAt(7));
    scene.Settle();
    EXPECT_EQ(scene.Position(), "u:24x2,13x4,8x3,7x1,6x5 o:25x1,13x5,8x3,6x6");
    ASSERT_EQ(Records(scene), 1);
    EXPECT_TRUE(scene.moves->moveRecords.back()->isKillMove);
    Events::ariseHandlers<Events::UNDO_CLICKED>(nullptr);
    scene.Settle();
    EXPECT_EQ(scene.Position(), "u:24x2,13x5,8x3,6x5 o:18x1,13x5,8x3,6x6");
    EXPECT_EQ(scene.dice->diceNumbers, (std::array<int, 4>{ 6, 5, -1, -1 }));
}

// Both first steps end before the opponent's point on its 21, which is the user's 4: 7 - 3 = 4 and
// 10 - 6 = 4. The checkers on 1 cannot bear off while one is still on 13. As only one die can be
// played, the rules demand the larger, so the 3 is refused and a tap plays the 6.
TEST(MoveControllerTest, WhenOnlyOneDieCanBePlayedTheFartherMoveIsTheOnlyTarget)
{
    // The checker on 13 can go 13 to 7 or 13 to 10, but point 4 is held, so neither is followed.
    BoardScene scene("u:13x1,1x14 o:21x2,1x13");
    scene.Roll(6, 3);
    scene.Drag(scene.TopOf(scene.Point(13)), scene.PointAt(10));
    EXPECT_EQ(Records(scene), 0) << "the 3 alone is not a legal play";
    scene.Tap(scene.TopOf(scene.Point(13)));
    scene.Settle();
    EXPECT_EQ(scene.Position(), "u:7x1,1x14 o:21x2,1x13");
}

// The rules ask for both dice when some order allows it. Playing 9 to 6 with the 3 still leaves 13
// to 7 with the 6, so point 6 is lit. Point 3 is within reach of the 6 but stays dark, and a
// release there makes no move.
TEST(MoveControllerTest, AFirstStepThatCannotBeCompletedIsRefused)
{
    // 9 to 3 with the 6 would leave the 3 unplayable (10 is held, nothing may bear off).
    BoardScene scene("u:13x1,9x1,1x13 o:15x2,1x13");
    scene.Roll(6, 3);
    scene.Hold(scene.TopOf(scene.Point(9)), scene.PointAt(3));
    EXPECT_FALSE(scene.Point(3).IsDropHighlighted());
    EXPECT_TRUE(scene.Point(6).IsDropHighlighted());
    scene.Send(render::InputEventKind::PointerUp, scene.PointAt(3));
    EXPECT_EQ(Records(scene), 0);
    EXPECT_EQ(scene.Position(), "u:13x1,9x1,1x13 o:15x2,1x13");
}

// One checker runs 24 to 18 to 13, so the two undos must come off in reverse order. The third
// click finds no record and must not raise another event.
TEST(MoveControllerTest, UndoGoesBackToTheStartOfTheTurnAndNoFurther)
{
    BoardScene scene;
    scene.Roll(6, 5);
    scene.Drag(scene.TopOf(scene.Point(24)), scene.PointAt(18));
    scene.Drag(scene.TopOf(scene.Point(18)), scene.PointAt(13));
    ASSERT_EQ(Records(scene), 2);
    EXPECT_EQ(scene.Position(), "u:24x1,13x6,8x3,6x5 o:24x2,13x5,8x3,6x5");
    EventCount undone(Events::MOVE_UNDONE);
    for (int i = 0; i < 3; ++i) {
        Events::ariseHandlers<Events::UNDO_CLICKED>(nullptr);
        scene.Settle();
    }
    EXPECT_EQ(undone.count, 2);
    EXPECT_EQ(scene.Position(), OPENING);
    EXPECT_EQ(scene.dice->diceNumbers, (std::array<int, 4>{ 6, 5, -1, -1 }));
    // The list of plays made must be emptied along with the board and the dice, or an undone move
    // would still count as part of the turn.
    EXPECT_EQ(scene.moves->finalMoves->playCount(), 0);

    scene.Drag(scene.TopOf(scene.Point(13)), scene.PointAt(7));
    // A turn change closes the records made so far: the undo click after it must leave the move 13
    // to 7 standing.
    Events::ariseHandlers<Events::TURN_CHANGED>(nullptr);
    Events::ariseHandlers<Events::UNDO_CLICKED>(nullptr);
    scene.Settle();
    EXPECT_EQ(scene.Position(), "u:24x2,13x4,8x3,7x1,6x5 o:24x2,13x5,8x3,6x5") << "a past turn stays";
    EXPECT_TRUE(scene.moves->IsUndoBlocked());
}

// The opponent holds its points 1 to 6, which are the user's 24 to 19. The checker on the bar
// would enter on 19 with the 6 or 20 with the 5, and both are taken.
TEST(MoveControllerTest, ARollWithoutAPlayIsReportedBlocked)
{
    BoardScene scene("u:25x1,6x14 o:6x2,5x2,4x2,3x2,2x2,1x2,13x3");
    // The counter has to exist before the roll, since the event is raised while `Roll` runs.
    EventCount blocked(Events::MOVE_BLOCKED);
    scene.Roll(6, 5);
    EXPECT_EQ(blocked.count, 1);
}

// An interrupted drag must not leave a checker in the air or a target lit. The hold is over a
// legal target, so a release that was still taken would show up as a record.
TEST(MoveControllerTest, APauseDuringADragPutsTheCheckerBack)
{
    BoardScene scene;
    scene.Roll(6, 5);
    scene.Hold(scene.TopOf(scene.Point(13)), scene.PointAt(7));
    ASSERT_TRUE(scene.moves->draggingItem.has_value());
    scene.driver.Background(2.0);
    scene.driver.RunFrames(2);
    EXPECT_FALSE(scene.moves->draggingItem.has_value());
    EXPECT_FALSE(scene.Point(7).IsDropHighlighted());
    EXPECT_EQ(scene.Position(), OPENING);
    // The release after the pause does nothing, and the next drag works.
    scene.Send(render::InputEventKind::PointerUp, scene.PointAt(7));
    EXPECT_EQ(Records(scene), 0);
    scene.Drag(scene.TopOf(scene.Point(13)), scene.PointAt(7));
    EXPECT_EQ(Records(scene), 1);
}

TEST(MoveControllerTest, ASecondRollWhileTheDiceStillRollIsIgnored)
{
    BoardScene scene;
    EventCount rolled(Events::DICE_ROLLED);
    // These rolls go straight to the dice instead of through `BoardScene::Roll`, so the match's
    // numbers are set by hand to agree with the first one.
    scene.match->dice.numbers = { 3, 1 };
    scene.dice->Roll(3, 1, false);
    // Three frames leave the first roll still running when the second one comes.
    scene.driver.RunFrames(3);
    scene.dice->Roll(6, 5, false);
    scene.driver.RunFor(2.0);
    EXPECT_EQ(rolled.count, 1);
    EXPECT_EQ(scene.dice->diceNumbers, (std::array<int, 4>{ 3, 1, -1, -1 }));
}

// Starts each test in the opponent's turn, with 6 and 5 rolled and landed. The turn flag is set
// before the roll so that the plays found belong to the opponent.
class RemoteMoveTest : public ::testing::Test {
protected:
    RemoteMoveTest()
    {
        scene.match->isMyTurn = false;
        scene.Roll(6, 5);
    }
    // Takes each place next to its point, (src, from, dest, to), and reorders them to the record's
    // fields, which put both places first. Points are in this user's numbering, so the opponent's
    // checkers move upwards: its 13 to 7 is 12 to 18.
    static RemoteSide::RemoteMove Move(int src, int from, int dest, int to)
    {
        return { src, dest, from, to };
    }
    // A fresh job for each call, so its `ended` flag tells about that one move only.
    static ActionQueue::Job Job() { return std::make_shared<ActionQueue::QueuedJob>(); }

    BoardScene scene{ "u:24x2,13x5,8x3,6x5 o:24x2,13x5,8x3,6x5" };
};

constexpr int HOME = RemoteSide::RemoteMove::LOCATION_HOME;
constexpr int DEAD = RemoteSide::RemoteMove::LOCATION_DEAD;
constexpr int EATEN = RemoteSide::RemoteMove::LOCATION_EATEN;

// Each row breaks a rule of the position or of the roll 6 and 5; 12 to 15, for example, needs a 3.
// A refusal gives no record and leaves the board alone, yet it must end the job, since whoever
// waits for that job would otherwise wait for ever.
TEST_F(RemoteMoveTest, AForgedMoveIsLoggedAndRefusedAndItsJobEnds)
{
    struct Row {
        const char* what;
        RemoteSide::RemoteMove move;
    };
    const std::vector<Row> rows = {
        { "an empty point", Move(HOME, 20, HOME, 14) },
        { "the user's own checker", Move(HOME, 13, HOME, 19) },
        { "onto a point the user holds", Move(HOME, 19, HOME, 13) },
        { "an unknown place", Move(7, 12, HOME, 18) },
        { "a distance no die gives", Move(HOME, 12, HOME, 15) },
        { "from an empty bar", Move(DEAD, 0, HOME, 5) },
        { "bearing off before home", Move(HOME, 19, EATEN, 0) },
    };
    for (const Row& row : rows) {
        // A new watch for each row, so that a refusal logged for an earlier row cannot satisfy
        // this one.
        InconsistencyWatch watch;
        const ActionQueue::Job job = Job();
        EXPECT_EQ(scene.moves->ApplyRemoteMove(row.move, job), nullptr) << row.what;
        EXPECT_TRUE(job->ended) << row.what;
        EXPECT_TRUE(watch.Contains("RemoteMove refused")) << row.what;
        scene.Settle();
        EXPECT_EQ(scene.Position(), OPENING) << row.what;
    }
}

// Follows one die through its whole life: used by the move, refused a second time although four
// checkers still stand on 12, and free again once the undo has landed. The 13 to 7 of the opponent
// ends its job only when the checker arrives, so the board is settled before each check of a job.
TEST_F(RemoteMoveTest, ALegalMoveIsAppliedAndTheOpponentMayTakeItBack)
{
    // The opponent's 13 to 7 with the 6: this user's 12 to 18.
    const ActionQueue::Job job = Job();
    const std::shared_ptr<MoveRecord> record = scene.moves->ApplyRemoteMove(Move(HOME, 12, HOME, 18), job);
    ASSERT_NE(record, nullptr);
    EXPECT_FALSE(job->ended) << "the job ends when the checker lands";
    scene.Settle();
    EXPECT_TRUE(job->ended);
    EXPECT_EQ(scene.Position(), "u:24x2,13x5,8x3,6x5 o:24x2,13x4,8x3,7x1,6x5");
    // The 6 is used: a second 6 is refused, the 5 is not.
    EXPECT_EQ(scene.moves->ApplyRemoteMove(Move(HOME, 12, HOME, 18), Job()), nullptr);
    const ActionQueue::Job undo = Job();
    scene.moves->UndoMove(record, false, undo);
    scene.Settle();
    EXPECT_TRUE(undo->ended);
    EXPECT_EQ(scene.Position(), OPENING);
    EXPECT_NE(scene.moves->ApplyRemoteMove(Move(HOME, 12, HOME, 18), Job()), nullptr)
        << "the 6 is free again";
}

// The finished 2 and 1 are what the dice would still show while 4 and 3 are rolling. The first
// move needs a 4, so it passes only if it is checked against the match's numbers.
TEST_F(RemoteMoveTest, AMoveThatArrivesWhileTheDiceStillRollIsCheckedAgainstTheMatchRoll)
{
    Events::ariseHandlers<Events::TURN_CHANGED>(nullptr);
    scene.match->isMyTurn = true;
    scene.Roll(2, 1);
    scene.match->isMyTurn = false;
    scene.match->dice.numbers = { 4, 3 };
    scene.dice->Roll(4, 3, false);
    ASSERT_TRUE(scene.dice->IsRolling());
    // The opponent's 24 to 20 with the 4 (this user's 1 to 5), then 13 to 10 with the 3.
    EXPECT_NE(scene.moves->ApplyRemoteMove(Move(HOME, 1, HOME, 5), Job()), nullptr);
    scene.driver.RunUntil([&] { return !scene.dice->IsRolling(); }, 5.0);
    scene.Settle();
    // The 4 played during the roll must stay used once the dice have landed, so 5 to 9 is refused
    // while the 3 can still be played.
    EXPECT_EQ(scene.moves->ApplyRemoteMove(Move(HOME, 5, HOME, 9), Job()), nullptr) << "the 4 is used";
    EXPECT_NE(scene.moves->ApplyRemoteMove(Move(HOME, 12, HOME, 15), Job()), nullptr);
    scene.Settle();
    EXPECT_EQ(scene.Position(), "u:24x2,13x5,8x3,6x5 o:24x1,20x1,13x4,10x1,8x3,6x5");
}

// The opening dice land while it is not yet decided who starts, so plays are worked out before
// they belong to anyone. They must serve the user once the decision falls, survive an undo, and
// then give way to the opponent's own roll.
TEST(OpeningTest, PlaysFoundBeforeTheDecisionServeTheStarterAndNotTheNextRoll)
{
    BoardScene scene;
    scene.match->isMyTurn = false;
    scene.match->turnDecided = false;
    scene.match->dice.numbers = { 6, 5 };
    scene.dice->Roll(6, 5, true);
    scene.driver.RunUntil([&] { return !scene.dice->IsRolling(); }, 5.0);
    // The user starts after all, with the opening dice.
    scene.match->isMyTurn = true;
    scene.match->turnDecided = true;
    // The dice do not land a second time after the decision, so the test asks for the draggable
    // points itself.
    scene.moves->HighlightDraggableHomes();
    scene.Drag(scene.TopOf(scene.Point(13)), scene.PointAt(7));
    ASSERT_EQ(scene.moves->moveRecords.size(), 1u);
    Events::ariseHandlers<Events::UNDO_CLICKED>(nullptr);
    scene.Settle();
    EXPECT_EQ(scene.moves->finalMoves->playCount(), 0);
    scene.Drag(scene.TopOf(scene.Point(13)), scene.PointAt(7));
    scene.Drag(scene.TopOf(scene.Point(13)), scene.PointAt(8));
    EXPECT_EQ(scene.Position(), "u:24x2,13x3,8x4,7x1,6x5 o:24x2,13x5,8x3,6x5");
    // Then the opponent's roll: its plays are its own, from this position.
    Events::ariseHandlers<Events::TURN_CHANGED>(nullptr);
    scene.match->isMyTurn = false;
    // 3 and 1 differ from the opening 6 and 5, so plays left over from the first roll would not
    // contain the move that follows.
    scene.Roll(3, 1);
    const auto job = std::make_shared<ActionQueue::QueuedJob>();
    // The opponent's 8 to 5 with the 3: this user's 17 to 20.
    EXPECT_NE(
        scene.moves->ApplyRemoteMove(
            { RemoteSide::RemoteMove::LOCATION_HOME, RemoteSide::RemoteMove::LOCATION_HOME, 17, 20 }, job),
        nullptr);
}

// The same 12 to 18 is accepted in the opponent's turn with these dice, so the turn flag alone
// causes the refusal.
TEST_F(RemoteMoveTest, NoMoveIsTakenFromTheOpponentDuringTheUsersTurn)
{
    scene.match->isMyTurn = true;
    EXPECT_EQ(scene.moves->ApplyRemoteMove(Move(HOME, 12, HOME, 18), Job()), nullptr);
}

} // namespace
} // namespace match::test
