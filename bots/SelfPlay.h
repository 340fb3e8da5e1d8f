// Headless games between two bot strengths on the rules engine alone (no scene, cube or delays): an
// opening roll, then turns until one side has borne off every checker. Each game replays exactly
// from its seed; tests check every choice against the legal plays, benchmarks count and time them.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "match/Board.h"

namespace bots {

class SelfPlay {
public:
    // A game that has not ended after this many turns is stopped without a winner.
    static constexpr int MAX_TURNS = 5000;

    // One decision: `position` is the mover's view (the mover is Board::PLAYER_OPPONENT in it),
    // `chosen` none when no play existed.
    struct Decision {
        int side = 0;
        const match::Board& position;
        std::array<int, 4> dice;
        const std::optional<match::Board::Play>& chosen;
    };
    using Observer = std::function<void(const Decision&)>;

    struct Result {
        // 0 or 1, or -1 when MAX_TURNS ran out.
        int winner = -1;
        int turns = 0;
        int playsChosen = 0;
        // The sum of PlayHash over every play chosen.
        std::uint64_t playsHash = 0;
        // The final position, side 0 as Board::PLAYER_USER and side 1 as Board::PLAYER_OPPONENT.
        match::Board board;
    };

    // Plays one game between the levels of side 0 and side 1 (configured level numbers).
    static Result PlayGame(std::array<int, 2> levels, std::uint64_t seed, const Observer& observer = {});

    // The opening position of both sides.
    static match::Board Opening();
    // A 64-bit hash of a play's moves (FNV-1a of its move pattern).
    static std::uint64_t PlayHash(const match::Board::Play& play);
};

} // namespace bots
