// Route bodies of the HTTP functions.
#include "server/functions/HttpFunctions.h"

#include <fmt/format.h>

#include <ctime>
#include <fstream>
#include <sstream>

#include "platform/engine/Log.h"
#include "platform/realtime/HostedServiceProtocol.h"
#include "server/ServerConfig.h"
#include "server/ServiceError.h"
#include "server/files/PathRules.h"
#include "server/http/HttpRouter.h"
#include "server/store/SqliteConnection.h"
#include "server/store/SqliteStatement.h"

namespace server {
namespace {

namespace protocol = realtime::HostedServiceProtocol;

// Serves small unauthenticated requests: a probe, the caller's country and time, support messages
// and asset bundles. AddRoutes registers handlers that use this object's database, settings,
// clock, country table and rate limiter. The support handler builds its own error replies, while
// the bundle handler reports a missing file by throwing ServiceError.
constexpr std::int64_t HOUR_MS = 3600 * 1000;
constexpr std::size_t MAX_EMAIL = 254;
constexpr std::size_t MAX_SUPPORT_UID = 64;

// Uses gmtime_r because it fills the caller's struct; gmtime shares one static result between
// threads. The division drops the milliseconds, which FormatIsoUtc adds back.
std::tm UtcParts(std::int64_t ms)
{
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    return parts;
}

// A missing key and an empty value look the same to the caller.
std::string QueryValue(const HttpRequest& request, const std::string& key)
{
    const auto found = request.query.find(key);
    return found == request.query.end() ? std::string() : found->second;
}

} // namespace

// The database, settings and clock are kept as references and must outlive this object. The
// country table and the limiter are built here from the settings.
HttpFunctions::HttpFunctions(SqliteConnection& db, const ServerConfig& config, const Clock& clock)
    : db(db)
    , config(config)
    , clock(clock)
    , countries(config.countryTable, config.defaultCountry)
    , supportLimiter(config.supportMessagesPerHour, HOUR_MS, clock)
    , bundlesDir(config.BundlesDir())
{
    const std::lock_guard lock(db.Mutex());
    db.Exec(
        "CREATE TABLE IF NOT EXISTS support_messages (id INTEGER PRIMARY KEY, received_ms INTEGER NOT NULL, "
        "address TEXT NOT NULL, email TEXT NOT NULL, uid TEXT NOT NULL, message TEXT NOT NULL)");
}

std::string HttpFunctions::FormatIsoUtc(std::int64_t ms)
{
    const auto parts = UtcParts(ms);
    // tm_year counts from 1900 and tm_mon from 0, hence the additions. 1700000000123 gives
    // "2023-11-14T22:13:20.123Z".
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", parts.tm_year + 1900, parts.tm_mon + 1,
        parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, ms % 1000);
}

std::string HttpFunctions::FormatHttpDate(std::int64_t ms)
{
    // The names are spelled out because the header needs English ones whatever the locale; the
    // order follows tm_wday, where Sunday is 0. 1700000000000 gives "Tue, 14 Nov 2023 22:13:20
    // GMT".
    static constexpr const char* DAYS[] = { "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat" };
    static constexpr const char* MONTHS[]
        = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
    const auto parts = UtcParts(ms);
    return fmt::format("{}, {:02} {} {:04} {:02}:{:02}:{:02} GMT", DAYS[parts.tm_wday], parts.tm_mday,
        MONTHS[parts.tm_mon], parts.tm_year + 1900, parts.tm_hour, parts.tm_min, parts.tm_sec);
}

// The handlers capture this, so the object must live as long as the router may call them.
void HttpFunctions::AddRoutes(HttpRouter& router)
{
    router.Add("GET", protocol::PROBE, HttpRouter::Match::Exact, [this](const HttpRequest&) {
        HttpResponse response;
        // A 204 reply has no body, so the content type is cleared as well.
        response.status = 204;
        response.contentType.clear();
        response.headers.emplace_back("Date", FormatHttpDate(clock.NowMs()));
        return response;
    });

    router.Add("GET", protocol::GEO_LOCATION, HttpRouter::Match::Exact, [this](const HttpRequest& request) {
        return HttpResponse::Json(
            { { "ip", request.remoteAddress }, { "country_code", countries.Lookup(request.remoteAddress) },
                { "time", FormatIsoUtc(clock.NowMs()) } });
    });

    // One handler serves both GET and POST, and takes its fields from the query in either case.
    const auto support = [this](const HttpRequest& request) {
        const std::string email = QueryValue(request, "email");
        const std::string uid = QueryValue(request, "uid");
        const std::string message = QueryValue(request, "message");
        // The email and message are required, while uid may be empty. The limits count bytes, not
        // characters, so accented text reaches them sooner.
        if (email.empty() || email.size() > MAX_EMAIL || email.find('@') == std::string::npos
            || message.empty() || message.size() > config.maxSupportMessageBytes
            || uid.size() > MAX_SUPPORT_UID) {
            return HttpResponse::Json({ { "type", "error" }, { "message", "invalid support message" } }, 400);
        }
        // Asked only after validation, so a malformed message never reaches the limiter. The limit
        // is per remote address, and callers behind one address share it.
        if (!supportLimiter.Allow(request.remoteAddress)) {
            return HttpResponse::Json({ { "type", "error" }, { "message", "too many messages" } }, 429);
        }
        {
            // Taken only for the insert, so refused messages never wait for the database.
            const std::lock_guard lock(db.Mutex());
            SqliteStatement insert(db,
                "INSERT INTO support_messages (received_ms, address, email, uid, message) VALUES (?, ?, ?, "
                "?, ?)");
            insert.Bind(1, clock.NowMs())
                .Bind(2, request.remoteAddress)
                .Bind(3, email)
                .Bind(4, uid)
                .Bind(5, message);
            insert.Run();
        }
        return HttpResponse::Json({ { "type", "success" } });
    };
    router.Add("GET", protocol::SUPPORT, HttpRouter::Match::Exact, support);
    router.Add("POST", protocol::SUPPORT, HttpRouter::Match::Exact, support);

    router.Add(
        "GET", protocol::BUNDLES_PREFIX, HttpRouter::Match::Prefix, [this](const HttpRequest& request) {
            std::string name;
            // Decoding comes before splitting so that the segment checks see the real characters:
            // "%2e%2e" is judged as ".." and "%2F" as a separator. A plus sign stays a plus, since
            // it means a space only in queries.
            HttpRequest::PercentDecode(
                request.path.substr(std::string_view(protocol::BUNDLES_PREFIX).size()), name, false);
            const auto segments = PathRules::Split(name);
            if (segments.empty()) {
                throw ServiceError::NotFound("no such bundle");
            }
            // Valid segments can still pass through a link that leaves the bundle folder. A
            // missing file and one outside give the same reply.
            const auto file = PathRules::ResolveInside(bundlesDir, segments);
            if (!file) {
                throw ServiceError::NotFound("no such bundle");
            }
            std::ifstream in(*file, std::ios::binary);
            std::stringstream bytes;
            bytes << in.rdbuf();
            const bool json = file->extension() == ".json";
            return HttpResponse::Bytes(bytes.str(), json ? "application/json" : "application/octet-stream");
        });
}

} // namespace server
