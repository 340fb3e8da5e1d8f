// The dice slots kept die by die, the marks and their undo, the opening dice, the skins and the
// rings that show which dice can still be played.
#include <gtest/gtest.h>

#include "BoardScene.h"
#include "match/DiceMapToNumber.h"

namespace match::test {
namespace {

using Slots = std::array<int, 4>;

// A double fills all four slots and any other roll only two, with -1 in the rest. A played slot
// becomes 0, so 0 and -1 both count as done, but only a played one can be given back.
TEST(DiceRollerTest, ARollFillsTheSlotsDieByDieAndMarksFromTheLastSlot)
{
    BoardScene scene("u:13x15 o:1x15");
    scene.Roll(4, 4);
    EXPECT_EQ(scene.dice->diceNumbers, (Slots{ 4, 4, 4, 4 }));
    for (const int expected : { 3, 2, 1, 0 }) {
        EXPECT_FALSE(scene.dice->IsAllDone());
        // Equal dice are used up from the end, so the marks come back as slots 3, 2, 1 and 0.
        EXPECT_EQ(scene.dice->MarkNumberAsDone(4).index, expected);
    }
    EXPECT_TRUE(scene.dice->IsAllDone());
    EXPECT_FALSE(scene.dice->isDiceRolled);
    // With no 4 left to mark the index is -1 and nothing changes.
    EXPECT_EQ(scene.dice->MarkNumberAsDone(4).index, -1);

    scene.Roll(6, 2);
    EXPECT_EQ(scene.dice->diceNumbers, (Slots{ 6, 2, -1, -1 }));
    // The mark remembers slot and number; it is kept because undoing needs both to put the 6 back
    // where it was.
    const DiceRoller::Mark six = scene.dice->MarkNumberAsDone(6);
    scene.dice->MarkNumberAsDone(2);
    EXPECT_TRUE(scene.dice->IsAllDone()) << "slots 2 and 3 were never in use";
    scene.dice->unmark(six);
    // Only the 6 returns, the 2 stays played, and one open die is enough to make the dice count as
    // rolled again.
    EXPECT_EQ(scene.dice->diceNumbers, (Slots{ 6, 0, -1, -1 }));
    EXPECT_TRUE(scene.dice->isDiceRolled);
    scene.dice->unmark(DiceRoller::Mark{});
    EXPECT_EQ(scene.dice->diceNumbers, (Slots{ 6, 0, -1, -1 })) << "an unmarked die gives nothing back";
}

TEST(DiceRollerTest, BearingOffTakesTheSmallestDieThatReaches)
{
    struct Row {
        Slots slots;
        int point;
        std::optional<int> marked;
    };
    const std::vector<Row> rows = {
        { { 5, 3, -1, -1 }, 2, 3 },
        { { 0, 1, -1, -1 }, 2, std::nullopt },
        { { 6, 4, -1, -1 }, 20, 6 }, // the opponent's side counts from the other end
        { { 2, 2, 2, 0 }, 2, 2 },
    };
    BoardScene scene("u:6x15 o:1x15");
    for (const Row& row : rows) {
        // The slots are written directly, so each row starts from its own dice whatever the row
        // before marked.
        scene.dice->diceNumbers = row.slots;
        // From point 2 both 5 and 3 reach, and the smaller 3 is taken. With 0 and 1 the first is
        // already played and the second too short, so there is no mark. Point 20 is 25 - 20 = 5
        // away for the opponent, so the 4 falls short and the 6 is used.
        const std::optional<DiceRoller::Mark> mark = scene.dice->MarkAsEaten(row.point);
        ASSERT_EQ(mark.has_value(), row.marked.has_value()) << row.point;
        if (mark) {
            EXPECT_EQ(mark->number, *row.marked);
        }
    }
}

TEST(DiceRollerTest, TheOpeningShowsEachSidesOwnDieAndItsNumbersBecomeTheFirstTurnsDice)
{
    for (const bool host : { true, false }) {
        BoardScene scene;
        scene.match->isHost = host;
        scene.match->turnDecided = false;
        scene.match->dice.numbers = { 5, 2 };
        EventCount started(Events::DICE_ROLL_STARTED);
        // The last argument makes this the opening roll, where each side throws one die.
        scene.dice->Roll(5, 2, true);
        scene.driver.RunUntil([&] { return !scene.dice->IsRolling(); }, 5.0);
        EXPECT_EQ(started.count, 1);
        // The first number belongs to the host: the user shows 5 as host and 2 as guest, while the
        // slots below keep 5, 2 either way.
        EXPECT_EQ(scene.dice->userDiceInfo.secondaryNumber, host ? 5 : 2);
        EXPECT_EQ(scene.dice->opponentDiceInfo.secondaryNumber, host ? 2 : 5);
        // The opening throw itself gives no moves to play; its numbers only wait in the slots for
        // the first turn.
        EXPECT_EQ(scene.dice->userDiceInfo.remainMoves, 0);
        EXPECT_FALSE(scene.dice->userDiceInfo.dices->primaryDice->IsActiveSelf()) << "one die a side";
        EXPECT_EQ(scene.dice->diceNumbers, (Slots{ 5, 2, -1, -1 }));
        EXPECT_EQ(scene.dice->subjectDice, nullptr);
    }
}

TEST(DiceRollerTest, RingsShowTheDiceThatCanStillBePlayed)
{
    BoardScene scene("u:3x1,2x1 o:1x15");
    scene.Roll(5, 4);
    // A slot may have no ring bound to it, which counts as not shown, the same as a hidden ring.
    const auto ring = [&](int slot) {
        const engine::SceneObject* shown
            = scene.dice->ringsBoundToNumbers[static_cast<std::size_t>(slot)].Get();
        return shown != nullptr && shown->IsActiveSelf();
    };
    EXPECT_TRUE(ring(0));
    EXPECT_TRUE(ring(1));
    // From point 3 both dice reach, and bearing off spends the smaller one, the 4. The 5 can still
    // take the checker on 2, so its ring stays.
    scene.Tap(scene.TopOf(scene.Point(3)));
    scene.Settle();
    EXPECT_TRUE(ring(0));
    EXPECT_FALSE(ring(1)) << "the 4 bore the checker off";
    // Undo gives the die back along with the checker, so the second ring must return.
    Events::ariseHandlers<Events::UNDO_CLICKED>(nullptr);
    scene.Settle();
    EXPECT_TRUE(ring(1));
    // The opponent's dice have no rings.
    scene.match->isMyTurn = false;
    // The turn is handed over before rolling, so this roll belongs to the opponent.
    scene.Roll(3, 1);
    EXPECT_FALSE(ring(0));
}

TEST(DiceRollerTest, SkinsComeFromTheMatchAndAStrangeIdFallsBackToTheDefault)
{
    BoardScene scene;
    const auto skinOf = [&](const DiceRoller::DiceInfo& info) { return info.dices->Skin()->Name(); };
    scene.match->opponentDice = "d-03";
    scene.dice->LoadDynamicTextures();
    EXPECT_EQ(skinOf(scene.dice->userDiceInfo), "Images/dice_textures/d-01/texture");
    EXPECT_EQ(skinOf(scene.dice->opponentDiceInfo), "Images/dice_textures/d-03/texture");
    // Only a known skin id may become part of the texture path; a path, an unlisted id or an empty
    // one gives the default skin.
    for (const char* forged : { "../../../etc/passwd", "d-01/../d-02", "d-99", "" }) {
        scene.match->opponentDice = forged;
        scene.dice->LoadDynamicTextures();
        EXPECT_EQ(skinOf(scene.dice->opponentDiceInfo), "Images/dice_textures/d-01/texture") << forged;
    }
    // With the hooks cleared there is no match to ask, and the opponent then gets d-02, not the
    // d-01 used for a strange id, so the two sides still look different.
    GameMatchHooks::Reset();
    scene.dice->LoadDynamicTextures();
    EXPECT_EQ(skinOf(scene.dice->userDiceInfo), "Images/dice_textures/d-01/texture");
    EXPECT_EQ(skinOf(scene.dice->opponentDiceInfo), "Images/dice_textures/d-02/texture");
}

TEST(DiceRollerTest, TheEndRotationTableAnswersPerSideDieAndNumber)
{
    using Die = DiceMapToNumber::Die;
    // True selects the opponent's rotations; the secondary die is the left one and the primary the
    // right.
    EXPECT_EQ(DiceMapToNumber::GetRotation(true, Die::Secondary, 1), DiceMapToNumber::OPPONENT_L_ONE);
    EXPECT_EQ(DiceMapToNumber::GetRotation(true, Die::Primary, 6), DiceMapToNumber::OPPONENT_R_SIX);
    EXPECT_EQ(DiceMapToNumber::GetRotation(false, Die::Secondary, 3), DiceMapToNumber::USER_L_THREE);
    EXPECT_EQ(DiceMapToNumber::GetRotation(false, Die::Primary, 4), DiceMapToNumber::USER_R_FOUR);
    // Numbers outside 1 to 6 give a zero rotation instead of reading past the table.
    EXPECT_EQ(DiceMapToNumber::GetRotation(false, Die::Primary, 0), render::Vec3{});
    EXPECT_EQ(DiceMapToNumber::GetRotation(true, Die::Primary, 7), render::Vec3{});
}

} // namespace
} // namespace match::test
