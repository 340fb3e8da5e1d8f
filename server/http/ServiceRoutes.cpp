// Request decoding and reply encoding for the services, and the rate limits of
// the routes anyone can call; the services' own checks live in the services.
#include "server/http/ServiceRoutes.h"

#include <nlohmann/json.hpp>

#include "platform/realtime/HostedServiceProtocol.h"
#include "server/ServerConfig.h"
#include "server/ServiceError.h"
#include "server/auth/AuthService.h"
#include "server/auth/IdentityService.h"
#include "server/files/FileStore.h"
#include "server/http/HttpRouter.h"

namespace server {
namespace {

namespace protocol = realtime::HostedServiceProtocol;

// Translates between HTTP and the auth, identity and file services. Handlers run on worker threads
// and decode input with small helpers that throw ServiceError, which the router's Guard turns into
// a reply, so no handler checks for failure itself. Password routes do their cheap checks first
// and return the slow part as hashing work. The limiters and the public address are state shared
// between requests; the limiters lock internally and the address has its own mutex.
void Limit(RateLimiter& limiter, const std::string& key)
{
    if (!limiter.Allow(key)) {
        throw ServiceError::RateLimited("too many requests, try again later");
    }
}

// Parsing is told not to throw: malformed text gives a discarded value, which is not an object.
// One check thus refuses bad JSON, an empty body, and arrays or plain values alike.
nlohmann::json Body(const HttpRequest& request)
{
    auto body = nlohmann::json::parse(request.body, nullptr, false);
    if (!body.is_object()) {
        throw ServiceError::InvalidArgument("the body must be a JSON object");
    }
    return body;
}

// A missing key and one of another type, such as a number or null, get the same error. An empty
// text passes and is left to the service. The body must be an object, as Body ensures.
std::string Text(const nlohmann::json& body, const char* key)
{
    if (!body.contains(key) || !body[key].is_string()) {
        throw ServiceError::InvalidArgument(std::string("\"") + key + "\" must be a text");
    }
    return body[key].get<std::string>();
}

HttpResponse SessionReply(const AuthSession& session)
{
    return HttpResponse::Json({ { protocol::KEY_UID, session.uid }, { protocol::KEY_TOKEN, session.token },
        { protocol::KEY_REFRESH_TOKEN, session.refreshToken },
        { protocol::KEY_EXPIRES_AT, session.expiresAtSeconds } });
}

// Returns the uid the token was verified for, so file handlers take the user from the token and
// not from a path or body.
std::string SignedInUid(AuthService& auth, const HttpRequest& request)
{
    const auto uid = auth.VerifyAccessToken(request.BearerToken());
    if (!uid) {
        throw ServiceError::Unauthenticated("a valid access token is required");
    }
    return *uid;
}

// The path must start with the prefix, which holds for routes added with Match::Prefix and this
// same constant. Only the remainder is decoded; a decoding failure becomes an invalid-argument
// reply.
std::string FilePath(const HttpRequest& request, const char* prefix)
{
    std::string path;
    if (!HttpRequest::PercentDecode(request.path.substr(std::string_view(prefix).size()), path, false)) {
        throw ServiceError::InvalidArgument("invalid file path");
    }
    return path;
}

} // namespace

ServiceRoutes::ServiceRoutes(AuthService& auth, IdentityService& identity, FileStore& files,
    const ServerConfig& config, const Clock& clock)
    : auth(auth)
    , identity(identity)
    , files(files)
    , anonymousSignIns(config.anonymousSignInsPerAddress, config.rateLimitWindowSeconds * 1000LL, clock)
    , passwordsByAddress(config.passwordAttemptsPerAddress, config.rateLimitWindowSeconds * 1000LL, clock)
    , passwordsByAccount(config.passwordAttemptsPerAccount, config.rateLimitWindowSeconds * 1000LL, clock)
{
}

void ServiceRoutes::SetPublicUrl(std::string url)
{
    const std::lock_guard lock(urlMutex);
    publicUrl = std::move(url);
}

// Returns a copy made under the lock, so a caller's text stays valid if SetPublicUrl replaces the
// address meanwhile.
std::string ServiceRoutes::PublicUrl() const
{
    const std::lock_guard lock(urlMutex);
    return publicUrl;
}

// The handlers capture this, and the hashing work does too, so this object must outlive the router
// and any work still queued. Routes are to be added before requests are served, as the router's
// list has no lock.
void ServiceRoutes::AddTo(HttpRouter& router)
{
    using Match = HttpRouter::Match;
    router.Add("POST", protocol::AUTH_ANONYMOUS, Match::Exact, [this](const HttpRequest& request) {
        // Counted before the sign-in, so a refused call never reaches the auth service.
        Limit(anonymousSignIns, request.remoteAddress);
        return SessionReply(auth.SignInAnonymously());
    });
    router.Add("POST", protocol::AUTH_REFRESH, Match::Exact, [this](const HttpRequest& request) {
        return SessionReply(auth.Refresh(Text(Body(request), protocol::KEY_REFRESH_TOKEN)));
    });
    router.Add("POST", protocol::AUTH_LOOKUP, Match::Exact, [this](const HttpRequest& request) {
        const auto user = auth.Lookup(request.BearerToken());
        return HttpResponse::Json({ { protocol::KEY_UID, user.uid },
            { protocol::KEY_ANONYMOUS, user.anonymous }, { protocol::KEY_PROVIDERS, user.providers } });
    });
    router.Add(
        "POST", protocol::AUTH_SIGN_IN_WITH_IDENTITY, Match::Exact, [this](const HttpRequest& request) {
            return SessionReply(auth.SignInWithIdentity(Text(Body(request), protocol::KEY_ID_TOKEN)));
        });
    router.Add("POST", protocol::AUTH_LINK_WITH_IDENTITY, Match::Exact, [this](const HttpRequest& request) {
        // The bearer token names the session to link and the body's token the identity; the token
        // is passed on unchecked here, and the auth service decides on it.
        return SessionReply(
            auth.LinkWithIdentity(request.BearerToken(), Text(Body(request), protocol::KEY_ID_TOKEN)));
    });

    // The password routes check their limits here, before a hash is queued.
    router.Add("POST", protocol::IDENTITY_ACCOUNTS, Match::Exact, [this](const HttpRequest& request) {
        const auto body = Body(request);
        auto name = Text(body, protocol::KEY_NAME);
        auto password = Text(body, protocol::KEY_PASSWORD);
        // Comes after the fields are read, so a malformed body is refused without using up an
        // attempt.
        Limit(passwordsByAddress, request.remoteAddress);
        // The work runs on another thread after this handler has returned, so it owns its texts
        // instead of referring to the locals. What it throws is caught by the session's Guard.
        return HttpResponse::AfterHashing([this, name = std::move(name), password = std::move(password)] {
            identity.CreateAccount(name, password);
            return HttpResponse::Json(nlohmann::json::object(), 201);
        });
    });
    router.Add("POST", protocol::IDENTITY_TOKEN, Match::Exact, [this](const HttpRequest& request) {
        const auto body = Body(request);
        auto name = Text(body, protocol::KEY_NAME);
        auto password = Text(body, protocol::KEY_PASSWORD);
        auto clientId = Text(body, protocol::KEY_CLIENT_ID);
        Limit(passwordsByAddress, request.remoteAddress);
        // The address is checked first, so calls refused there do not count against the account.
        // With a limit of 5 per account, a sixth attempt on one name in a window is refused even
        // from a new address. Attempts count whether or not the password proves right, since the
        // result is not known yet.
        Limit(passwordsByAccount, name);
        return HttpResponse::AfterHashing(
            [this, name = std::move(name), password = std::move(password), clientId = std::move(clientId)] {
                return HttpResponse::Json(
                    { { protocol::KEY_ID_TOKEN, identity.IssueIdToken(name, password, clientId) } });
            });
    });

    // Download addresses start with the configured address, never with what the caller sent as Host.
    router.Add("PUT", protocol::FILES_PREFIX, Match::Prefix, [this](const HttpRequest& request) {
        // The token is verified before the path is decoded, so a caller without a valid one gets
        // the same answer for good and bad paths.
        const auto uid = SignedInUid(auth, request);
        return HttpResponse::Json({ { protocol::KEY_DOWNLOAD_URL,
            files.Put(uid, FilePath(request, protocol::FILES_PREFIX), request.body, PublicUrl()) } });
    });
    router.Add("GET", protocol::FILES_PREFIX, Match::Prefix, [this](const HttpRequest& request) {
        const auto uid = SignedInUid(auth, request);
        return HttpResponse::Bytes(
            files.Read(uid, FilePath(request, protocol::FILES_PREFIX)), "application/octet-stream");
    });
    router.Add("GET", protocol::FILES_URL_PREFIX, Match::Prefix, [this](const HttpRequest& request) {
        // Gives the same kind of reply as an upload, but for a file already stored, and without
        // sending its content.
        const auto uid = SignedInUid(auth, request);
        return HttpResponse::Json({ { protocol::KEY_DOWNLOAD_URL,
            files.DownloadUrl(uid, FilePath(request, protocol::FILES_URL_PREFIX), PublicUrl()) } });
    });
    router.Add("GET", protocol::BLOBS_PREFIX, Match::Prefix, [this](const HttpRequest& request) {
        // No access token is read here: the rest of the path is itself the token that selects the
        // file, passed on without decoding.
        return HttpResponse::Bytes(
            files.ReadByToken(request.path.substr(std::string_view(protocol::BLOBS_PREFIX).size())),
            "application/octet-stream");
    });
}

} // namespace server
