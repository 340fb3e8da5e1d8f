// The server's settings: where it listens and keeps data, its signing key and
// identity client id, the country table and the limits. Read from a JSON file;
// every setting has a default so the server starts with none.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace server {

struct ServerConfig {
    // Where the build wrote the boards' bundles (tools/artgen).
    static constexpr const char* SHIPPED_BUNDLES_DIR = BG_GENERATED_BUNDLE_DIR;

    std::string bindAddress = "0.0.0.0";
    std::uint16_t port = 8787;
    std::filesystem::path dataDir = "backgammon-data";
    // Folder with the asset-bundle manifest and bundles; empty: "<data>/bundles".
    std::filesystem::path bundlesDir;
    // The set the build made; copied into the bundle folder when that holds none
    // (see BundleFolder). Empty: nothing is copied.
    std::filesystem::path shippedBundlesDir = SHIPPED_BUNDLES_DIR;
    int threads = 2;

    // Empty: a random key is generated once and kept in "<data>/signing.key".
    std::string signingKey;
    std::string authIssuer = "backgammon-auth";
    std::string authAudience = "backgammon";
    std::string identityIssuer = "backgammon-identity";
    std::string identityClientId = "backgammon-web-client";
    std::int64_t tokenLifetimeSeconds = 3600;
    std::int64_t refreshLifetimeSeconds = 90LL * 24 * 3600;
    std::int64_t idTokenLifetimeSeconds = 600;
    int passwordIterations = 600000;

    // Address prefixes ("1.2.3.0/24" or "1.2.3.4") with their two-letter country code.
    std::vector<std::pair<std::string, std::string>> countryTable;
    std::string defaultCountry = "us";

    // The address clients reach this server at ("https://games.example"), for the
    // download addresses of stored files; empty: the address it listens on.
    std::string publicUrl;

    std::size_t maxMessageBytes = 256 * 1024;
    std::size_t maxPendingRequests = 1024;
    // Output waiting to go out to one client, in messages and in bytes; a client
    // this far behind is dropped.
    std::size_t maxSendQueueMessages = 100000;
    std::size_t maxSendQueueBytes = 4 * 1024 * 1024;
    int idleTimeoutSeconds = 60;
    std::size_t maxHttpBodyBytes = 2 * 1024 * 1024;
    std::size_t maxFileBytes = 1024 * 1024;
    std::size_t maxSupportMessageBytes = 4000;
    int supportMessagesPerHour = 10;

    // Password hashes run on their own threads, with this many waiting at most;
    // more are refused as too many requests.
    int hashingThreads = 2;
    std::size_t maxQueuedHashes = 32;
    // Attempts per caller in each window: password checks (account sign-in and
    // creation) per address and per account name, anonymous sign-ins per address.
    int rateLimitWindowSeconds = 60;
    int passwordAttemptsPerAddress = 20;
    int passwordAttemptsPerAccount = 10;
    int anonymousSignInsPerAddress = 60;

    // Reads a settings file over the defaults; throws with a clear message on a bad file.
    static ServerConfig Load(const std::filesystem::path& file);
    // Applies the keys of a JSON object text over this config. Throws on text that
    // is not a JSON object or a value of the wrong kind; an unknown key is logged.
    void Apply(const std::string& jsonText);

    std::filesystem::path BundlesDir() const { return bundlesDir.empty() ? dataDir / "bundles" : bundlesDir; }

    // The configured key, else the one kept in the data folder (created on first use).
    std::string ResolveSigningKey() const;
};

} // namespace server
