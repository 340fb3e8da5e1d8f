// The automatic bear-off: its choice on a table of end positions, and its play through the move
// controller one move a second, with undo blocked, ending the turn.
#include "match/Sagemind.h"

#include <gtest/gtest.h>

#include "BoardScene.h"
#include "core/InconsistencyWatch.h"

namespace match::test {
namespace {

// Checks the bear-off in two stages: a table hands parsed boards and dice straight to the function
// that picks the play, with no scene, and the later tests let it play inside a board scene. Each
// scene test calls Start, rolls, then advances the driver's time and reads the move records, the
// turn-end count or the flag autoEating. That flag is static and outlives a scene, so the fixture
// clears it before a scene is built and again after the last one is gone.
TEST(SagemindTest, TheFirstPlayThatClearsTheBoardIsChosen)
{
    struct Row {
        // The text lists point and count for each side: u:6x2 puts two of the user's checkers on
        // point 6.
        std::string_view position;
        // A plain roll fills two entries and leaves the others at -1; a double fills all four.
        std::array<int, 4> dice;
        // Each move is written as from, to and die: f6t5d1-f5t0d6- goes from 6 to 5 with the 1,
        // then off the board (0) with the 6. Without a value, no clearing play may be found.
        std::optional<std::string> play;
    };
    // Two checkers on 6 need only two of the four sixes, and a 6 also takes off a checker on 5.
    // The last two rows cannot be cleared: 2 and 1 are too small for 6 and 5, and two dice cannot
    // remove three checkers.
    const std::vector<Row> rows = {
        { "u:6x1 o:1x15", { 6, 1, -1, -1 }, "f6t5d1-f5t0d6-" },
        { "u:6x2 o:1x15", { 6, 6, 6, 6 }, "f6t0d6-f6t0d6-" },
        { "u:4x1,3x1,2x1,1x1 o:1x15", { 4, 4, 4, 4 }, "f4t0d4-f3t0d4-f2t0d4-f1t0d4-" },
        { "u:5x1,1x1 o:1x15", { 6, 2, -1, -1 }, "f5t0d6-f1t0d2-" },
        { "u:6x1,5x1 o:1x15", { 2, 1, -1, -1 }, std::nullopt },
        { "u:6x3 o:1x15", { 6, 5, -1, -1 }, std::nullopt },
    };
    for (const Row& row : rows) {
        const Board board = ParseBoard(row.position);
        const Board::Plays plays = board.GetPossiblePlays(Board::PLAYER_USER, row.dice, true);
        const Board::Play* chosen = Sagemind::FindClearingPlay(board, plays);
        // Once this holds, a choice that is not null means that row.play has a value to read.
        ASSERT_EQ(chosen != nullptr, row.play.has_value()) << row.position;
        if (chosen != nullptr) {
            EXPECT_EQ(chosen->movePattern(), *row.play) << row.position;
        }
    }
}

class SagemindSceneTest : public ::testing::Test {
protected:
    void Start(std::string_view position)
    {
        // One engine at a time: the last scene goes first.
        done.reset();
        scene.reset();
        Sagemind::autoEating = false;
        scene = std::make_unique<BoardScene>(position);
        engine::SceneObject::Create("Sagemind")
            .AddComponent<Sagemind>(engine::Handle<BoardView>(scene->view));
        // Counting starts only after the new scene stands, so each position begins at zero.
        done = std::make_unique<EventCount>(Events::DONE_CLICKED);
    }
    ~SagemindSceneTest() override
    {
        done.reset();
        scene.reset();
        // Cleared after the scene is gone, so that nothing in it can set the flag again.
        Sagemind::autoEating = false;
    }
    int Records() const { return static_cast<int>(scene->moves->moveRecords.size()); }

    std::unique_ptr<BoardScene> scene;
    std::unique_ptr<EventCount> done;
};

// The first move is recorded by the time Roll returns; the others follow after about 1, 2 and 3
// seconds and the end of the turn after 4. The checks fall halfway between, at 0.5, 1.5, 3.5 and
// 4.5 seconds, so a small delay does not upset them.
TEST_F(SagemindSceneTest, ADoubleBearsTheLastFourOffOneASecondAndEndsTheTurn)
{
    Start("u:4x1,3x1,2x1,1x1 o:1x15");
    scene->Roll(4, 4);
    EXPECT_TRUE(Sagemind::autoEating);
    EXPECT_EQ(Records(), 1);
    scene->driver.RunFor(0.5);
    EXPECT_EQ(Records(), 1);
    scene->driver.RunFor(1.0);
    EXPECT_EQ(Records(), 2);
    scene->driver.RunFor(2.0);
    EXPECT_EQ(Records(), 4);
    EXPECT_EQ(done->count, 0);
    scene->driver.RunFor(1.0);
    ASSERT_EQ(done->count, 1);
    // The event carries the turn's move records; any_cast throws if the payload has another type.
    EXPECT_EQ(std::any_cast<std::vector<std::shared_ptr<MoveRecord>>>(done->last).size(), 4u);
    EXPECT_EQ(scene->Position(), "u:0x15 o:1x15");
    EXPECT_TRUE(Sagemind::autoEating) << "the Done button stays hidden";
    EXPECT_TRUE(scene->moves->IsUndoBlocked());
    Events::ariseHandlers<Events::UNDO_CLICKED>(nullptr);
    scene->Settle();
    EXPECT_EQ(scene->Position(), "u:0x15 o:1x15");
}

TEST_F(SagemindSceneTest, TheLastCheckerUsesBothDiceWhenItMust)
{
    Start("u:6x1 o:1x15");
    scene->Roll(6, 1);
    scene->driver.RunFor(2.5);
    EXPECT_EQ(done->count, 1);
    ASSERT_EQ(Records(), 2);
    // The 1 goes first, from 6 to 5, and the 6 then takes the checker off. Using the 6 at once
    // would leave the 1 unplayed.
    EXPECT_EQ(scene->moves->moveRecords[0]->dest, &scene->Point(5));
}

TEST_F(SagemindSceneTest, NothingPlaysByItselfUnlessEveryCheckerCanGo)
{
    const std::vector<std::pair<std::string_view, std::array<int, 2>>> rows = {
        { "u:4x1,3x1,2x1,1x1 o:1x15", { 4, 3 } }, // two dice for four checkers
        { "u:25x1,3x1,2x1,1x1 o:1x15", { 4, 4 } }, // one on the bar
        { "u:6x5 o:1x15", { 6, 6 } }, // only ten off
    };
    for (const auto& [position, roll] : rows) {
        Start(position);
        scene->Roll(roll[0], roll[1]);
        // Longer than the one second between moves, so that a second move would show as well as a
        // first.
        scene->driver.RunFor(1.5);
        EXPECT_FALSE(Sagemind::autoEating) << position;
        EXPECT_EQ(Records(), 0) << position;
        EXPECT_EQ(done->count, 0) << position;
    }
}

TEST_F(SagemindSceneTest, ARefusedPickUpHandsTheRollBackToThePlayer)
{
    Start("u:4x1,3x1,2x1,1x1 o:1x15");
    scene->Roll(4, 4);
    // The first move must be through before the queue is blocked, so that the refusal meets a
    // later one.
    ASSERT_EQ(Records(), 1);
    // The opponent's animation keeps the job queue busy from here on.
    scene->queue->EnqueueLateAction([](const ActionQueue::Job&) {}, 30.0);
    // Covers the times of the three remaining moves and of the turn's end, well inside the 30
    // seconds that the queue stays busy.
    scene->driver.RunFor(4.5);
    EXPECT_EQ(Records(), 1);
    EXPECT_EQ(done->count, 0);
    EXPECT_FALSE(Sagemind::autoEating);
}

TEST_F(SagemindSceneTest, AnErrorIsReportedAndClearsTheFlag)
{
    Start("u:4x1,3x1,2x1,1x1 o:1x15");
    // Two dice cannot clear four checkers, so this roll starts no automatic play of its own.
    scene->Roll(2, 1);
    InconsistencyWatch watch;
    EventCount error(Events::AUTO_DETECT_MOVE_ERROR);
    // Set by hand, so that the false read below can only come from the handling of the error.
    Sagemind::autoEating = true;
    scene->dice->diceNumbers = { 2, 1, 9, 9 };
    Events::ariseHandlers<Events::DICE_ROLLED>(nullptr, scene->dice->diceNumbers);
    scene->driver.RunFrames(3);
    EXPECT_EQ(error.count, 1);
    EXPECT_FALSE(Sagemind::autoEating);
    EXPECT_TRUE(watch.Contains("SagemindDetectError: "));
}

} // namespace
} // namespace match::test
