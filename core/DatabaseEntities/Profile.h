// The signed-in user's profile record (users/<userId>/profile) and its
// serialisable twin, used by the local cache and by the profile upload.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "core/DatabaseEntities/RecordFormatError.h"
#include "core/DatabaseEntities/TwinJson.h"
#include "platform/backend/DataSnapshot.h"

namespace DatabaseEntities {

class Profile {
public:
    // The app's version name, carried by every profile twin.
    static constexpr const char* VERSION_NAME = "3.9";

    // Members are named by their keys, in the order they are written.
    struct SerializableProfile {
        std::int32_t bC = 0;
        std::string Ab;
        std::string aId;
        std::string d;
        std::string n;
        std::string cc;
        std::int32_t bG = 0;
        std::int64_t xp = 0;
        std::int32_t cFc = 0;
        std::int32_t rf = 0;
        std::int64_t jTs = 0;
        std::int64_t lFc = 0;
        std::int64_t nFc = 0;
        std::string cm;
        std::int64_t llt = 0;
        std::int32_t rate = 0;
        std::string uid;
        std::string fcm;
        std::string fb;
        std::string bd;
        std::string v = VERSION_NAME;

        static const std::array<TwinField<SerializableProfile>, 21> FIELDS;

        nlohmann::ordered_json ToJson() const;
        // What the profile upload writes key by key: every member but "cm", which
        // only the server sets (the player may only remove it).
        nlohmann::ordered_json ToUploadJson() const;
        // Throws TwinFormatError for a document of the wrong shape.
        static SerializableProfile FromJson(const nlohmann::ordered_json& object);

        bool operator==(const SerializableProfile&) const = default;
    };

    Profile() = default;
    // From the node's key/value map. Throws RecordFormatError for a node that
    // is not a map, a missing required key or a value of the wrong kind; the
    // bad keys are logged first (see RecordReader).
    explicit Profile(const nlohmann::json& map);
    explicit Profile(const backend::DataSnapshot& snapshot);
    explicit Profile(const SerializableProfile& twin);

    SerializableProfile ToSerializable() const;

    // BirthDate as month-day-year when it is a real calendar date; no value when
    // missing, too short or malformed (a malformed one is logged).
    std::optional<std::chrono::year_month_day> ParseBirthDate() const;
    // Whole years on the server date; -1 without a valid birth date. Needs the
    // server clock.
    std::int32_t Age() const;

    bool operator==(const Profile&) const = default;

    std::int32_t CoinBalance = 0;
    std::string ActiveBoards;
    std::string AvatarId;
    std::string Name;
    std::string CountryCode;
    std::int32_t GemBalance = 0;
    std::int64_t XP = 0;
    std::int32_t CurrentFreeCoin = 0;
    std::int32_t rate = 0;
    std::int32_t rateForce = 0;
    std::int64_t JoinTimeStamp = 0;
    std::int64_t LastFreeCoinTimeStamp = 0;
    std::int64_t NextFreeCoinTimeStamp = 0;
    std::int64_t LastLogonTime = 0;
    std::string currentMatch;
    std::string uid;
    std::string fcmToken;
    std::string deviceModel;
    std::string fb;
    std::string BirthDate;
};

} // namespace DatabaseEntities
