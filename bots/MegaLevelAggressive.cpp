// Scoring of the strongest level.
#include "bots/MegaLevelAggressive.h"

#include <string>

#include "core/Logger.h"

namespace bots {
namespace {

using match::Board;

// The bot's home points and its 7 point, as bot indices (scene points 18 to 24).
constexpr int HOLDING_POINTS_END = 7;
constexpr int HOLDING_POINTS_FOR_DOUBLE_HIT = 3;
constexpr int LAST_QUADRANT = 3;
// A hitting play counts a blot no user checker can reach as this far away.
constexpr int UNREACHED_DISTANCE = 25;
constexpr int NEAR_DISTANCE = 7;
constexpr int FAR_DISTANCE = 12;
constexpr int PUSH_BACK_LOW_MAX = 4;
constexpr int PUSH_BACK_MEDIUM_MAX = 7;

// The highest index from the bar down to `lowest` holding a bot checker; `none` when there is none.
int Rearmost(const Board::Counts& own, int lowest, int none)
{
    for (int index = Board::BAR; index >= lowest; --index) {
        if (own[index] > 0) {
            return index;
        }
    }
    return none;
}

} // namespace

int MegaPlayer::MegaLevelAggressive::HitScore(const Board& board, int toIndex) const
{
    const int quadrant = ToQuadrant(toIndex);
    if (quadrant < LAST_QUADRANT) {
        return KILL_MOVE_SCORES[quadrant];
    }
    // Read from the position before the play, as the scene shows it.
    const Board::Counts& bot = board.checkers[Board::PLAYER_OPPONENT];
    int held = 0;
    for (int index = 1; index <= HOLDING_POINTS_END; ++index) {
        held += bot[index] >= 2 ? 1 : 0;
    }
    return held >= HOLDING_POINTS_FOR_DOUBLE_HIT ? 2 * KILL_MOVE_SCORES[LAST_QUADRANT]
                                                 : KILL_MOVE_SCORES[LAST_QUADRANT];
}

int MegaPlayer::MegaLevelAggressive::BlotScore(int index, const Board::Counts& user, PlayKind kind) const
{
    const int value = BLOT_HOME_SCORES[ToQuadrant(index)];
    const bool hitting = kind == PlayKind::Hitting;

    // The user's indices above the blot's point, then the user's bar: where a hitter comes from.
    int distance = 0;
    for (int userIndex = Board::BAR + 1 - index; userIndex <= Board::BAR; ++userIndex) {
        if (user[userIndex] >= 1) {
            distance = userIndex - Board::BAR + index;
            break;
        }
    }
    if (distance == 0) {
        if (!hitting) {
            return 0;
        }
        distance = UNREACHED_DISTANCE;
    }

    if (value == -1) {
        return distance < FAR_DISTANCE || hitting ? -1 : 0;
    }
    if (ToQuadrant(index) == 0 && hitting) {
        return value;
    }
    if (distance < NEAR_DISTANCE) {
        return 2 * value;
    }
    // Truncated toward zero, as the halves and quarters of a negative value are meant to be.
    return static_cast<int>(value * (distance < FAR_DISTANCE ? 0.5 : 0.25));
}

int MegaPlayer::MegaLevelAggressive::PushBackScore(int distance)
{
    if (distance <= PUSH_BACK_LOW_MAX) {
        return PUSH_BACK_SCORE_LOW;
    }
    return distance <= PUSH_BACK_MEDIUM_MAX ? PUSH_BACK_SCORE_MEDIUM : PUSH_BACK_SCORE_HIGH;
}

int MegaPlayer::MegaLevelAggressive::score(const Board& board, const Board::Play& play) const
{
    Board::Counts own = board.checkers[Board::PLAYER_OPPONENT];
    // A hit takes the user's checker off this copy without putting it on the bar, so the hit
    // checker threatens no blot of the same play.
    Board::Counts user = board.checkers[Board::PLAYER_USER];
    const int rearBefore = Rearmost(own, 1, Board::BAR);

    int total = 0;
    PlayKind kind = PlayKind::Quiet;
    for (const Board::Move move : play) {
        if (move.hit) {
            if (worthKillingTheUser) {
                total += HitScore(board, move.toPip);
            }
            int& hitChecker = user[Board::BAR - move.toPip];
            hitChecker = hitChecker > 0 ? hitChecker - 1 : 0;
            kind = PlayKind::Hitting;
        }
        MoveOwnChecker(own, move);
        if (isBeyondUser) {
            total += move.fromPip;
        }
    }

    if (!isBeyondUser) {
        const int rearAfter = Rearmost(own, Board::BEAR_OFF, Board::BEAR_OFF);
        if (farestUserChecker < Board::BAR - rearAfter) {
            total += GOING_BEYOND_USER_SCORE;
            if (Logger::LOG_ENABLED) {
                Logger::Log(std::string(TAG) + "GoneBeyondUser: " + play.ToString());
            }
        }
    }

    total += BorneOffAndBarTerms(own);
    if (!isBeyondUser) {
        for (int index = 1; index < Board::BAR; ++index) {
            if (own[index] >= 2) {
                total += STRONG_HOME_SCORES[ToQuadrant(index)];
            } else if (own[index] == 1) {
                total += BlotScore(index, user, kind);
            }
        }
    }

    const int rearAfter = Rearmost(own, 1, Board::BAR);
    if (rearAfter < rearBefore) {
        total += PushBackScore(rearBefore - rearAfter);
    }
    if (kind == PlayKind::Hitting) {
        return total;
    }

    int stillBehind = 0;
    for (int index = Board::BAR + 1 - farestUserChecker; index <= Board::BAR; ++index) {
        stillBehind += own[index];
    }
    const int fled = trappedMegaCheckersCount - stillBehind;
    if (fled >= 1) {
        total += fled * FLEE_CHECKERS_SCORE;
        if (Logger::LOG_ENABLED) {
            Logger::Log(std::string(TAG) + "FledCheckers: " + std::to_string(fled));
        }
    }
    return total;
}

} // namespace bots
