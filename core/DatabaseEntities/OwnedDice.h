// A dice the user owns (users/<userId>/dices/<diceId>) with the plays it has
// left, and its serialisable twin for the local cache.
#pragma once

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "core/DatabaseEntities/Dice.h"
#include "core/DatabaseEntities/RecordFormatError.h"
#include "core/DatabaseEntities/TwinJson.h"
#include "platform/backend/DataSnapshot.h"

namespace DatabaseEntities {

class OwnedDice {
public:
    struct SerializableOwnedDice {
        std::int32_t t = 0;
        std::string ID;

        static const std::array<TwinField<SerializableOwnedDice>, 2> FIELDS;

        nlohmann::ordered_json ToJson() const;
        // Throws TwinFormatError for a document of the wrong shape.
        static SerializableOwnedDice FromJson(const nlohmann::ordered_json& object);

        bool operator==(const SerializableOwnedDice&) const = default;
    };

    OwnedDice() = default;
    // From the node's map, to which the reader has added the node key as "ID".
    // "t" and "ID" are required; throws RecordFormatError (see RecordReader).
    explicit OwnedDice(const nlohmann::json& map);
    // From users/<userId>/dices/<diceId>; the node key is the ID.
    explicit OwnedDice(const backend::DataSnapshot& snapshot);
    explicit OwnedDice(const SerializableOwnedDice& twin);
    // A newly bought catalogue dice with all its plays.
    explicit OwnedDice(const Dice& dice);

    SerializableOwnedDice ToSerializable() const;

    bool operator==(const OwnedDice&) const = default;

    std::int32_t PlayCount = 0;
    std::string ID;
};

} // namespace DatabaseEntities
