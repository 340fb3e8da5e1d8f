// Settings file reading and the kept signing key.
#include "server/ServerConfig.h"

#include <sys/stat.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "server/SecureRandom.h"

namespace server {
namespace {

template <typename T> void Read(const nlohmann::json& json, const char* key, T& target)
{
    if (json.contains(key)) {
        try {
            target = json.at(key).get<T>();
        } catch (const nlohmann::json::exception&) {
            throw std::invalid_argument(std::string("setting \"") + key + "\" has the wrong type");
        }
    }
}

} // namespace

ServerConfig ServerConfig::Load(const std::filesystem::path& file)
{
    std::ifstream in(file);
    if (!in) {
        throw std::invalid_argument("cannot read settings file " + file.string());
    }
    std::stringstream text;
    text << in.rdbuf();
    ServerConfig config;
    config.Apply(text.str());
    return config;
}

void ServerConfig::Apply(const std::string& jsonText)
{
    const auto json = nlohmann::json::parse(jsonText, nullptr, false);
    if (!json.is_object()) {
        throw std::invalid_argument("settings must be a JSON object");
    }
    Read(json, "bindAddress", bindAddress);
    if (json.contains("port")) {
        int value = 0;
        Read(json, "port", value);
        if (value < 0 || value > 65535) {
            throw std::invalid_argument("setting \"port\" must be 0 to 65535");
        }
        port = static_cast<std::uint16_t>(value);
    }
    std::string path;
    if (json.contains("dataDir")) {
        Read(json, "dataDir", path);
        dataDir = path;
    }
    if (json.contains("bundlesDir")) {
        Read(json, "bundlesDir", path);
        bundlesDir = path;
    }
    if (json.contains("shippedBundlesDir")) {
        Read(json, "shippedBundlesDir", path);
        shippedBundlesDir = path;
    }
    Read(json, "threads", threads);
    Read(json, "signingKey", signingKey);
    Read(json, "authIssuer", authIssuer);
    Read(json, "authAudience", authAudience);
    Read(json, "identityIssuer", identityIssuer);
    Read(json, "identityClientId", identityClientId);
    Read(json, "tokenLifetimeSeconds", tokenLifetimeSeconds);
    Read(json, "refreshLifetimeSeconds", refreshLifetimeSeconds);
    Read(json, "idTokenLifetimeSeconds", idTokenLifetimeSeconds);
    Read(json, "passwordIterations", passwordIterations);
    if (json.contains("countryTable")) {
        std::map<std::string, std::string> table;
        Read(json, "countryTable", table);
        countryTable.assign(table.begin(), table.end());
    }
    Read(json, "defaultCountry", defaultCountry);
    Read(json, "maxMessageBytes", maxMessageBytes);
    Read(json, "maxPendingRequests", maxPendingRequests);
    Read(json, "maxSendQueueMessages", maxSendQueueMessages);
    Read(json, "idleTimeoutSeconds", idleTimeoutSeconds);
    Read(json, "maxHttpBodyBytes", maxHttpBodyBytes);
    Read(json, "maxFileBytes", maxFileBytes);
    Read(json, "maxSupportMessageBytes", maxSupportMessageBytes);
    Read(json, "supportMessagesPerHour", supportMessagesPerHour);
    if (threads < 1 || passwordIterations < 1 || tokenLifetimeSeconds < 1 || idleTimeoutSeconds < 1) {
        throw std::invalid_argument("threads, passwordIterations, lifetimes and time-outs must be positive");
    }
}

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
