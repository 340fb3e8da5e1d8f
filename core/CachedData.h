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
#include "platform/engine/RoutineHandle.h"

class CachedData {
public:
    static constexpr const char* CACHED_DATA_KEY = "cached-data";

    // Empty: no records, empty lists.
    CachedData() = default;
    // Save routines refer to the cache they were started on.
    CachedData(const CachedData&) = delete;
    CachedData& operator=(const CachedData&) = delete;

    // Reads "cached-data" when it exists and rebuilds each record it holds. The
    // whole document is read before any field changes: one that is not JSON, or
    // not of the stored form, is logged and raised as TwinFormatError with every
    // field untouched. The document stays where it is (its presence marks an
    // earlier run); the next save replaces it.
    void Restore();
    // In the next frame, writes the state of that frame to "cached-data" and the
    // store to storage; saves started in one frame thus write the same state.
    // Through the shared routine launcher; nothing is written once the cache is gone.
    engine::RoutineHandle Save();
    // Writes the current state now.
    void Write() const;
    // Drops the records and the owned dice, and the boards when includingBoards;
    // deletes "cached-data" and writes the store to storage.
    void Reset(bool includingBoards);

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

private:
    // Expires with the cache; a pending save checks it.
    std::shared_ptr<const char> lifeToken = std::make_shared<const char>('\0');
};
