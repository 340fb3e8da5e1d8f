// The settlement of a human match (matches/<matchId>/stat), from which the
// backend credits the winner: the stake board's price, the winning side and
// both players' amounts. Each player opens it when the match is made; only the
// winner's device completes it. It is always written whole.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/backend/DataSnapshot.h"

struct MatchResult;

class MatchSettlement {
public:
    static constexpr const char* PRICE_KEY = "b";
    static constexpr const char* WINNER_KEY = "w";
    static constexpr const char* HOST_KEY = "h";
    static constexpr const char* GUEST_KEY = "g";

    MatchSettlement() = default;
    // Raises DatabaseEntities::RecordFormatError, after logging each bad key, when
    // the node is not a map, the price is missing or a value is of the wrong kind.
    // A missing winner is kept as none (nobody has claimed the match).
    explicit MatchSettlement(const nlohmann::json& map);
    explicit MatchSettlement(const backend::DataSnapshot& snapshot);

    // What match-making writes when the match id arrives: the price and no winner yet.
    static MatchSettlement Opening(std::int64_t price);
    // What the winner's device writes at the end, from the held result and the
    // match it carries: none unless the user won a human match.
    static std::optional<MatchSettlement> ForWinner(const MatchResult& result);

    // The node as written: "b" and "w", then "h" and "g" when known.
    nlohmann::ordered_json ToJson() const;

    std::int64_t b = 0;
    // "h", "g", or "" until the winner is known.
    std::optional<std::string> w;
    std::optional<std::int64_t> h;
    std::optional<std::int64_t> g;
};
