// What the bot decides, as pure functions of the position, the dice and one random source: which
// play to make, whether to offer the cube, how to answer a double, and how long each step waits.
// The bot player acts these out through the opponent events; with a seeded generator every choice
// replays exactly.
//
//     MegaDecisions decisions(MegaPlayer::MegaLevel::MEDIUM_LEVEL, random);
//     if (const auto play = decisions.ChoosePlay(board, diceSlots)) { ... send its moves ... }
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "bots/MegaLevel.h"
#include "match/Board.h"
#include "platform/engine/Random.h"

namespace bots {

class MegaDecisions {
public:
    // A lead counts for the cube when it is above a whole number drawn from [min, max).
    static constexpr int CUBE_LEAD_MIN = 15;
    static constexpr int CUBE_LEAD_MAX = 24;
    // Trailing by this much or more, the bot gives up a double.
    static constexpr int REJECT_TRAIL = 25;
    static constexpr int REJECT_BAR_CHECKERS = 3;
    // Trailing by this much with this many on the bar against a closed board, it gives up too.
    static constexpr int CLOSED_BOARD_TRAIL = 10;
    static constexpr int CLOSED_BOARD_BAR_CHECKERS = 2;

    // Delays in seconds. Whole-number ranges exclude their upper end, real ones include both.
    static constexpr int ROLL_DELAY_MIN = 1;
    static constexpr int ROLL_DELAY_MAX = 4;
    static constexpr double OFFER_DELAY_MIN = 1.0;
    static constexpr double OFFER_DELAY_MAX = 3.0;
    static constexpr double THINK_DELAY_MIN = 1.8;
    static constexpr double THINK_DELAY_MAX = 3.5;
    static constexpr double THINK_DELAY_EXTRA = 1.0;
    static constexpr double MOVE_DELAY_MIN = 0.8;
    static constexpr double MOVE_DELAY_MAX = 1.3;
    static constexpr double ANSWER_DELAY_MIN = 3.0;
    static constexpr double ANSWER_DELAY_MAX = 8.5;
    // Extra wait before the bot's first turn when it won the opening roll, so the start popup shows.
    static constexpr double OPENING_TURN_DELAY = 2.0;

    // The answer sent with O_DOUBLE_OFFER_RESPONSE.
    enum class DoubleAnswer : int { Reject = -1, Accept = 1, Redouble = 2 };
    // Whether the cube allows the bot to redouble (DoubleState.RedoubleIsActive).
    enum class Redoubling { Allowed, NotAllowed };
    enum class RollKind { Opening, Later };

    // The level of the configured number (an unknown one logs and plays Medium); `random` serves
    // every draw and must outlive this object.
    MegaDecisions(int levelNumber, engine::Random& random);

    MegaPlayer::MegaLevel& level() { return *megaLevel; }
    const MegaPlayer::MegaLevel& level() const { return *megaLevel; }

    // The play to make for the dice slots on `board` (the bot is Board::PLAYER_OPPONENT): evaluates
    // the position, lists the legal plays without duplicates and picks one with findMove. None when
    // no play exists (the turn passes).
    std::optional<match::Board::Play> ChoosePlay(const match::Board& board, std::span<const int> diceNumbers);
    // The 1-based position in `plays` of the best play by the level's score, as of the last evaluate.
    // Ties go uniformly at random to one of all the best plays; a single best play draws nothing.
    int findMove(const match::Board& board, const match::Board::Plays& plays);

    // Before the bot's roll, when the cube lets it offer: whether its lead in pips is large enough.
    bool ShouldOfferDouble(const match::Board& board);
    // The answer to the user's double (or redouble of the bot's own).
    DoubleAnswer AnswerDouble(const match::Board& board, Redoubling redoubling);

    // Draws of the waits: before the roll (whole seconds), before an offer, before the first move
    // after the roll, between moves, and before an answer.
    int RollDelay();
    double OfferDelay();
    double ThinkDelay();
    double MoveDelay();
    double AnswerDelay();
    // The wait before the turn starts on its DICE_ROLLED: only the opening roll that the bot won
    // waits, every other turn starts at once.
    static double TurnStartDelay(RollKind roll);

    // The moves of `play` the bot can show on `board`, in order, each checked on the position the
    // earlier ones leave: a move that goes nowhere, onto the bar, from the borne-off tray or from an
    // empty point is skipped. Nothing left means the turn must end rather than choose again.
    static std::vector<match::Board::Move> MakeableMoves(match::Board board, const match::Board::Play& play);
    // The pips a side still has to travel: 25 for each checker on its bar, its index for the others.
    static int PipCount(const match::Board& board, int player);

private:
    // The threshold a lead in pips must pass for the cube.
    int DrawCubeLead();

    std::unique_ptr<MegaPlayer::MegaLevel> megaLevel;
    engine::Random& random;
    // The 1-based positions of the equally best plays of the last choice.
    std::vector<int> equalWeightPlays;
};

} // namespace bots
