// Settings file reading (bad files refused with the reason, unknown keys
// reported) and the kept signing key.
#include "server/ServerConfig.h"

#include <sys/stat.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <stdexcept>

#include "platform/engine/Log.h"
#include "server/SecureRandom.h"

namespace server {
namespace {

// Reads keys of a settings object and remembers which ones it knew, so that a
// misspelt key is reported instead of silently doing nothing.
class SettingsReader {
public:
    // Keeps a reference only, so the JSON value must outlive the reader.
    explicit SettingsReader(const nlohmann::json& json)
        : json(json)
    {
    }

    // Returns whether the key was present. An absent key leaves the target as it was, which is how
    // defaults survive. The key is noted as known before the lookup, so being absent makes no
    // difference to that.
    template <typename T> bool Read(const char* key, T& target)
    {
        known.insert(key);
        if (!json.contains(key)) {
            return false;
        }
        try {
            target = json.at(key).get<T>();
        } catch (const nlohmann::json::exception&) {
            throw std::invalid_argument(std::string("setting \"") + key + "\" has the wrong type");
        }
        return true;
    }

    // Goes through the string version, which also notes the key and checks the type; the path is
    // assigned only when a text was found.
    bool Read(const char* key, std::filesystem::path& target)
    {
        std::string text;
        if (!Read(key, text)) {
            return false;
        }
        target = text;
        return true;
    }

    // Only meaningful after the last Read: a key not yet asked for would be reported as unknown.
    void WarnAboutUnknownKeys() const
    {
        for (const auto& [key, value] : json.items()) {
            if (!known.contains(key)) {
                engine::Log::Warning("server: unknown setting \"" + key + "\" ignored");
            }
        }
    }

private:
    const nlohmann::json& json;
    std::set<std::string, std::less<>> known;
};

nlohmann::json ParseSettings(const std::string& jsonText)
{
    nlohmann::json json;
    try {
        json = nlohmann::json::parse(jsonText);
    } catch (const nlohmann::json::parse_error& error) {
        // The library's text starts with its own error id in brackets; the rest names the place.
        std::string reason = error.what();
        const auto bracket = reason.find("] ");
        if (bracket != std::string::npos) {
            reason = reason.substr(bracket + 2);
        }
        throw std::invalid_argument("settings are not valid JSON: " + reason);
    }
    // Valid JSON can also be an array, a number or null, none of which has keys to read.
    if (!json.is_object()) {
        throw std::invalid_argument("settings must be a JSON object");
    }
    return json;
}

} // namespace

// Starts from the defaults and lays the file's keys over them. Errors from Apply are thrown again
// with the file's path in front, since Apply sees only text.
ServerConfig ServerConfig::Load(const std::filesystem::path& file)
{
    std::ifstream in(file);
    if (!in) {
        throw std::invalid_argument("cannot read settings file " + file.string());
    }
    std::stringstream text;
    text << in.rdbuf();
    ServerConfig config;
    try {
        // An empty file arrives here as empty text, which the parser refuses like any other bad
        // JSON.
        config.Apply(text.str());
    } catch (const std::invalid_argument& error) {
        throw std::invalid_argument("settings file " + file.string() + ": " + error.what());
    }
    return config;
}

// Fields are written one by one as their keys are read and the range checks come late, so a throw
// can leave this object partly changed. Load avoids that by dropping its local config. A new
// setting needs a Read call before the unknown-key warning.
void ServerConfig::Apply(const std::string& jsonText)
{
    const auto json = ParseSettings(jsonText);
    SettingsReader settings(json);
    settings.Read("bindAddress", bindAddress);
    // Read as an int so that the range can be checked before narrowing: 70000 is refused here,
    // where a 16-bit cast would have turned it into 4464.
    int portValue = 0;
    if (settings.Read("port", portValue)) {
        if (portValue < 0 || portValue > 65535) {
            throw std::invalid_argument("setting \"port\" must be 0 to 65535");
        }
        port = static_cast<std::uint16_t>(portValue);
    }
    settings.Read("dataDir", dataDir);
    settings.Read("bundlesDir", bundlesDir);
    settings.Read("shippedBundlesDir", shippedBundlesDir);
    settings.Read("threads", threads);
    settings.Read("signingKey", signingKey);
    settings.Read("authIssuer", authIssuer);
    settings.Read("authAudience", authAudience);
    settings.Read("identityIssuer", identityIssuer);
    settings.Read("identityClientId", identityClientId);
    settings.Read("tokenLifetimeSeconds", tokenLifetimeSeconds);
    settings.Read("refreshLifetimeSeconds", refreshLifetimeSeconds);
    settings.Read("idTokenLifetimeSeconds", idTokenLifetimeSeconds);
    settings.Read("passwordIterations", passwordIterations);
    // The JSON object maps prefix to country code. When present it replaces the whole table
    // instead of adding to it, and the entries end up sorted by prefix text, not in file order.
    std::map<std::string, std::string> table;
    if (settings.Read("countryTable", table)) {
        countryTable.assign(table.begin(), table.end());
    }
    settings.Read("defaultCountry", defaultCountry);
    settings.Read("publicUrl", publicUrl);
    settings.Read("maxMessageBytes", maxMessageBytes);
    settings.Read("maxPendingRequests", maxPendingRequests);
    settings.Read("maxSendQueueMessages", maxSendQueueMessages);
    settings.Read("maxSendQueueBytes", maxSendQueueBytes);
    settings.Read("idleTimeoutSeconds", idleTimeoutSeconds);
    settings.Read("maxHttpBodyBytes", maxHttpBodyBytes);
    settings.Read("maxFileBytes", maxFileBytes);
    settings.Read("maxSupportMessageBytes", maxSupportMessageBytes);
    settings.Read("supportMessagesPerHour", supportMessagesPerHour);
    settings.Read("hashingThreads", hashingThreads);
    settings.Read("maxQueuedHashes", maxQueuedHashes);
    settings.Read("rateLimitWindowSeconds", rateLimitWindowSeconds);
    settings.Read("passwordAttemptsPerAddress", passwordAttemptsPerAddress);
    settings.Read("passwordAttemptsPerAccount", passwordAttemptsPerAccount);
    settings.Read("anonymousSignInsPerAddress", anonymousSignInsPerAddress);
    settings.WarnAboutUnknownKeys();
    // Checked on the final values, whether they came from the text or were there before. With
    // threads at 0, for instance, Start would create no thread to serve the network.
    if (threads < 1 || hashingThreads < 1 || passwordIterations < 1 || tokenLifetimeSeconds < 1
        || idleTimeoutSeconds < 1 || rateLimitWindowSeconds < 1) {
        throw std::invalid_argument(
            "threads, hashingThreads, passwordIterations, lifetimes, time-outs and windows must be positive");
    }
    if (!publicUrl.empty() && !publicUrl.starts_with("http://") && !publicUrl.starts_with("https://")) {
        throw std::invalid_argument("setting \"publicUrl\" must start with http:// or https://");
    }
}

// A configured key wins and the file is then not touched. Otherwise the first line of the kept
// file is used, and a new key is made when that file is missing, unreadable or too short.
std::string ServerConfig::ResolveSigningKey() const
{
    if (!signingKey.empty()) {
        return signingKey;
    }
    const auto file = dataDir / "signing.key";
    std::ifstream in(file);
    std::string key;
    if (in && std::getline(in, key) && key.size() >= 32) {
        return key;
    }
    std::filesystem::create_directories(dataDir);
    // 32 random bytes make 64 hex digits, well over the 32 characters asked of a kept key, so the
    // next start accepts it.
    key = SecureRandom::Hex(32);
    {
        std::ofstream out(file, std::ios::trunc);
        out << key << '\n';
        if (!out) {
            throw std::runtime_error("cannot write " + file.string());
        }
    }
    ::chmod(file.c_str(), S_IRUSR | S_IWUSR);
    return key;
}

} // namespace server
