// The signed-in user's records in memory (profile, statistics, owned dice and
// the board catalogue), mirrored into the encrypted preference "cached-data" so
// that the next start shows them before the database answers.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/DatabaseEntities/Board.h"
#include "core/DatabaseEntities/OwnedDice.h"
#include "core/DatabaseEntities/Profile.h"
#include "core/DatabaseEntities/Stat.h"

class CachedData {
public:
    static constexpr const char* CACHED_DATA_KEY = "cached-data";

    // The stored form. A member without value was not in the document (or is not
    // written): restoring leaves the matching field as it was.
    struct SerializableCachedData {
        std::optional<DatabaseEntities::Profile::SerializableProfile> profile;
        std::optional<DatabaseEntities::Stat::SerializableStat> stat;
        std::optional<std::vector<DatabaseEntities::OwnedDice::SerializableOwnedDice>> ownedDices;
        std::optional<std::vector<DatabaseEntities::Board::SerializableBoard>> boards;

        // Members "profile", "stat", "ownedDices", "boards", in that order.
        nlohmann::ordered_json ToJson() const;
        // Reads the whole document: throws TwinFormatError for text that is not
        // JSON or a document of the wrong shape, so nothing half-read is used.
        static SerializableCachedData FromText(std::string_view text);

        bool operator==(const SerializableCachedData&) const = default;
    };

    // The stored form of the current state.
    SerializableCachedData ToSerializable() const;
    // Rebuilds each field whose member is present, as new records.
    void Apply(const SerializableCachedData& stored);

    std::shared_ptr<DatabaseEntities::Profile> profile;
    std::shared_ptr<DatabaseEntities::Stat> stat;
    std::vector<std::shared_ptr<DatabaseEntities::OwnedDice>> ownedDices;
    std::vector<std::shared_ptr<DatabaseEntities::Board>> boards;
};
