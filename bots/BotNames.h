// The given names bots bear, per country and gender, read once from the names data shipped with the
// game (assets/bots/names.json: an object of country code -> { "female": [...], "male": [...] }).
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "bots/Megalytics.h"

namespace bots {

class BotNames {
public:
    // A name is 1 to this many Latin letters, nothing else.
    static constexpr std::size_t MAX_NAME_LENGTH = 32;

    // The game's names, from assets/bots/names.json, read at first use.
    static const BotNames& Shared();
    // Reads a names file; one that is missing or not an object of names logs an error and gives none.
    static BotNames Load(const std::filesystem::path& file);
    // From JSON text; entries that are not names are logged and left out, the rest kept.
    static BotNames Parse(std::string_view json);

    // Empty when the data has no list for them.
    const std::vector<std::string>& Get(std::string_view countryCode, Megalytics::Gender gender) const;

private:
    // Indexed by Megalytics::Gender.
    using ByGender = std::array<std::vector<std::string>, 2>;

    std::map<std::string, ByGender, std::less<>> names;
};

} // namespace bots
