// Sign-in: anonymous users with fixed-length letter-and-digit ids, signed
// expiring access tokens with refresh tokens, lookup ("reload"), sign-in with
// and linking of an identity-provider ID token, and a hook on user creation.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "server/Clock.h"
#include "server/auth/TokenSigner.h"

namespace server {

class SqliteConnection;
struct ServerConfig;

struct AuthSession {
    std::string uid;
    std::string token;
    std::string refreshToken;
    std::int64_t expiresAtSeconds = 0;
    bool created = false;
};

// What a valid access token grants: its user, until its expiry.
struct AccessGrant {
    std::string uid;
    std::int64_t expiresAtSeconds = 0;
};

struct AuthUser {
    std::string uid;
    bool anonymous = true;
    std::vector<std::string> providers;
};

class AuthService {
public:
    static constexpr std::size_t UID_LENGTH = 28;
    using UserCreatedHook = std::function<void(const std::string& uid)>;

    AuthService(SqliteConnection& db, const ServerConfig& config, const TokenSigner& signer,
        const TokenSigner& identitySigner, const Clock& clock);

    // Called after each new user is stored, outside any lock of this service.
    void SetUserCreatedHook(UserCreatedHook hook);

    AuthSession SignInAnonymously();
    AuthSession Refresh(const std::string& refreshToken);
    AuthUser Lookup(const std::string& token);
    AuthSession SignInWithIdentity(const std::string& idToken);
    AuthSession LinkWithIdentity(const std::string& token, const std::string& idToken);

    // The user id of a valid access token of a user that still exists and is enabled.
    std::optional<std::string> VerifyAccessToken(const std::string& token);
    // The same, with the token's expiry.
    std::optional<AccessGrant> VerifyAccess(const std::string& token);

    // Every user id, oldest first (for the server's catch-up after a restart).
    std::vector<std::string> UserIds();

    void SetDisabled(const std::string& uid, bool disabled);
    void DeleteUser(const std::string& uid);

private:
    enum class UserState { Missing, Disabled, Active };

    AuthSession IssueSession(const std::string& uid, bool created);
    std::string CreateUser(const std::optional<std::string>& identitySubject);
    std::string VerifiedUid(const std::string& token, const std::string& audience);
    AccessGrant VerifiedGrant(const std::string& token, const std::string& audience);
    std::string IdentitySubject(const std::string& idToken);
    UserState StateOf(const std::string& uid, std::optional<std::string>* subject = nullptr);
    void NotifyCreated(const std::string& uid);

    SqliteConnection& db;
    const ServerConfig& config;
    const TokenSigner& signer;
    const TokenSigner& identitySigner;
    const Clock& clock;
    std::mutex hookMutex;
    UserCreatedHook userCreated;
};

} // namespace server
