// Limits, draws and the refusal rules of bot-match dice.
#include "match/DiceGenerator.h"

#include <map>

#include "core/Logger.h"
#include "core/TimestampResolver.h"
#include "match/GameMatchHooks.h"

namespace {

// The side prefixes of a roll.
constexpr char HOST = 'h';
constexpr char GUEST = 'g';

} // namespace

std::optional<DiceGenerator::BoardLimits> DiceGenerator::LimitsFor(const std::string& boardId)
{
    // Each row lists user, bot, user on the join day and bot on the join day. On "b-01" the user's
    // limit is thus drawn from 2 to 4 on later days and from 3 to 5 on the join day.
    static const std::map<std::string, BoardLimits, std::less<>> TABLE = {
        { "b-01", { { 2, 4 }, { 1, 3 }, { 3, 5 }, { 1, 3 } } },
        { "b-02", { { 3, 5 }, { 1, 4 }, { 4, 6 }, { 1, 3 } } },
        { "b-03", { { 3, 5 }, { 2, 4 }, { 2, 4 }, { 1, 3 } } },
        { "b-04", { { 2, 4 }, { 3, 6 }, { 2, 6 }, { 1, 3 } } },
        { "b-05", { { 1, 4 }, { 3, 6 }, { 1, 4 }, { 1, 3 } } },
        { "b-06", { { 1, 3 }, { 3, 6 }, { 1, 3 }, { 1, 5 } } },
    };
    static constexpr BoardLimits HIGH_STAKES{ { 1, 3 }, { 3, 7 }, { 1, 3 }, { 1, 5 } };
    if (const auto found = TABLE.find(boardId); found != TABLE.end()) {
        return found->second;
    }
    for (int board = 7; board <= 15; ++board) {
        // The number is padded to two digits to match the table's ids: 7 becomes "b-07" and 12
        // becomes "b-12".
        const std::string id = board < 10 ? "b-0" + std::to_string(board) : "b-" + std::to_string(board);
        if (boardId == id) {
            return HIGH_STAKES;
        }
    }
    return std::nullopt;
}

DiceGenerator::Setup DiceGenerator::CurrentSetup()
{
    Setup setup;
    setup.boardId = GameMatchHooks::SessionBoardId().value_or("");
    setup.daysPassedSinceJoin = GameMatchHooks::DaysSinceJoining();
    setup.seed = engine::Random::SystemSeed();
    return setup;
}

// The limits are drawn once here and stay fixed for the generator's life. They come from the same
// random stream as the dice, so adding, dropping or reordering a draw changes every roll that
// follows from a given seed.
DiceGenerator::DiceGenerator(const Setup& setup)
    : daysPassedSinceJoin(setup.daysPassedSinceJoin)
    , random(setup.seed)
{
    isFtue = daysPassedSinceJoin && *daysPassedSinceJoin < FTUE_DAYS;
    if (const std::optional<BoardLimits> limits = LimitsFor(setup.boardId)) {
        // An unknown join day does not compare equal to 0, so such a player gets the later-day
        // ranges.
        const bool joinDay = daysPassedSinceJoin == 0;
        userMaxTwinCount = Draw(joinDay ? limits->userJoinDay : limits->user);
        botMaxTwinCount = Draw(joinDay ? limits->botJoinDay : limits->bot);
    }
    maxTwinCount = Draw(MAX_TWIN_COUNT);
}

DiceGenerator::DiceGenerator(GameMatch& owner, const Setup& setup)
    : DiceGenerator(setup)
{
    match = &owner;
}

void DiceGenerator::Install()
{
    // The setup is read inside the lambda, when a match asks for its dice, so each generator gets
    // the board, days and seed of that moment rather than those at installation.
    GameMatch::makeDiceGenerator
        = [](GameMatch& owner) { return std::make_unique<DiceGenerator>(owner, CurrentSetup()); };
}

void DiceGenerator::GenerateDiceNumbers()
{
    // A generator built from a setup alone has no match to write to; DrawRoll still works on it.
    if (match == nullptr) {
        return;
    }
    const Roll roll
        = DrawRoll({ match->turnDecided, match->isMyTurn, match->isHost, match->rollTimestampOffset });
    GameMatch::Dice& dice = match->dice;
    dice.numbers = roll.numbers;
    if (!roll.rerolls.empty()) {
        if (!dice.rerolls) {
            dice.rerolls.emplace();
        }
        // Tied pairs are appended, so those already recorded in the match are kept.
        dice.rerolls->insert(dice.rerolls->end(), roll.rerolls.begin(), roll.rerolls.end());
    }
    dice.turn = roll.turn;
    match->rollTimestamp = roll.rollTimestamp;
    if (roll.offsetUsed) {
        match->rollTimestampOffset = 0.0F;
    }
}

int DiceGenerator::Draw(Range range)
{
    // The engine's whole-number ranges leave out their top; these include it.
    return random.Range(range.lo, range.hi + 1);
}

std::array<int, 2> DiceGenerator::DrawPair()
{
    const int first = Draw(DIE);
    return { first, Draw(DIE) };
}

int DiceGenerator::GetMaxTwinCount(bool isMyTurn) const
{
    // Outside the first days the per-side limits apply only if both were drawn. A board without a
    // table leaves them at 0, and both sides then use the shared maxTwinCount.
    if (isFtue || (userMaxTwinCount > 0 && botMaxTwinCount > 0)) {
        return isMyTurn ? userMaxTwinCount : botMaxTwinCount;
    }
    return maxTwinCount;
}

bool DiceGenerator::Accept(const std::array<int, 2>& roll, bool isMyTurn)
{
    // The order of the dice does not matter: 5-3 after 3-5 counts as a repeat. lastNumbers starts
    // as 0-0, which no draw can equal, so the first roll is never refused here.
    const bool repeated = (roll[0] == lastNumbers[0] && roll[1] == lastNumbers[1])
        || (roll[0] == lastNumbers[1] && roll[1] == lastNumbers[0]);
    if (repeated) {
        Logger::LogWarning("DG:RepeatedNumbersDetected: regenerating numbers");
        return false;
    }
    if (roll[0] != roll[1]) {
        return true;
    }
    int& own = isMyTurn ? userTwinDiceCount : megaTwinDiceCount;
    const int other = isMyTurn ? megaTwinDiceCount : userTwinDiceCount;
    // The counter rises by 2 for each accepted double, so a limit of 3 allows two of them: 0 and 2
    // are below it, 4 is not.
    if (own >= GetMaxTwinCount(isMyTurn)) {
        Logger::LogWarning("DG:IgnoringTwin");
        return false;
    }
    // Equal counts let either side have a double; after that the side ahead waits until the other
    // has caught up. In the first days the user skips this wait but not the limit above, while the
    // bot still has to wait.
    if ((isMyTurn && isFtue) || other >= own) {
        Logger::Log("DG:twin accepted");
        // Counted once for the acceptance and once for the double itself.
        own += 2;
        return true;
    }
    Logger::LogWarning(
        isMyTurn ? "DG:IgnoringTwin. its mega's turn to twin" : "DG:IgnoringTwin. its user's turn to twin");
    return false;
}

DiceGenerator::Roll DiceGenerator::DrawRoll(const Turn& turn)
{
    Roll roll;
    // The opening does not go through Accept, so its ties neither touch the doubles counters nor
    // get refused as repeats.
    if (!turn.turnDecided) {
        roll.numbers = DrawPair();
        while (roll.numbers[0] == roll.numbers[1]) {
            roll.rerolls.push_back(roll.numbers);
            roll.numbers = DrawPair();
        }
        // The host's die is the first; the higher die starts.
        roll.turn = std::string(1, roll.numbers[0] > roll.numbers[1] ? HOST : GUEST);
    } else {
        // Two different dice that do not repeat the last pair pass whatever the counters say, so
        // the loop can still end once both sides have used up their doubles.
        do {
            roll.numbers = DrawPair();
        } while (!Accept(roll.numbers, turn.isMyTurn));
        roll.turn = std::string(1, turn.isMyTurn == turn.isHost ? HOST : GUEST);
    }
    // Both sides and the opening share this memory, so a roll is compared with the one just before
    // it, whoever threw it.
    lastNumbers = roll.numbers;
    Logger::Log("DG:Dice1: " + std::to_string(roll.numbers[0]) + ", Dice2: " + std::to_string(roll.numbers[1])
        + ", " + (turn.isMyTurn ? "User" : "Mega") + (roll.numbers[0] == roll.numbers[1] ? ", TWIN" : ""));
    Logger::Log("DG:TimestampOffset: " + std::to_string(turn.rollTimestampOffset));
    roll.rollTimestamp = TimestampResolver::GetServerCurrentTimestamp();
    if (turn.rollTimestampOffset > 0.0f) {
        // Seconds become milliseconds, the unit of the stamp: an offset of 1.5 moves it back by
        // 1500. A fraction of a millisecond is cut off.
        const auto extra = static_cast<std::int64_t>(static_cast<double>(turn.rollTimestampOffset) * 1000.0);
        Logger::Log("DG:TimestampOffset:Extra: " + std::to_string(extra));
        roll.rollTimestamp -= extra;
        roll.offsetUsed = true;
    }
    return roll;
}
