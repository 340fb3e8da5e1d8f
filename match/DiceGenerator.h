// The dice of a match against the computer, drawn on the device: the opening roll (drawn again
// until the two dice differ) and every later roll of either side. It shapes the luck: a roll equal
// to the previous one is drawn again, and doubles are rationed per side with a random limit that
// depends on the stake board and on whether the player joined today, and handed out alternately.
// It has its own random stream, seeded once (from the system, or by a test).
//
// A bot match owns one (Install makes GameMatch create it): GenerateDiceNumbers draws the next
// roll into the match, DrawRoll is the same draw handed back for a caller to use.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "match/GameMatch.h"
#include "platform/engine/Random.h"

class DiceGenerator : public GameMatch::DiceSource {
public:
    // Inclusive ranges of a side's doubles limit.
    struct Range {
        int lo;
        int hi;
    };
    // One stake board's limits: user and bot, on later days and on the join day.
    struct BoardLimits {
        Range user;
        Range bot;
        Range userJoinDay;
        Range botJoinDay;
    };
    // The limit used on boards without a table.
    static constexpr Range MAX_TWIN_COUNT{ 1, 5 };
    static constexpr Range DIE{ 1, 6 };
    // Fewer whole days than this since joining count as the first days.
    static constexpr std::int64_t FTUE_DAYS = 5;
    // The board's limits, none for a board without a table.
    static std::optional<BoardLimits> LimitsFor(const std::string& boardId);

    // What a generator is made from.
    struct Setup {
        std::string boardId;
        // Whole days since the player joined; none without a signed-in profile.
        std::optional<std::int64_t> daysPassedSinceJoin;
        std::uint64_t seed = 0;
    };
    // The current session's board and the signed-in player's join day, with a system seed.
    static Setup CurrentSetup();

    // What the generator reads of its match at each roll.
    struct Turn {
        bool turnDecided = false;
        bool isMyTurn = false;
        bool isHost = false;
        // Seconds by which this roll is stamped earlier.
        float rollTimestampOffset = 0.0f;
    };
    // The roll it hands the match.
    struct Roll {
        std::array<int, 2> numbers{};
        // The opening's tied pairs, oldest first; empty when there was no tie (and after the opening).
        std::vector<std::array<int, 2>> rerolls;
        // The side to move, "h" or "g".
        std::string turn;
        std::int64_t rollTimestamp = 0;
        // The offset was taken into the stamp and goes back to 0.
        bool offsetUsed = false;
    };

    explicit DiceGenerator(const Setup& setup);
    DiceGenerator(GameMatch& match, const Setup& setup);
    // Every bot match from now on gets a generator made from the current setup.
    static void Install();

    // The next roll into the match: its dice, the tied opening pairs, the side to move and the
    // roll's stamp (an offset is used once and cleared). Needs the server clock.
    void GenerateDiceNumbers() override;
    Roll DrawRoll(const Turn& turn);
    int GetMaxTwinCount(bool isMyTurn) const;

    std::array<int, 2> lastNumbers{ 0, 0 };
    int maxTwinCount = 0;
    int userMaxTwinCount = 0;
    int botMaxTwinCount = 0;
    int userTwinDiceCount = 0;
    int megaTwinDiceCount = 0;
    bool isFtue = false;
    std::optional<std::int64_t> daysPassedSinceJoin;

private:
    int Draw(Range range);
    std::array<int, 2> DrawPair();
    // Whether a drawn later roll is kept, with the warning of a refusal.
    bool Accept(const std::array<int, 2>& roll, bool isMyTurn);

    GameMatch* match = nullptr;
    engine::Random random;
};
