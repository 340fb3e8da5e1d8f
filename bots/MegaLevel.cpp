// The level factory, the position reading shared by the levels and the position terms.
#include "bots/MegaLevel.h"

#include <string>

#include "bots/MegaLevelAggressive.h"
#include "bots/MegaLevelMedium.h"
#include "bots/MegaLevelNooob.h"
#include "core/Logger.h"

namespace bots {
namespace {

using match::Board;

// Gives the three strengths their shared reading of a position. Bot counts are held in the bot's
// own indices and user counts in scene numbers, so the helpers turn both into scene points before
// comparing them. ForNumber picks the level. Its evaluate then stores the contact facts that a
// level's score may use, while IsRace and CanBearOff work from the board alone. PositionTerms
// values one side's counts with the constants of the level that calls it.
constexpr int FIRST_POINT = 1;
constexpr int LAST_POINT = 24;

// The lowest scene point holding bot checkers (its rearmost one on the points); 0 when none does.
int BotRearScenePoint(const Board& board)
{
    const Board::Counts& bot = board.checkers[Board::PLAYER_OPPONENT];
    for (int scene = FIRST_POINT; scene <= LAST_POINT; ++scene) {
        // Scene point s is bot index 25 - s, so scene 1 reads index 24. The bot moves toward
        // higher scene points, which makes the first hit its rearmost checker.
        if (bot[Board::BAR - scene] > 0) {
            return scene;
        }
    }
    return 0;
}

// The highest scene point holding user checkers (its rearmost one on the points); 0 when none does.
int UserRearScenePoint(const Board& board)
{
    const Board::Counts& user = board.checkers[Board::PLAYER_USER];
    for (int scene = LAST_POINT; scene >= FIRST_POINT; --scene) {
        if (user[scene] > 0) {
            return scene;
        }
    }
    return 0;
}

} // namespace

std::unique_ptr<MegaPlayer::MegaLevel> MegaPlayer::MegaLevel::ForNumber(int number)
{
    switch (number) {
    case NOOB_LEVEL:
        return std::make_unique<MegaLevelNooob>();
    case MEDIUM_LEVEL:
        return std::make_unique<MegaLevelMedium>();
    case AGGRESSIVE_LEVEL:
        return std::make_unique<MegaLevelAggressive>();
    default:
        Logger::LogError("Level not found: " + std::to_string(number));
        return std::make_unique<MegaLevelMedium>();
    }
}

bool MegaPlayer::MegaLevel::CanBearOff(const Board& board)
{
    const Board::Counts& bot = board.checkers[Board::PLAYER_OPPONENT];
    if (bot[Board::BAR] > 0) {
        return false;
    }
    int home = 0;
    for (int index = Board::BEAR_OFF; index <= Board::INNER_END; ++index) {
        home += bot[index];
    }
    return home == Board::NUM_CHECKERS;
}

// Same condition as isBeyondUser in evaluate, but stateless, so a caller needs no earlier
// evaluate.
bool MegaPlayer::MegaLevel::IsRace(const Board& board)
{
    return board.checkers[Board::PLAYER_OPPONENT][Board::BAR] == 0
        && board.checkers[Board::PLAYER_USER][Board::BAR] == 0
        && BotRearScenePoint(board) > UserRearScenePoint(board);
}

void MegaPlayer::MegaLevel::evaluate(const Board& board)
{
    const Board::Counts& bot = board.checkers[Board::PLAYER_OPPONENT];
    const int botOnBar = bot[Board::BAR];
    const bool userOnBar = board.checkers[Board::PLAYER_USER][Board::BAR] > 0;

    isBeyondUser = false;
    worthKillingTheUser = true;
    trappedMegaCheckersCount = 0;
    // Both in scene numbers until the last step.
    farestMegaChecker = botOnBar > 0 ? 0 : BotRearScenePoint(board);
    farestUserChecker = userOnBar ? Board::BAR : UserRearScenePoint(board);

    if (botOnBar == 0 && !userOnBar) {
        isBeyondUser = farestMegaChecker > farestUserChecker;
    }
    if (!isBeyondUser) {
        // Bar checkers have the whole board ahead, so they count first. With the user's rearmost
        // checker on scene 6, scenes 1 to 5 are added, which are bot indices 24 down to 20. A user
        // checker on the bar gives 25, and the second bound stops at 24.
        trappedMegaCheckersCount = botOnBar;
        for (int scene = FIRST_POINT; scene < farestUserChecker && scene <= LAST_POINT; ++scene) {
            trappedMegaCheckersCount += bot[Board::BAR - scene];
        }
    }
    if (isBeyondUser) {
        Logger::Log(std::string(TAG) + "MegaIsBeyondUser");
    } else if (CanBearOff(board)) {
        worthKillingTheUser = false;
    }
    // Must come last, since the comparisons above need both values in scene numbers. Scene 1
    // becomes index 24, and 0 for the bar becomes 25.
    farestMegaChecker = Board::BAR - farestMegaChecker;
}

int MegaPlayer::MegaLevel::BorneOffAndBarTerms(const Board::Counts& own) const
{
    // The bar constant is negative, so it is added: with 6 and -2, two checkers off and one on the
    // bar give 10.
    return own[Board::BEAR_OFF] * tables.off + own[Board::BAR] * tables.deadChecker;
}

int MegaPlayer::MegaLevel::PositionTerms(const Board::Counts& own, PointTerms points) const
{
    int total = BorneOffAndBarTerms(own);
    if (points == PointTerms::Skipped) {
        return total;
    }
    for (int index = FIRST_POINT; index <= LAST_POINT; ++index) {
        if (own[index] == 1) {
            total += tables.blotHome[ToQuadrant(index)];
        } else if (own[index] >= 2) {
            // A made point earns its value once, however many checkers stand on it.
            total += tables.strongHome[ToQuadrant(index)];
        }
    }
    return total;
}

} // namespace bots
