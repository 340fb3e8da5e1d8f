// Telling a tap from a drag on the simulated clock, which presses count, and the freezer's floor.
#include "match/DragHandler.h"

#include <gtest/gtest.h>

#include "BoardScene.h"
#include "match/Freezer.h"
#include "platform/ui/UiFactory.h"
#include "platform/ui/core/Canvas.h"

namespace match::test {
namespace {

// Sends pointer events to a board with a rolled 6-5 and counts the taps, drag attempts and
// finished drags that come out. The counters are separate because an attempt can go out without a
// finished drag, and a press can end as neither tap nor drag.
class DragHandlerTest : public ::testing::Test {
protected:
    // The user moves towards lower numbers. A 6-5 lets 13 reach 7 and lets 8 move, but leaves 6
    // stuck: the five would land on 1, which the opponent holds.
    DragHandlerTest() { scene.Roll(6, 5); }

    void Press(render::Vec2 at) { scene.Send(render::InputEventKind::PointerDown, at); }
    void Release(render::Vec2 at) { scene.Send(render::InputEventKind::PointerUp, at); }

    BoardScene scene;
    EventCount clicked{ Events::CHECKER_CLICKED };
    EventCount attempted{ Events::DRAG_ATTEMPT };
    EventCount finished{ Events::DRAG_FINISHED };
};

TEST_F(DragHandlerTest, AReleaseBefore150msIsATapAfterItADragAndAtItNeither)
{
    // Frames of 50 ms put the three releases below, at and above the 150 ms limit.
    scene.driver.SetFrameDelta(0.05);
    const render::Vec2 at = scene.TopOf(scene.Point(8));
    struct Row {
        int framesHeld;
        int clicks;
        int attempts;
        int drags;
    };
    // The release comes one frame after the frames held: 100, 150 and 250 ms after the press (the
    // hold is checked each frame, so the attempt goes out at 200 ms).
    const std::vector<Row> rows = { { 1, 1, 0, 0 }, { 2, 0, 0, 0 }, { 4, 0, 1, 1 } };
    for (const Row& row : rows) {
        // The rows share one fixture, so counts from the row before must be cleared.
        clicked.count = attempted.count = finished.count = 0;
        Press(at);
        scene.driver.RunFrames(static_cast<std::uint64_t>(row.framesHeld));
        Release(at);
        scene.Settle();
        EXPECT_EQ(clicked.count, row.clicks) << row.framesHeld;
        EXPECT_EQ(attempted.count, row.attempts) << row.framesHeld;
        EXPECT_EQ(finished.count, row.drags) << row.framesHeld;
        // A tap or drag may have played a move. Undoing until no record is left puts the checker
        // back under the screen position computed once above and frees the dice for the next row.
        while (!scene.moves->moveRecords.empty()) {
            Events::ariseHandlers<Events::UNDO_CLICKED>(nullptr);
            scene.Settle();
        }
    }
}

TEST_F(DragHandlerTest, ARefusedDragEndsWithoutAnEvent)
{
    // The waiting job is not due for 30 seconds, so the queue stays busy through hold and release.
    // That is what refuses the drag; the same move from 13 to 7 goes through in the bottom-checker
    // test.
    scene.queue->EnqueueLateAction([](const ActionQueue::Job&) {}, 30.0);
    scene.Hold(scene.TopOf(scene.Point(13)), scene.PointAt(7));
    // The attempt is announced before the refusal, so it counts although no checker moves.
    EXPECT_EQ(attempted.count, 1);
    Release(scene.PointAt(7));
    EXPECT_EQ(finished.count, 0);
    EXPECT_EQ(clicked.count, 0);
    EXPECT_EQ(scene.Position(), BoardScene::OPENING);
}

TEST_F(DragHandlerTest, PressesOffTheMovableStacksOrUnderTheInterfaceRaiseNothing)
{
    // The opponent's point, and the user's 6 from which nothing moves.
    for (const int point : { 1, 6 }) {
        scene.Tap(scene.TopOf(scene.Point(point)));
        scene.Hold(scene.TopOf(scene.Point(point)), scene.PointAt(3));
        Release(scene.PointAt(3));
    }
    EXPECT_EQ(clicked.count + attempted.count + finished.count, 0);
    // A panel over the board takes the press.
    ui::Canvas& canvas = ui::Canvas::CreateIfNotFound("Popup", 10);
    ui::UiFactory::CreatePanel(canvas.Object(), "Panel", { 0, 0, 1080, 1920 }, render::Color::Rgb(0, 0, 0));
    // Point 13 can move with this roll, so a tap there would count without the panel on top.
    scene.Tap(scene.TopOf(scene.Point(13)));
    EXPECT_EQ(clicked.count, 0);
}

TEST_F(DragHandlerTest, PressingTheBottomCheckerLiftsTheTopOne)
{
    CheckerContainer& thirteen = scene.Point(13);
    // Taken before the hold, while the top checker is still in the stack.
    CheckerInfo* const top = thirteen.GetLastChecker();
    scene.Hold(scene.Screen(thirteen.checkers.front()->GetTransform().Position()), scene.PointAt(7));
    // The pressed checker's handler runs the drag, but the checker it carries is the top one.
    // Lifting the pressed one would pull it out from under the others.
    const DragHandler& handler = *thirteen.checkers.front()->GetComponent<DragHandler>();
    EXPECT_TRUE(handler.isDragging);
    EXPECT_EQ(handler.movingChecker.Get(), top);
    EXPECT_EQ(top->Sprite()->SortingOrder(), CheckerContainer::FLYING_ORDER);
    Release(scene.PointAt(7));
    EXPECT_EQ(top->parent, &scene.Point(7));
}

TEST(FreezerTest, NeverGoesBelowZero)
{
    Freezer freezer;
    freezer.Freeze();
    EXPECT_TRUE(freezer.frozen());
    freezer.Unfreeze();
    // Were the count to fall to -1 here, the next Freeze would only bring it back to 0 and the
    // board would not be frozen.
    freezer.Unfreeze();
    EXPECT_EQ(freezer.Count(), 0);
    freezer.Freeze();
    EXPECT_TRUE(freezer.frozen()) << "one freeze after the extra unfreeze still counts";
}

TEST(MoveControllerQueriesTest, BearingOffAndPipCountsFollowTheStacks)
{
    // Each entry is a point and a checker count, with 25 as the bar. Both sides have checkers on a
    // 6, so each side counts points from its own end.
    BoardScene home("u:25x1,6x4,5x10 o:6x5,1x10");
    EXPECT_FALSE(home.moves->CanEatCheckers(true)) << "one on the bar";
    // The pip count is point times checkers, bar included: 25 * 1 + 6 * 4 + 5 * 10 = 99.
    EXPECT_EQ(home.moves->calculateRemainMoves(true), 25 + 24 + 50);
    EXPECT_TRUE(home.moves->CanEatCheckers(false));
}

} // namespace
} // namespace match::test
