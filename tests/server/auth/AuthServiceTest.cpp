/*
 * Tests user sign-in, token refresh and identity linking against a real SQLite file and a
 * simulated clock. IdentityService holds name and password accounts and issues ID tokens;
 * AuthService exchanges such a token for a user session, or links it to an existing anonymous
 * user. Both share one database, configuration, clock and identity signer, which is how a token
 * issued by one can be checked by the other. Refusals are compared by the kind of ServiceError
 * thrown.
 */
#include "server/auth/AuthService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "server/ServerConfig.h"
#include "server/ServerTestFolder.h"
#include "server/ServiceError.h"
#include "server/ServiceOutcome.h"
#include "server/SimulatedClock.h"
#include "server/auth/IdentityService.h"
#include "server/store/SqliteConnection.h"

namespace server {
namespace {

// Members are built in the order of their declaration, not of the initializer list: the folder
// must exist before the database opens a file in it, and the configuration, clock, signers and
// database must come before the two services that take them.
class AuthServiceTest : public ::testing::Test {
protected:
    AuthServiceTest()
        : db(folder.path / "accounts.db")
        , auth(db, config, signer, identitySigner, clock)
        , identity(db, config, identitySigner, clock)
    {
    }

    static ServerConfig MakeConfig()
    {
        ServerConfig config;
        // A low count keeps password hashing quick in tests.
        config.passwordIterations = 1000;
        return config;
    }

    testing::ServerTestFolder folder;
    ServerConfig config = MakeConfig();
    SimulatedClock clock{ 1'800'000'000'000 };
    TokenSigner signer{ "the auth key of the tests" };
    // Has a key of its own, so ID tokens and the tokens signed with the auth key cannot stand in
    // for each other.
    TokenSigner identitySigner{ "the identity key of the tests" };
    SqliteConnection db;
    AuthService auth;
    IdentityService identity;
};

TEST_F(AuthServiceTest, AnonymousUsersGetFixedLengthLetterAndDigitIdsAndTheHookRunsOncePerUser)
{
    std::vector<std::string> created;
    auth.SetUserCreatedHook([&](const std::string& uid) { created.push_back(uid); });
    const auto first = auth.SignInAnonymously();
    const auto second = auth.SignInAnonymously();
    EXPECT_NE(first.uid, second.uid);
    for (const auto& uid : { first.uid, second.uid }) {
        EXPECT_EQ(uid.size(), AuthService::UID_LENGTH);
        // The parameter is an unsigned char because isalnum is undefined for negative values,
        // which a plain char may hold.
        EXPECT_TRUE(std::all_of(uid.begin(), uid.end(), [](unsigned char c) { return std::isalnum(c); }));
    }
    EXPECT_EQ(created, (std::vector<std::string>{ first.uid, second.uid }));
    EXPECT_EQ(auth.VerifyAccessToken(first.token), first.uid);
    EXPECT_FALSE(auth.VerifyAccessToken(first.refreshToken).has_value())
        << "a refresh token is no access token";
}

TEST_F(AuthServiceTest, TokensExpireAndRefreshWhileTheUserIsValid)
{
    const auto session = auth.SignInAnonymously();
    // One second past the lifetime, so the access token has expired while the refresh token must
    // still work.
    clock.Advance(std::chrono::seconds(config.tokenLifetimeSeconds + 1));
    EXPECT_FALSE(auth.VerifyAccessToken(session.token).has_value());
    EXPECT_EQ(testing::ServiceOutcome([&] { auth.Lookup(session.token); }), "user-invalid");
    const auto refreshed = auth.Refresh(session.refreshToken);
    EXPECT_EQ(refreshed.uid, session.uid);
    EXPECT_EQ(auth.Lookup(refreshed.token).uid, session.uid);
    EXPECT_EQ(testing::ServiceOutcome([&] { auth.Refresh(session.token); }), "user-invalid")
        << "an access token does not refresh";
}

TEST_F(AuthServiceTest, DisabledAndDeletedUsersAreInvalid)
{
    const auto session = auth.SignInAnonymously();
    auth.SetDisabled(session.uid, true);
    EXPECT_EQ(testing::ServiceOutcome([&] { auth.Refresh(session.refreshToken); }), "user-invalid");
    // Disabling takes effect at once on a token that has not expired, and the same token works
    // again after the user is enabled.
    EXPECT_FALSE(auth.VerifyAccessToken(session.token).has_value());
    auth.SetDisabled(session.uid, false);
    EXPECT_TRUE(auth.VerifyAccessToken(session.token).has_value());
    auth.DeleteUser(session.uid);
    EXPECT_EQ(testing::ServiceOutcome([&] { auth.Lookup(session.token); }), "user-invalid");
}

TEST_F(AuthServiceTest, IdentitySignInCreatesOnceThenFindsTheSameUser)
{
    identity.CreateAccount("carol", "secret words");
    const auto idToken = identity.IssueIdToken("carol", "secret words", config.identityClientId);
    int hooks = 0;
    // Set after CreateAccount, and still expected to run once: it counts users made by
    // AuthService, at the first sign-in with the identity.
    auth.SetUserCreatedHook([&](const std::string&) { ++hooks; });
    const auto first = auth.SignInWithIdentity(idToken);
    // The same ID token is accepted twice; it is bound by its lifetime, not to a single use.
    const auto second = auth.SignInWithIdentity(idToken);
    EXPECT_TRUE(first.created);
    EXPECT_FALSE(second.created);
    EXPECT_EQ(first.uid, second.uid);
    EXPECT_EQ(hooks, 1);
    EXPECT_FALSE(auth.Lookup(first.token).anonymous);
}

TEST_F(AuthServiceTest, LinkingChecksTheIdTokenAndRefusesAnIdentityHeldElsewhere)
{
    identity.CreateAccount("dave", "secret words");
    const auto idToken = identity.IssueIdToken("dave", "secret words", config.identityClientId);
    const auto owner = auth.SignInAnonymously();
    const auto other = auth.SignInAnonymously();

    // A correct password is not enough: an ID token issued for another client is refused when
    // linking.
    EXPECT_EQ(testing::ServiceOutcome([&] {
        auth.LinkWithIdentity(owner.token, identity.IssueIdToken("dave", "secret words", "wrong-client"));
    }),
        "user-invalid");
    EXPECT_EQ(
        testing::ServiceOutcome([&] { auth.LinkWithIdentity(owner.token, "garbage"); }), "user-invalid");
    EXPECT_EQ(auth.LinkWithIdentity(owner.token, idToken).uid, owner.uid);
    EXPECT_EQ(auth.LinkWithIdentity(owner.token, idToken).uid, owner.uid) << "linking again is harmless";
    // Caught by hand because ServiceOutcome returns only the kind, and the numeric code matters
    // here too.
    try {
        auth.LinkWithIdentity(other.token, idToken);
        FAIL() << "the link must conflict";
    } catch (const ServiceError& error) {
        EXPECT_EQ(error.Kind(), "credential-already-in-use");
        EXPECT_EQ(error.Code(), 10);
    }
    // The refused link must leave the other user as it was.
    EXPECT_TRUE(auth.Lookup(other.token).anonymous);

    // The token was accepted for linking above, so its age is what makes the sign-in fail now.
    clock.Advance(std::chrono::seconds(config.idTokenLifetimeSeconds + 1));
    EXPECT_EQ(testing::ServiceOutcome([&] { auth.SignInWithIdentity(idToken); }), "user-invalid")
        << "expired ID token";
}

TEST_F(AuthServiceTest, IdentityAccountsRefuseWrongPasswordsAndDuplicateNames)
{
    identity.CreateAccount("erin", "secret words");
    EXPECT_EQ(testing::ServiceOutcome([&] { identity.CreateAccount("erin", "other words"); }),
        "credential-already-in-use");
    EXPECT_EQ(testing::ServiceOutcome(
                  [&] { identity.IssueIdToken("erin", "wrong words", config.identityClientId); }),
        "unauthenticated");
    // An unknown name gives the same error as a wrong password, so the kind does not reveal which
    // names exist.
    EXPECT_EQ(testing::ServiceOutcome(
                  [&] { identity.IssueIdToken("nobody", "secret words", config.identityClientId); }),
        "unauthenticated");
    // In turn: an empty name, one of 65 characters, one with a control character, and a password
    // of five characters.
    for (const auto& [name, password] : std::vector<std::pair<std::string, std::string>>{
             { "", "secret words" }, { std::string(65, 'n'), "secret words" },
             { "tab\tname", "secret words" }, { "frank", "short" } }) {
        EXPECT_EQ(
            testing::ServiceOutcome([&] { identity.CreateAccount(name, password); }), "invalid-argument")
            << name;
    }
}

} // namespace
} // namespace server
