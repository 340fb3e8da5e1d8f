// Identity accounts in SQLite; only the salted slow hash of a password is kept.
#include "server/auth/IdentityService.h"

#include <algorithm>

#include "server/SecureRandom.h"
#include "server/ServerConfig.h"
#include "server/ServiceError.h"
#include "server/store/SqliteConnection.h"
#include "server/store/SqliteStatement.h"

namespace server {
namespace {

// Keeps name-and-password accounts and trades a correct password for a signed ID token.
// CreateAccount gives each account a random subject, which IssueIdToken puts in the sub claim and
// AuthService stores as identity_subject, so users are tied to the subject and not to the name.
// Both methods run the slow hash outside the database lock, so it does not hold up other work on
// the connection.
constexpr std::size_t MAX_NAME = 64;
constexpr std::size_t MIN_PASSWORD = 6;
constexpr std::size_t MAX_PASSWORD = 256;
constexpr std::size_t SUBJECT_LENGTH = 21;

// The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 text, would be negative
// and fail the comparison. Control bytes such as 0x0A are refused. Empty text passes, so
// CreateAccount tests for it separately.
bool IsPrintable(const std::string& text)
{
    return std::all_of(
        text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x20 && c != 0x7F; });
}

} // namespace

IdentityService::IdentityService(
    SqliteConnection& db, const ServerConfig& config, const TokenSigner& signer, const Clock& clock)
    : db(db)
    , config(config)
    , signer(signer)
    , clock(clock)
    , hasher(config.passwordIterations)
{
    const std::lock_guard lock(db.Mutex());
    db.Exec(
        "CREATE TABLE IF NOT EXISTS identity_accounts (name TEXT PRIMARY KEY, subject TEXT UNIQUE NOT NULL, "
        "password_hash TEXT NOT NULL)");
}

std::string IdentityService::CreateAccount(const std::string& name, const std::string& password)
{
    if (name.empty() || name.size() > MAX_NAME || !IsPrintable(name)) {
        throw ServiceError::InvalidArgument("account names are 1 to 64 printable characters");
    }
    if (password.size() < MIN_PASSWORD || password.size() > MAX_PASSWORD) {
        throw ServiceError::InvalidArgument("passwords are 6 to 256 characters");
    }
    // Hashing is slow on purpose: do it before taking the lock.
    const std::string hash = hasher.Hash(password);
    const std::string subject = SecureRandom::Alphanumeric(SUBJECT_LENGTH);
    const std::lock_guard lock(db.Mutex());
    SqliteStatement insert(
        db, "INSERT OR IGNORE INTO identity_accounts (name, subject, password_hash) VALUES (?, ?, ?)");
    // The primary key settles who gets a name within one statement: of two simultaneous requests,
    // the later one inserts 0 rows and is refused.
    if (insert.Bind(1, name).Bind(2, subject).Bind(3, hash).Run() == 0) {
        throw ServiceError::CredentialInUse("account name already taken");
    }
    return subject;
}

std::string IdentityService::IssueIdToken(
    const std::string& name, const std::string& password, const std::string& clientId)
{
    std::string subject;
    std::string stored;
    {
        const std::lock_guard lock(db.Mutex());
        SqliteStatement select(db, "SELECT subject, password_hash FROM identity_accounts WHERE name = ?");
        select.Bind(1, name);
        if (select.Step()) {
            subject = select.Text(0);
            stored = select.Text(1);
        }
    }
    // The same answer for an unknown name and a wrong password.
    if (stored.empty() || !hasher.Verify(password, stored)) {
        throw ServiceError::Unauthenticated("wrong account name or password");
    }
    if (clientId.empty()) {
        throw ServiceError::InvalidArgument("a client id is required");
    }
    // The client id becomes the audience, so AuthService accepts the token only when it equals the
    // configured identityClientId.
    return signer.Sign({ { "sub", subject }, { "name", name } }, config.identityIssuer, clientId,
        clock.NowSeconds(), config.idTokenLifetimeSeconds);
}

} // namespace server
