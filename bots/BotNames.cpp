// Reading and checking the names data.
#include "bots/BotNames.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/Logger.h"

namespace bots {
namespace {

constexpr std::string_view LOG_PREFIX = "MP:Names: ";
// Ties each key of the data to its gender. Keys of a country that are not listed here are ignored
// without a log entry.
constexpr std::array<std::pair<std::string_view, Megalytics::Gender>, 2> GENDER_KEYS = {
    std::pair{ std::string_view("male"), Megalytics::Gender::Male },
    std::pair{ std::string_view("female"), Megalytics::Gender::Female },
};

// Compares bytes with the ASCII ranges, so the locale has no say and the length limit is in bytes.
// "Ana" passes; "Ana-Maria" fails on the hyphen, and an accented letter in UTF-8 fails on its
// first byte.
bool IsName(const std::string& text)
{
    if (text.empty() || text.size() > BotNames::MAX_NAME_LENGTH) {
        return false;
    }
    for (const char c : text) {
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) {
            return false;
        }
    }
    return true;
}

void LogRejected(const std::string& what)
{
    Logger::LogError(std::string(LOG_PREFIX) + what);
}

// A bad entry costs only itself, and order and duplicates are kept. The where text, such as a
// country and key joined by a slash, tells the log which list was at fault.
std::vector<std::string> ReadList(const nlohmann::json& list, const std::string& where)
{
    std::vector<std::string> kept;
    if (!list.is_array()) {
        LogRejected(where + " is not a list");
        return kept;
    }
    for (const nlohmann::json& entry : list) {
        // The type is tested first because get would throw on an entry that is not a string.
        if (entry.is_string() && IsName(entry.get<std::string>())) {
            kept.push_back(entry.get<std::string>());
        } else {
            LogRejected(where + " holds " + entry.dump() + ", not a name");
        }
    }
    return kept;
}

} // namespace

const BotNames& BotNames::Shared()
{
    // Initialised once, even when several threads ask first together. A failed load is kept as
    // well: the names stay empty until the program ends.
    static const BotNames shared
        = Load(std::filesystem::path(BG_SOURCE_DIR) / "assets" / "bots" / "names.json");
    return shared;
}

BotNames BotNames::Load(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        LogRejected("cannot read " + file.string());
        return {};
    }
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str());
}

BotNames BotNames::Parse(std::string_view json)
{
    BotNames result;
    // With exceptions turned off, malformed text gives a discarded value, which is not an object,
    // so the check below covers both broken syntax and a wrong top-level type.
    const nlohmann::json document = nlohmann::json::parse(json, nullptr, false);
    if (!document.is_object()) {
        LogRejected("the names data is not an object");
        return result;
    }
    for (const auto& [country, lists] : document.items()) {
        if (!lists.is_object()) {
            LogRejected(country + " is not an object of lists");
            continue;
        }
        // Creates the country with two empty lists, so one that has only "male" still answers for
        // the other gender.
        ByGender& byGender = result.names[country];
        for (const auto& [key, gender] : GENDER_KEYS) {
            const auto list = lists.find(std::string(key));
            if (list != lists.end()) {
                byGender[static_cast<std::size_t>(gender)]
                    = ReadList(*list, country + "/" + std::string(key));
            }
        }
    }
    return result;
}

const std::vector<std::string>& BotNames::Get(std::string_view countryCode, Megalytics::Gender gender) const
{
    // Static, so the reference returned for an unknown country stays valid after the call.
    static const std::vector<std::string> NONE;
    const auto found = names.find(countryCode);
    return found == names.end() ? NONE : found->second[static_cast<std::size_t>(gender)];
}

} // namespace bots
