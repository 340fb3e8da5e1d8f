// The 28 stacks: layout, drawing order, colours, highlights, tray slots and flights that end in
// the model's position however they are interrupted.
#include <gtest/gtest.h>

#include <cmath>

#include "BoardScene.h"
#include "core/InconsistencyWatch.h"
#include "match/CheckerOrganizer.h"
#include "platform/engine/SceneObject.h"

namespace match::test {
namespace {

// Each test builds a scene from a short position text, acts on its stacks by seizing, removing or
// highlighting, and reads back places, drawing orders, colours or tray slots. An animated seizure
// changes the model at once while the checker is still flying, so tests that look at the landing
// settle the simulated clock first, and those about the flight itself look before that. The layout
// test works one level lower, handing the bare objects made here straight to an organizer, so its
// expected numbers depend on no board.
render::Transform& Stand(float scaleY = 1.0f)
{
    engine::SceneObject& object = engine::SceneObject::Create("piece");
    render::Transform& transform = render::Transform::Of(object);
    transform.SetLocalScale({ 1, scaleY, 1 });
    return transform;
}

TEST(CheckerOrganizerTest, LaysOutEdgeToEdgeOrSpreadAndNeverOffTheEnds)
{
    engine::TestDriver driver;
    struct Row {
        int count;
        float length;
        std::vector<float> ys;
    };
    // Checkers of size 1 from y 0 towards y = length.
    const std::vector<Row> rows = {
        { 2, 10.0f, { 0.5f, 1.5f } },
        { 3, 3.0f, { 0.5f, 1.5f, 2.5f } },
        // 15 on a short point: evenly from half a checker inside the tail to half inside the head.
        { 15, 8.0f, {} },
        // One checker longer than its stack sits at the start, not at NaN.
        { 1, 0.6f, { 0.5f } },
    };
    for (const Row& row : rows) {
        CheckerOrganizer organizer({ 0, 0, 0 }, { 0, row.length, 0 });
        // The size is given rather than measured because these objects are created without a
        // sprite; at 1 the expected heights read as whole checkers.
        organizer.OverrideSize(1.0f);
        std::vector<render::Transform*> pieces;
        for (int i = 0; i < row.count; ++i) {
            pieces.push_back(&Stand());
            organizer.Add(*pieces.back());
        }
        // Heights are read only after the last checker is added, since a later one can push the
        // earlier ones closer together.
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            const float y = pieces[i]->Position().y;
            // A single checker has no gap to its neighbour, so a spacing found by dividing by the
            // count minus one would divide by zero.
            ASSERT_FALSE(std::isnan(y));
            // The row without heights is the squeezed one: centres run from 0.5 to 7.5, and those
            // 7 units shared by 14 gaps put them 0.5 apart.
            const float expected = row.ys.empty() ? 0.5f + static_cast<float>(i) * 0.5f : row.ys[i];
            const float wanted = row.length < 1.0f ? std::min(expected, row.length) : expected;
            EXPECT_NEAR(y, wanted, 1e-4f) << row.count << " checkers, index " << i;
        }
    }
}

TEST(BoardViewTest, OpeningPositionFillsTheStacksTheRulesEngineReadsBack)
{
    BoardScene scene;
    EXPECT_EQ(scene.view->homeContainers.size(), 24u);
    EXPECT_EQ(scene.view->AllContainers().size(), 28u);
    EXPECT_EQ(scene.Position(), BoardScene::OPENING);
    // Points are numbered 1 to 24 and stored in that order from index 0; the numbers just outside
    // give null, so a caller has to check before using the result.
    EXPECT_EQ(scene.view->GetHomeByNumber(0), nullptr);
    EXPECT_EQ(scene.view->GetHomeByNumber(25), nullptr);
    EXPECT_EQ(scene.view->GetHomeByNumber(1), scene.view->homeContainers.front().get());
    EXPECT_EQ(scene.view->GetHomeByNumber(24), scene.view->homeContainers.back().get());
    // This asks whose checkers stand on the point, not where the point lies: in the opening the
    // user has two on 24.
    EXPECT_TRUE(scene.Point(24).IsUserHome());
    EXPECT_FALSE(scene.Point(1).IsUserHome()) << "the opponent's 24 is the user's 1";
    // The usual opening gives 24x2 + 13x5 + 8x3 + 6x5 = 48 + 65 + 24 + 30 = 167 pips a side.
    EXPECT_EQ(scene.moves->calculateRemainMoves(true), 167);
    EXPECT_EQ(scene.moves->calculateRemainMoves(false), 167);
}

TEST(BoardViewTest, APositionWithBothSidesOnOnePointIsRefused)
{
    BoardScene scene("u: o:");
    // Each side counts from its own end, so the opponent's 19 is the user's 25 - 19 = 6, where the
    // user already stands.
    EXPECT_THROW(scene.view->PlaceCheckers(ParseBoard("u:6x1 o:19x1")), std::invalid_argument);
    // The refusal leaves no half-placed position behind: all 15 checkers a side still read as
    // borne off, as when the scene was made.
    EXPECT_EQ(scene.Position(), "u:0x15 o:0x15");
}

TEST(BoardViewTest, HostPlaysWhite)
{
    for (const bool host : { true, false }) {
        BoardScene scene("u:6x1 o:6x1");
        // The role is set before the two checkers are created, so that their images are chosen by
        // it.
        scene.match->isHost = host;
        CheckerInfo& user = scene.Point(1).CreateAndAddNewChecker(true);
        CheckerInfo& opponent = scene.Point(2).CreateAndAddNewChecker(false);
        const render::Sprite& white = scene.view->whiteCheckerImage;
        // Comparing the match with the flag checks both ways at once: the user's checker must be
        // white as host and must not be white as guest.
        EXPECT_EQ(user.Sprite()->GetSprite().texture == white.texture, host) << "host " << host;
        EXPECT_EQ(opponent.Sprite()->GetSprite().texture == white.texture, !host) << "host " << host;
    }
}

// Stacks on the top edge grow downwards, so each further checker is drawn later, 15 up to 15 + 4 =
// 19 at index 4. On the bottom edge they grow upwards and the order falls instead, 15 down to 15 -
// 4 = 11.
TEST(BoardViewTest, DrawingOrderMakesLowerCheckersOverlapHigherOnes)
{
    BoardScene scene("u:20x5,5x5 o:");
    const auto order = [&](int point, int index) {
        return scene.Point(point).checkers[static_cast<std::size_t>(index)]->Sprite()->SortingOrder();
    };
    EXPECT_EQ(order(20, 0), 15);
    EXPECT_EQ(order(20, 4), 19);
    EXPECT_EQ(order(5, 0), 15);
    EXPECT_EQ(order(5, 4), 11);
    // Checkers near the top edge are drawn a little smaller.
    EXPECT_LT(scene.Point(20).checkers[0]->GetTransform().LocalScale().y,
        scene.Point(5).checkers[0]->GetTransform().LocalScale().y);
}

TEST(BoardViewTest, OnlyAUsersStackGlowsAsASourceAndSwitchingOffAlwaysClears)
{
    BoardScene scene("u:6x2 o:6x2");
    CheckerContainer& empty = scene.Point(10);
    empty.setDraggable(true);
    EXPECT_FALSE(empty.isDraggable());
    EXPECT_FALSE(empty.indicator->IsActiveSelf());
    // The opponent's 6 is the user's 25 - 6 = 19, so this stack has checkers, just not the user's.
    CheckerContainer& theirs = scene.Point(19);
    theirs.setDraggable(true);
    EXPECT_FALSE(theirs.isDraggable());
    CheckerContainer& mine = scene.Point(6);
    mine.setDraggable(true);
    EXPECT_TRUE(mine.isDraggable());
    EXPECT_TRUE(mine.indicator->IsActiveSelf());
    mine.RemoveChecker();
    mine.RemoveChecker();
    mine.setDraggable(false);
    EXPECT_FALSE(mine.isDraggable()) << "a point the user left does not stay pickable";
    // The point is empty by now: unlike the source glow, the drop highlight needs no checker, and
    // its collider is enabled only while highlighted.
    mine.HighlightDrop(true);
    EXPECT_TRUE(mine.polygonCollider2D->IsEnabled());
    mine.HighlightDrop(false);
    EXPECT_FALSE(mine.polygonCollider2D->IsEnabled());
}

TEST(BoardViewTest, AnInterruptedFlightRunsItsActionOnceAndTheCheckerEndsWhereTheModelSaysIt)
{
    BoardScene scene("u:6x3,8x1 o:");
    CheckerInfo& checker = *scene.Point(6).GetLastChecker();
    int first = 0;
    int second = 0;
    scene.Point(3).SeizeChecker(checker, true, [&] { ++first; });
    // Long enough to be under way and too short to land, so the next seizure really cuts a flight.
    scene.driver.RunFor(0.2);
    EXPECT_EQ(first, 0);
    scene.Point(4).SeizeChecker(checker, true, [&] { ++second; });
    EXPECT_EQ(first, 1) << "the cut flight's action runs when it is cut";
    // Meanwhile another checker joins the same point, which moves the first one's place.
    scene.Point(4).SeizeChecker(*scene.Point(8).GetLastChecker(), true);
    scene.Settle();
    // The count stays at 1 after everything has landed, so a cut action is not run a second time
    // by the flight that replaced it.
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(checker.parent, &scene.Point(4));
    CheckerContainer& four = scene.Point(4);
    const render::Vec3 bottom = four.checkers[0]->GetTransform().Position();
    const render::Vec3 top = four.checkers[1]->GetTransform().Position();
    EXPECT_NEAR(bottom.x, BoardSceneBuilder::PointCentre(4).x, 1e-4f);
    EXPECT_LT(bottom.y, top.y) << "stacked upwards from the bottom edge";
    EXPECT_EQ(four.checkers[0]->Sprite()->SortingOrder(), 15);
    EXPECT_EQ(four.checkers[1]->Sprite()->SortingOrder(), 14);
}

TEST(BoardViewTest, SeizingIntoTheTrayFillsASlotAtOnceAndHidesTheCheckerOnLanding)
{
    BoardScene scene("u:1x1 o:");
    CheckerContainer& tray = scene.view->GetOffCheckerContainer(true);
    CheckerInfo& checker = *scene.Point(1).GetLastChecker();
    tray.SeizeChecker(checker, true);
    // The slot follows the model, not the picture: it is filled before the checker arrives, which
    // stays visible until it lands.
    EXPECT_EQ(tray.FilledSlots(), 15) << "14 borne off before, one more at once";
    EXPECT_GT(checker.Sprite()->GetColor().a, 0.0f);
    scene.Settle();
    EXPECT_EQ(checker.Sprite()->GetColor().a, 0.0f);
    // Taking the checker out again gives its slot back, 15 to 14.
    tray.RemoveChecker(&checker);
    EXPECT_EQ(tray.FilledSlots(), 14);
}

TEST(BoardViewTest, NoTraySlotFillsAfterTheGameFinished)
{
    BoardScene scene("u:1x1 o:");
    // The watch has to exist before the seizure, because the refused slot is reported while that
    // call runs.
    InconsistencyWatch watch;
    scene.match->gameFinished = true;
    CheckerContainer& tray = scene.view->GetOffCheckerContainer(true);
    const int before = tray.FilledSlots();
    // Without a flight the outcome can be read straight after the call.
    tray.SeizeChecker(*scene.Point(1).GetLastChecker(), false);
    EXPECT_EQ(tray.FilledSlots(), before);
    EXPECT_TRUE(watch.Contains("CanNot eat checker. gc: "));
}

} // namespace
} // namespace match::test
