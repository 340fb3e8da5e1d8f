// Bot against bot on the rules engine: every choice is one of the legal plays and can be shown
// move by move, a roll without a play passes, every game ends with all of the winner's checkers
// off, and a seed replays the same game.
#include "bots/SelfPlay.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "bots/MegaDecisions.h"
#include "bots/MegaLevel.h"

namespace bots {
namespace {

using match::Board;

// The levels are held as int because the pairings below are pairs of int and go straight into
// PlayGame.
constexpr int NOOB = MegaPlayer::MegaLevel::NOOB_LEVEL;
constexpr int MEDIUM = MegaPlayer::MegaLevel::MEDIUM_LEVEL;
constexpr int AGGRESSIVE = MegaPlayer::MegaLevel::AGGRESSIVE_LEVEL;

// Plays count as the same when their move patterns are equal; the objects themselves are not
// compared.
bool IsListed(const Board::Plays& plays, const Board::Play& play)
{
    for (const Board::Play& legal : plays) {
        if (legal.movePattern() == play.movePattern()) {
            return true;
        }
    }
    return false;
}

TEST(SelfPlayTest, EveryChoiceIsLegalAndEveryGameEnds)
{
    const std::pair<int, int> pairings[]
        = { { NOOB, MEDIUM }, { MEDIUM, AGGRESSIVE }, { AGGRESSIVE, NOOB }, { AGGRESSIVE, AGGRESSIVE } };
    std::uint64_t seed = 1;
    int passes = 0;
    for (const auto& [first, second] : pairings) {
        // The seed runs on across pairings, 1 to 8 for the first and 9 to 16 for the second, so
        // none of the 32 games shares a seed.
        for (int game = 0; game < 8; ++game, ++seed) {
            const SelfPlay::Result result
                = SelfPlay::PlayGame({ first, second }, seed, [&](const SelfPlay::Decision& decision) {
                      // Legal plays are asked for PLAYER_OPPONENT whichever bot decides, so the
                      // position handed to the callback has the deciding side in that role.
                      const Board::Plays legal
                          = decision.position.GetPossiblePlays(Board::PLAYER_OPPONENT, decision.dice, false);
                      // No choice is accepted only when the rules offer no play. The return is
                      // needed because the checks below dereference the choice.
                      if (!decision.chosen) {
                          EXPECT_EQ(legal.Count(), 0) << "seed " << seed;
                          ++passes;
                          return;
                      }
                      EXPECT_TRUE(IsListed(legal, *decision.chosen))
                          << "seed " << seed << ": " << decision.chosen->ToString();
                      // If fewer moves can be made one after another than the play contains, it
                      // could not be shown in full.
                      EXPECT_EQ(static_cast<int>(
                                    MegaDecisions::MakeableMoves(decision.position, *decision.chosen).size()),
                          decision.chosen->CountMoves())
                          << "seed " << seed << ": " << decision.chosen->ToString();
                  });
            // Must stop the test here: a winner of -1 would be read as PLAYER_OPPONENT on the next
            // line.
            ASSERT_NE(result.winner, -1)
                << "seed " << seed << " did not end in " << SelfPlay::MAX_TURNS << " turns";
            const int winner = result.winner == 0 ? Board::PLAYER_USER : Board::PLAYER_OPPONENT;
            EXPECT_EQ(result.board.checkers[winner][Board::BEAR_OFF], Board::NUM_CHECKERS);
            EXPECT_LT(result.board.checkers[Board::GetOpposingPlayer(winner)][Board::BEAR_OFF],
                Board::NUM_CHECKERS);
        }
    }
    // Without at least one pass, the branch for an empty choice would have gone untested.
    EXPECT_GT(passes, 0) << "some rolls had no play";
}

TEST(SelfPlayTest, ASeedReplaysTheSameGame)
{
    const SelfPlay::Result first = SelfPlay::PlayGame({ MEDIUM, AGGRESSIVE }, 42);
    const SelfPlay::Result again = SelfPlay::PlayGame({ MEDIUM, AGGRESSIVE }, 42);
    EXPECT_EQ(first.playsHash, again.playsHash);
    EXPECT_EQ(first.turns, again.turns);
    EXPECT_EQ(first.board, again.board);
    // Another seed must change the plays, or the equal hashes above would prove nothing.
    EXPECT_NE(SelfPlay::PlayGame({ MEDIUM, AGGRESSIVE }, 43).playsHash, first.playsHash);
}

} // namespace
} // namespace bots
