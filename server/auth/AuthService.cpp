// Users in SQLite; tokens signed with the server's key. Every refusal names one
// of two outcomes: "user invalid" (gone, disabled, bad credential) or bad input.
#include "server/auth/AuthService.h"

#include "platform/realtime/HostedServiceProtocol.h"
#include "server/SecureRandom.h"
#include "server/ServerConfig.h"
#include "server/ServiceError.h"
#include "server/store/SqliteConnection.h"
#include "server/store/SqliteStatement.h"

namespace server {
namespace {

// Turns credentials into sessions, and tokens back into users, with the auth_users table as the
// authority on who exists and who is disabled. Sign-in finds or creates a row, runs the creation
// hook for a new one, then signs an access and a refresh token. Calls that take one of those
// tokens verify it first and read the user's row second, so a good signature alone is not enough.
// Table access runs under the connection's mutex, which several helpers take themselves.
constexpr const char* REFRESH_AUDIENCE_SUFFIX = "/refresh";

} // namespace

AuthService::AuthService(SqliteConnection& db, const ServerConfig& config, const TokenSigner& signer,
    const TokenSigner& identitySigner, const Clock& clock)
    : db(db)
    , config(config)
    , signer(signer)
    , identitySigner(identitySigner)
    , clock(clock)
{
    const std::lock_guard lock(db.Mutex());
    // SQLite lets a UNIQUE column hold many NULLs, so any number of anonymous users can leave
    // identity_subject unset while one identity still belongs to at most one row.
    db.Exec("CREATE TABLE IF NOT EXISTS auth_users (uid TEXT PRIMARY KEY, created_ms INTEGER NOT NULL, "
            "disabled INTEGER NOT NULL DEFAULT 0, identity_subject TEXT UNIQUE)");
}

void AuthService::SetUserCreatedHook(UserCreatedHook hook)
{
    const std::lock_guard lock(hookMutex);
    userCreated = std::move(hook);
}

// Copies the hook under hookMutex and calls the copy once the lock is released, so a slow hook
// does not block SetUserCreatedHook and a hook may even replace itself. It runs on the caller's
// thread, before the session is issued.
void AuthService::NotifyCreated(const std::string& uid)
{
    UserCreatedHook hook;
    {
        const std::lock_guard lock(hookMutex);
        hook = userCreated;
    }
    if (hook) {
        hook(uid);
    }
}

AuthSession AuthService::IssueSession(const std::string& uid, bool created)
{
    // One clock reading serves both tokens, so expiresAtSeconds equals the access token's exp: at
    // 1000 with a lifetime of 3600, both are 4600.
    const auto now = clock.NowSeconds();
    AuthSession session;
    session.uid = uid;
    session.created = created;
    session.token = signer.Sign(
        { { "sub", uid } }, config.authIssuer, config.authAudience, now, config.tokenLifetimeSeconds);
    // Verify compares audiences exactly, so the suffix keeps the two kinds apart: with audience
    // "app", a refresh token carries "app/refresh" and fails where an access token is expected.
    session.refreshToken = signer.Sign({ { "sub", uid } }, config.authIssuer,
        config.authAudience + REFRESH_AUDIENCE_SUFFIX, now, config.refreshLifetimeSeconds);
    session.expiresAtSeconds = now + config.tokenLifetimeSeconds;
    return session;
}

std::string AuthService::CreateUser(const std::optional<std::string>& identitySubject)
{
    const std::lock_guard lock(db.Mutex());
    for (;;) {
        const std::string uid = SecureRandom::Alphanumeric(UID_LENGTH);
        SqliteStatement insert(
            db, "INSERT OR IGNORE INTO auth_users (uid, created_ms, identity_subject) VALUES (?, ?, ?)");
        insert.Bind(1, uid).Bind(2, clock.NowMs());
        if (identitySubject) {
            insert.Bind(3, *identitySubject);
        } else {
            insert.BindNull(3);
        }
        // A clash of 28 random letters and digits is next to impossible; draw again if it happens.
        if (insert.Run() == 1) {
            return uid;
        }
    }
}

// Takes the database mutex itself, so callers here do not hold it. Writes *subject only when the
// row exists; for a missing user the caller's value stays as it was.
AuthService::UserState AuthService::StateOf(const std::string& uid, std::optional<std::string>* subject)
{
    const std::lock_guard lock(db.Mutex());
    SqliteStatement select(db, "SELECT disabled, identity_subject FROM auth_users WHERE uid = ?");
    select.Bind(1, uid);
    if (!select.Step()) {
        return UserState::Missing;
    }
    if (subject) {
        *subject = select.OptionalText(1);
    }
    return select.Integer(0) != 0 ? UserState::Disabled : UserState::Active;
}

std::string AuthService::VerifiedUid(const std::string& token, const std::string& audience)
{
    return VerifiedGrant(token, audience).uid;
}

AccessGrant AuthService::VerifiedGrant(const std::string& token, const std::string& audience)
{
    const auto verified = signer.Verify(token, config.authIssuer, audience, clock.NowSeconds());
    // The order matters: claims are filled only for a valid token, and operator[] on const json
    // needs an existing key, so contains comes first.
    if (verified.check != TokenCheck::Valid || !verified.claims.contains("sub")
        || !verified.claims["sub"].is_string() || !verified.claims.contains("exp")
        || !verified.claims["exp"].is_number_integer()) {
        throw ServiceError::UserInvalid("the credential is invalid or has expired");
    }
    AccessGrant grant{ verified.claims["sub"].get<std::string>(),
        verified.claims["exp"].get<std::int64_t>() };
    // The row is read on each check, so disabling or deleting a user also stops tokens signed
    // earlier that have not yet expired.
    switch (StateOf(grant.uid)) {
    case UserState::Missing:
        throw ServiceError::UserInvalid("the user no longer exists");
    case UserState::Disabled:
        throw ServiceError::UserInvalid("the user is disabled");
    case UserState::Active:
        break;
    }
    return grant;
}

std::string AuthService::IdentitySubject(const std::string& idToken)
{
    const auto verified
        = identitySigner.Verify(idToken, config.identityIssuer, config.identityClientId, clock.NowSeconds());
    if (verified.check != TokenCheck::Valid || !verified.claims.contains("sub")
        || !verified.claims["sub"].is_string()) {
        throw ServiceError::UserInvalid("the identity credential is invalid or has expired");
    }
    return verified.claims["sub"].get<std::string>();
}

AuthSession AuthService::SignInAnonymously()
{
    const auto uid = CreateUser(std::nullopt);
    NotifyCreated(uid);
    return IssueSession(uid, true);
}

AuthSession AuthService::Refresh(const std::string& refreshToken)
{
    return IssueSession(VerifiedUid(refreshToken, config.authAudience + REFRESH_AUDIENCE_SUFFIX), false);
}

AuthUser AuthService::Lookup(const std::string& token)
{
    AuthUser user;
    user.uid = VerifiedUid(token, config.authAudience);
    std::optional<std::string> subject;
    StateOf(user.uid, &subject);
    user.anonymous = !subject.has_value();
    if (subject) {
        user.providers.push_back(realtime::HostedServiceProtocol::IDENTITY_PROVIDER);
    }
    return user;
}

AuthSession AuthService::SignInWithIdentity(const std::string& idToken)
{
    const auto subject = IdentitySubject(idToken);
    std::optional<std::string> existing;
    {
        const std::lock_guard lock(db.Mutex());
        SqliteStatement select(db, "SELECT uid, disabled FROM auth_users WHERE identity_subject = ?");
        select.Bind(1, subject);
        if (select.Step()) {
            // Tested here because an ID token does not pass through VerifiedGrant, which makes
            // this check for the service's own tokens.
            if (select.Integer(1) != 0) {
                throw ServiceError::UserInvalid("the user is disabled");
            }
            existing = select.Text(0);
        }
    }
    if (existing) {
        return IssueSession(*existing, false);
    }
    const auto uid = CreateUser(subject);
    NotifyCreated(uid);
    return IssueSession(uid, true);
}

AuthSession AuthService::LinkWithIdentity(const std::string& token, const std::string& idToken)
{
    const auto uid = VerifiedUid(token, config.authAudience);
    const auto subject = IdentitySubject(idToken);
    // Taken only after VerifiedUid, which locks the same mutex through StateOf, then held across
    // lookup and update so that no other holder of it can claim the subject in between.
    // IssueSession touches no table and can run under it.
    const std::lock_guard lock(db.Mutex());
    SqliteStatement holder(db, "SELECT uid FROM auth_users WHERE identity_subject = ?");
    holder.Bind(1, subject);
    if (holder.Step()) {
        if (holder.Text(0) != uid) {
            throw ServiceError::CredentialInUse(
                "this credential is already associated with a different user account");
        }
    } else {
        // IS NULL keeps a link from replacing an earlier one: a user linked to A who presents an
        // unclaimed B matches no row, and Run gives 0.
        SqliteStatement link(
            db, "UPDATE auth_users SET identity_subject = ? WHERE uid = ? AND identity_subject IS NULL");
        if (link.Bind(1, subject).Bind(2, uid).Run() == 0) {
            throw ServiceError::InvalidArgument("the user is already linked to another identity");
        }
    }
    return IssueSession(uid, false);
}

std::optional<std::string> AuthService::VerifyAccessToken(const std::string& token)
{
    const auto grant = VerifyAccess(token);
    return grant ? std::optional<std::string>(grant->uid) : std::nullopt;
}

std::optional<AccessGrant> AuthService::VerifyAccess(const std::string& token)
{
    try {
        return VerifiedGrant(token, config.authAudience);
    } catch (const ServiceError&) {
        return std::nullopt;
    }
}

std::vector<std::string> AuthService::UserIds()
{
    const std::lock_guard lock(db.Mutex());
    // uid breaks ties between users created in the same millisecond, which keeps the order stable.
    // Disabled users are included.
    SqliteStatement select(db, "SELECT uid FROM auth_users ORDER BY created_ms, uid");
    std::vector<std::string> uids;
    while (select.Step()) {
        uids.push_back(select.Text(0));
    }
    return uids;
}

void AuthService::SetDisabled(const std::string& uid, bool disabled)
{
    const std::lock_guard lock(db.Mutex());
    SqliteStatement update(db, "UPDATE auth_users SET disabled = ? WHERE uid = ?");
    update.Bind(1, std::int64_t{ disabled ? 1 : 0 }).Bind(2, uid).Run();
}

// Removing the row also frees its identity_subject, so a later sign-in with that identity creates
// a new user with a new uid. An unknown uid changes nothing.
void AuthService::DeleteUser(const std::string& uid)
{
    const std::lock_guard lock(db.Mutex());
    SqliteStatement remove(db, "DELETE FROM auth_users WHERE uid = ?");
    remove.Bind(1, uid).Run();
}

} // namespace server
