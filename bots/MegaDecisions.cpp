// The bot's choices: play, cube and timing.
#include "bots/MegaDecisions.h"

namespace bots {
namespace {

using match::Board;

// findMove starts below any score a position can reach.
constexpr int NO_SCORE = -5000;

// The user holds two or more checkers on each of its home points (scene points 1 to 6).
bool UserHomeBoardClosed(const Board& board)
{
    // A single checker or an empty point anywhere in the range is enough to fail.
    const Board::Counts& user = board.checkers[Board::PLAYER_USER];
    for (int index = 1; index <= Board::INNER_END; ++index) {
        if (user[index] < 2) {
            return false;
        }
    }
    return true;
}

} // namespace

MegaDecisions::MegaDecisions(int levelNumber, engine::Random& random)
    : megaLevel(MegaPlayer::MegaLevel::ForNumber(levelNumber))
    , random(random)
{
}

std::optional<Board::Play> MegaDecisions::ChoosePlay(const Board& board, std::span<const int> diceNumbers)
{
    // Must come before findMove, whose scores rest on the latest evaluation.
    megaLevel->evaluate(board);
    const Board::Plays plays = board.GetPossiblePlays(Board::PLAYER_OPPONENT, diceNumbers, true);
    if (plays.Count() == 0) {
        return std::nullopt;
    }
    // findMove counts from 1 and Get from 0.
    return plays.Get(findMove(board, plays) - 1);
}

// One pass keeps the best score and the positions that share it. Scores 3, 7, 7, 5 leave positions
// 2 and 3, and Range(0, 2) then picks index 0 or 1 of that list. An empty list of plays would
// still return 1, so ChoosePlay checks for that first.
int MegaDecisions::findMove(const Board& board, const Board::Plays& plays)
{
    equalWeightPlays.clear();
    int best = NO_SCORE;
    int choice = 1;
    int position = 0;
    for (const Board::Play& play : plays) {
        ++position;
        const int score = megaLevel->score(board, play);
        if (score > best) {
            best = score;
            // A better score drops the ties collected for the lower one.
            equalWeightPlays.assign(1, position);
            choice = position;
        } else if (score == best) {
            equalWeightPlays.push_back(position);
        }
    }
    if (equalWeightPlays.size() >= 2) {
        choice = equalWeightPlays[static_cast<std::size_t>(
            random.Range(0, static_cast<int>(equalWeightPlays.size())))];
    }
    return choice;
}

int MegaDecisions::DrawCubeLead()
{
    // Gives 15 to 23. As the lead must be above the draw, a lead of 15 never counts, 24 always
    // does, and 20 counts for draws of 15 to 19.
    return random.Range(CUBE_LEAD_MIN, CUBE_LEAD_MAX);
}

bool MegaDecisions::ShouldOfferDouble(const Board& board)
{
    // Fewer pips means further ahead, so a positive result is the bot's lead. Each call draws a
    // new threshold, so asking twice on one board can give two answers.
    const int lead = PipCount(board, Board::PLAYER_USER) - PipCount(board, Board::PLAYER_OPPONENT);
    return lead > DrawCubeLead();
}

MegaDecisions::DoubleAnswer MegaDecisions::AnswerDouble(const Board& board, Redoubling redoubling)
{
    const int bot = PipCount(board, Board::PLAYER_OPPONENT);
    const int user = PipCount(board, Board::PLAYER_USER);
    // Only a trailing bot can reject. With 120 pips against 108 it trails by 12: two checkers on
    // the bar against a closed board make it reject, one does not. A rejection returns before the
    // threshold is drawn and so uses no random number.
    if (bot > user) {
        const int trail = bot - user;
        const int onBar = board.checkers[Board::PLAYER_OPPONENT][Board::BAR];
        if (trail >= REJECT_TRAIL || onBar >= REJECT_BAR_CHECKERS
            || (trail >= CLOSED_BOARD_TRAIL && onBar == CLOSED_BOARD_BAR_CHECKERS
                && UserHomeBoardClosed(board))) {
            return DoubleAnswer::Reject;
        }
    }
    // The threshold is drawn whether or not the cube allows a redouble, so one seed gives one
    // sequence of draws whatever the cube.
    const bool farAhead = user - bot > DrawCubeLead();
    return farAhead && redoubling == Redoubling::Allowed ? DoubleAnswer::Redouble : DoubleAnswer::Accept;
}

int MegaDecisions::RollDelay()
{
    return random.Range(ROLL_DELAY_MIN, ROLL_DELAY_MAX);
}

double MegaDecisions::OfferDelay()
{
    return random.Range(OFFER_DELAY_MIN, OFFER_DELAY_MAX);
}

double MegaDecisions::ThinkDelay()
{
    // The fixed extra shifts the range to between 2.8 and 4.5 seconds.
    return random.Range(THINK_DELAY_MIN, THINK_DELAY_MAX) + THINK_DELAY_EXTRA;
}

double MegaDecisions::MoveDelay()
{
    return random.Range(MOVE_DELAY_MIN, MOVE_DELAY_MAX);
}

double MegaDecisions::AnswerDelay()
{
    return random.Range(ANSWER_DELAY_MIN, ANSWER_DELAY_MAX);
}

double MegaDecisions::TurnStartDelay(RollKind roll)
{
    return roll == RollKind::Opening ? OPENING_TURN_DELAY : 0.0;
}

// The board is a copy, so playing the moves on it leaves the caller's position alone.
std::vector<Board::Move> MegaDecisions::MakeableMoves(Board board, const Board::Play& play)
{
    std::vector<Board::Move> moves;
    for (const Board::Move move : play) {
        // The source is checked on the updated copy: after 8 to 5, a move from 5 to 3 passes even
        // if point 5 began empty. If the first move is skipped, the copy does not change and the
        // second is skipped too.
        if (move.fromPip == move.toPip || move.toPip == Board::BAR || move.fromPip == Board::BEAR_OFF
            || board.checkers[Board::PLAYER_OPPONENT][move.fromPip] == 0) {
            continue;
        }
        board.MoveChecker(Board::PLAYER_OPPONENT, move);
        moves.push_back(move);
    }
    return moves;
}

// The bar's index is also its distance, so it needs no special case: two checkers there and three
// on point 6 give 50 + 18 = 68.
int MegaDecisions::PipCount(const Board& board, int player)
{
    int pips = 0;
    for (int index = 1; index <= Board::BAR; ++index) {
        pips += board.checkers[player][index] * index;
    }
    return pips;
}

} // namespace bots
