// The HTTP routes of the auth, identity and file-store services: JSON bodies in
// and out, the caller's access token in "Authorization: Bearer". Password checks
// run on the hashing pool; they and anonymous sign-ins are rate-limited.
#pragma once

#include <mutex>
#include <string>

#include "server/http/RateLimiter.h"

namespace server {

class AuthService;
class Clock;
class FileStore;
class HttpRouter;
class IdentityService;
struct ServerConfig;

class ServiceRoutes {
public:
    ServiceRoutes(AuthService& auth, IdentityService& identity, FileStore& files, const ServerConfig& config,
        const Clock& clock);

    void AddTo(HttpRouter& router);

    // The address download addresses start with ("http://host:port"); set once
    // the server knows the port it listens on.
    void SetPublicUrl(std::string url);

private:
    std::string PublicUrl() const;

    AuthService& auth;
    IdentityService& identity;
    FileStore& files;
    RateLimiter anonymousSignIns;
    RateLimiter passwordsByAddress;
    RateLimiter passwordsByAccount;
    mutable std::mutex urlMutex;
    std::string publicUrl;
};

} // namespace server
