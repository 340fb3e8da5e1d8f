// A dice skin of the store's catalogue (dices/<diceId>); it has no twin.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "core/DatabaseEntities/RecordFormatError.h"
#include "platform/backend/DataSnapshot.h"

namespace DatabaseEntities {

class Dice {
public:
    // A dice known only by its id, such as the default dice.
    explicit Dice(std::string id);
    // Every key is optional (an absent price makes RealPrice give none); a
    // value of the wrong kind throws RecordFormatError (see RecordReader).
    Dice(std::string id, const nlohmann::json& map);
    // From dices/<diceId>; the node key is the ID.
    explicit Dice(const backend::DataSnapshot& snapshot);

    // The price without its currency letter; no value (logged) for an empty or
    // non-numeric price, so a broken entry can never be bought for nothing.
    std::optional<std::int32_t> RealPrice() const;
    bool IsCoinBased() const;
    bool IsGemBased() const;
    // A dice with status 0 is disabled unless the user owns it.
    bool IsDisabled(bool ownedByUser) const;

    bool operator==(const Dice&) const = default;

    std::string ID;
    std::string Price;
    std::int32_t Status = 0;
    std::int32_t TimesToPlay = 0;
};

} // namespace DatabaseEntities
