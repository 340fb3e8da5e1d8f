// The plain HTTP functions on the server's port: the connectivity probe
// "/gen_204", "/geoLocation" (address, country, server time), "/support"
// (messages stored as data, capped and rate-limited) and the asset bundles.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "server/Clock.h"
#include "server/functions/CountryTable.h"
#include "server/http/RateLimiter.h"

namespace server {

class HttpRouter;
class SqliteConnection;
struct ServerConfig;

class HttpFunctions {
public:
    HttpFunctions(SqliteConnection& db, const ServerConfig& config, const Clock& clock);

    void AddRoutes(HttpRouter& router);

    // ISO 8601 in UTC with milliseconds and "Z".
    static std::string FormatIsoUtc(std::int64_t ms);
    // The RFC 7231 date form of the "Date" header.
    static std::string FormatHttpDate(std::int64_t ms);

private:
    SqliteConnection& db;
    const ServerConfig& config;
    const Clock& clock;
    CountryTable countries;
    RateLimiter supportLimiter;
    std::filesystem::path bundlesDir;
};

} // namespace server
