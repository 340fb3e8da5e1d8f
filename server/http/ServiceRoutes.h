// The HTTP routes of the auth, identity and file-store services: JSON bodies in
// and out, the caller's access token in "Authorization: Bearer".
#pragma once

namespace server {

class AuthService;
class FileStore;
class HttpRouter;
class IdentityService;

class ServiceRoutes {
public:
    static void Add(HttpRouter& router, AuthService& auth, IdentityService& identity, FileStore& files);
};

} // namespace server
