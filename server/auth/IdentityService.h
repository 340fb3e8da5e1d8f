// The identity provider that stands in for the phone's account sign-in:
// accounts with a name and a hashed password, which give signed ID tokens for
// the web client id a caller names. The auth service checks those tokens.
#pragma once

#include <string>

#include "server/Clock.h"
#include "server/auth/PasswordHasher.h"
#include "server/auth/TokenSigner.h"

namespace server {

class SqliteConnection;
struct ServerConfig;

class IdentityService {
public:
    IdentityService(
        SqliteConnection& db, const ServerConfig& config, const TokenSigner& signer, const Clock& clock);

    // Returns the new account's subject id; throws ServiceError when the name is taken or invalid.
    std::string CreateAccount(const std::string& name, const std::string& password);

    // An ID token for the account with the audience asked for; throws on a wrong name or password.
    std::string IssueIdToken(
        const std::string& name, const std::string& password, const std::string& clientId);

private:
    SqliteConnection& db;
    const ServerConfig& config;
    const TokenSigner& signer;
    const Clock& clock;
    PasswordHasher hasher;
};

} // namespace server
