// The signed-in user's statistics record (users/<userId>/stat) and its
// serialisable twin, which the statistics upload writes as the whole node.
#pragma once

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "core/DatabaseEntities/RecordFormatError.h"
#include "core/DatabaseEntities/TwinJson.h"
#include "platform/backend/DataSnapshot.h"

namespace DatabaseEntities {

class Stat {
public:
    // The cups text of a player without cups.
    static constexpr const char* NO_CUP = "zero";

    struct SerializableStat {
        std::int32_t hd = 0;
        std::int32_t hw = 0;
        std::int32_t ls = 0;
        std::int32_t ws = 0;
        std::int32_t gp = 0;
        std::int32_t dof = 0;
        std::int32_t hb = 0;
        std::string cup = NO_CUP;
        std::int64_t Ld = 0;
        std::int32_t Aw = 0;

        static const std::array<TwinField<SerializableStat>, 10> FIELDS;

        nlohmann::ordered_json ToJson() const;
        // Throws TwinFormatError for a document of the wrong shape.
        static SerializableStat FromJson(const nlohmann::ordered_json& object);

        bool operator==(const SerializableStat&) const = default;
    };

    Stat() = default;
    // Throws RecordFormatError as the profile does; "Ld", "Aw" and "cup" are optional.
    explicit Stat(const nlohmann::json& map);
    explicit Stat(const backend::DataSnapshot& snapshot);
    explicit Stat(const SerializableStat& twin);

    SerializableStat ToSerializable() const;

    bool operator==(const Stat&) const = default;

    std::int32_t HighestDouble = 0;
    std::int32_t HighestWin = 0;
    std::int32_t HighestBet = 0;
    std::int32_t Loses = 0;
    std::int32_t Wins = 0;
    std::int64_t firstAdWatchTime = 0;
    std::int32_t adWatchCountRecord = 0;
    std::int32_t GamesPlayed = 0;
    std::int32_t doublesOfferred = 0;
    std::string cup = NO_CUP;
};

} // namespace DatabaseEntities
