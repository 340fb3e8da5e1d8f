// A stake table of the board catalogue (boards/<boardId>) and its
// serialisable twin for the local cache.
#pragma once

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "core/DatabaseEntities/RecordFormatError.h"
#include "core/DatabaseEntities/TwinJson.h"
#include "platform/backend/DataSnapshot.h"

namespace DatabaseEntities {

class Board {
public:
    struct SerializableBoard {
        std::int32_t at = 0;
        std::string n;
        std::int32_t d = 0;
        std::int32_t g = 0;
        std::int32_t gt = 0;
        std::int32_t l = 0;
        std::int32_t p = 0;
        std::int32_t s = 0;
        std::string ID;

        static const std::array<TwinField<SerializableBoard>, 9> FIELDS;

        nlohmann::ordered_json ToJson() const;
        // Throws TwinFormatError for a document of the wrong shape.
        static SerializableBoard FromJson(const nlohmann::ordered_json& object);

        bool operator==(const SerializableBoard&) const = default;
    };

    Board() = default;
    // From the node's map, to which the reader has added the node key as "ID".
    // Every key but "ID" is required; throws RecordFormatError (see RecordReader).
    explicit Board(const nlohmann::json& map);
    // From boards/<boardId>; the node key is the ID.
    explicit Board(const backend::DataSnapshot& snapshot);
    explicit Board(const SerializableBoard& twin);

    SerializableBoard ToSerializable() const;

    // The highest cube value: 2 to the power DoubleCount; 0 when there is no
    // doubling or the value does not fit a positive 32-bit integer.
    std::int32_t MaximumDouble() const;
    // ID without "b-", the key of the board-limit rules.
    std::string GetBinaryName() const;
    // Price doubled DoubleCount times, times 3 for a triple win, in 64 bits
    // (held at the 64-bit limits rather than overflowing).
    std::int64_t MaxWinAmount() const;
    // MaxWinAmount as shown on the table card: plain below 10,000, else short (192K).
    std::string MaxWin() const;

    bool operator==(const Board&) const = default;

    std::int32_t ActionTime = 0;
    std::string Name;
    std::int32_t DoubleCount = 0;
    std::int32_t MinimumGem = 0;
    std::int32_t GlobalTime = 0;
    std::int32_t Level = 0;
    std::int32_t Price = 0;
    std::int32_t Speed = 0;
    std::string ID;
};

} // namespace DatabaseEntities
