// Sign-in through the real server: refused tokens, refresh and reload outcomes,
// and linking an identity that another user already holds.
#include <gtest/gtest.h>

#include <cctype>
#include <future>
#include <nlohmann/json.hpp>
#include <optional>

#include "NetworkClient.h"
#include "ServerFixture.h"
#include "platform/backend/IdentityClient.h"
#include "platform/realtime/HostedServiceProtocol.h"
#include "server/auth/TokenSigner.h"

namespace e2e {
namespace {

namespace protocol = realtime::HostedServiceProtocol;
using backend::HostedResult;
using backend::HostedServiceErrorKind;
using UserResult = HostedResult<backend::AuthClient::UserPtr>;

// Each test talks to a running server, mixing three ways in. NetworkClient goes through the client
// library, Post sends requests such a client would not make, and the server object is used
// directly to prepare or inspect state. Client calls report through callbacks, so a test has to
// pump the client's queue until the answer arrives, which Await does. Post needs no pumping
// because it hands back the response itself.
class NetworkAuthTest : public ServerFixture {
protected:
    // T appears only in the return type, so callers must name it. If no answer comes within
    // PumpUntil's limit, the test is marked failed and a Failure is returned, so a caller checking
    // Ok() sees false instead of reading an empty optional.
    template <class T, class Call> HostedResult<T> Await(NetworkClient& client, Call call)
    {
        std::optional<HostedResult<T>> result;
        call([&](const HostedResult<T>& value) { result = value; });
        EXPECT_TRUE(PumpUntil({ &client }, [&] { return result.has_value(); }));
        return result.value_or(HostedResult<T>::Failure({}));
    }

    UserResult SignInAnonymously(NetworkClient& client)
    {
        return Await<backend::AuthClient::UserPtr>(
            client, [&](auto done) { client.auth.SignInAnonymously(done); });
    }

    // A body left out is a null json value and is sent as an empty object. The client queue plays
    // no part here, so this may also run on a second thread, as the hashing test does.
    backend::WebResponse Post(
        const std::string& route, const std::string& token, const nlohmann::json& body = {})
    {
        backend::WebRequest request;
        request.method = "POST";
        request.url = BaseUrl() + route;
        request.body = body.is_null() ? "{}" : body.dump();
        // An empty token leaves the header out altogether, so the empty string in a list of bad
        // tokens stands for a request without credentials.
        if (!token.empty()) {
            request.headers.emplace_back("Authorization", "Bearer " + token);
        }
        return backend::HttpClient::Perform(request);
    }

    // Creates the account as well as the token. A test that needs a second token for the same name
    // asks IssueIdToken directly.
    std::string IdToken(const std::string& name, const std::string& clientId)
    {
        server->Identity().CreateAccount(name, "correct horse");
        return server->Identity().IssueIdToken(name, "correct horse", clientId);
    }
};

TEST_F(NetworkAuthTest, AnonymousSignInGivesAStableUserWithALetterAndDigitId)
{
    NetworkClient client(Port());
    const auto first = SignInAnonymously(client);
    ASSERT_TRUE(first.Ok());
    const auto& uid = (*first.value)->uid;
    EXPECT_EQ(uid.size(), 28u);
    // The parameter is unsigned char because std::isalnum is undefined for negative values, which
    // a plain char may hold.
    EXPECT_TRUE(std::all_of(uid.begin(), uid.end(), [](unsigned char c) { return std::isalnum(c); }));
    EXPECT_EQ(client.auth.CurrentUser(), *first.value);

    const auto again = SignInAnonymously(client);
    EXPECT_EQ(*again.value, *first.value) << "a signed-in user is kept, not replaced";

    const auto token = Await<std::string>(client, [&](auto done) { client.auth.GetToken(true, done); });
    ASSERT_TRUE(token.Ok());
    // The server itself maps the refreshed token back to the uid, which shows that the new token
    // belongs to the same user.
    EXPECT_EQ(server->Auth().VerifyAccessToken(*token.value), uid);
    EXPECT_EQ(client.auth.CurrentUser(), *first.value) << "a refresh keeps the user object";
}

TEST_F(NetworkAuthTest, ForgedExpiredAndWrongAudienceTokensAreRefused)
{
    const auto session = server->Auth().SignInAnonymously();
    const server::TokenSigner otherKey("another key of enough length");
    auto forged = session.token;
    // The last character is certain to change: an A becomes B, and anything else becomes A.
    forged.back() = forged.back() == 'A' ? 'B' : 'A';
    // Subject, issuer and audience all match what the server uses, so the signing key is what
    // makes this token wrong.
    const auto foreign
        = otherKey.Sign({ { "sub", session.uid } }, config.authIssuer, config.authAudience, 0, 1LL << 40);
    for (const auto& token : { forged, foreign, std::string("not a token"), std::string() }) {
        const auto reply = Post(protocol::AUTH_LOOKUP, token);
        EXPECT_EQ(reply.status, 401) << token;
        EXPECT_EQ(backend::HostedServiceError::FromResponse(reply).kind, HostedServiceErrorKind::UserInvalid);
    }
    // The control case: the untouched token passes on the same route, so the refusals above come
    // from the tokens and not from the request.
    EXPECT_EQ(Post(protocol::AUTH_LOOKUP, session.token).status, 200);

    const auto rightAudience = IdToken("ann", config.identityClientId);
    // Same account and password as the token before it; only the client id differs.
    const auto wrongAudience = server->Identity().IssueIdToken("ann", "correct horse", "some-other-client");
    const auto foreignId
        = otherKey.Sign({ { "sub", "x" } }, config.identityIssuer, config.identityClientId, 0, 1LL << 40);
    // The third entry is a valid access token, which must not pass where an ID token is expected.
    for (const auto& idToken : { wrongAudience, foreignId, session.token }) {
        EXPECT_EQ(Post(protocol::AUTH_SIGN_IN_WITH_IDENTITY, "", { { "idToken", idToken } }).status, 401);
    }

    // One second more than the lifetime puts both the access token and the ID token past their
    // end.
    AdvanceClock(std::chrono::seconds(config.tokenLifetimeSeconds + 1));
    EXPECT_EQ(Post(protocol::AUTH_LOOKUP, session.token).status, 401) << "expired access token";
    EXPECT_EQ(Post(protocol::AUTH_SIGN_IN_WITH_IDENTITY, "", { { "idToken", rightAudience } }).status, 401)
        << "expired ID token";
    EXPECT_EQ(Post(protocol::AUTH_REFRESH, "", { { "refreshToken", session.refreshToken } }).status, 200)
        << "the refresh token outlives the access token";
}

TEST_F(NetworkAuthTest, ReloadTellsAGoneUserApartFromANetworkError)
{
    NetworkClient client(Port());
    ASSERT_TRUE(SignInAnonymously(client).Ok());
    const auto uid = client.auth.UserId();
    EXPECT_TRUE(
        Await<backend::AuthClient::UserPtr>(client, [&](auto done) { client.auth.Reload(done); }).Ok());

    server->Auth().SetDisabled(uid, true);
    const auto disabled
        = Await<backend::AuthClient::UserPtr>(client, [&](auto done) { client.auth.Reload(done); });
    ASSERT_FALSE(disabled.Ok());
    EXPECT_EQ(disabled.error->kind, HostedServiceErrorKind::UserInvalid);
    // Enabled again so that the failures below come from the stopped server and the deletion, not
    // from this flag.
    server->Auth().SetDisabled(uid, false);

    server->Stop();
    const auto offline = Await<std::string>(client, [&](auto done) { client.auth.GetToken(true, done); });
    ASSERT_FALSE(offline.Ok());
    EXPECT_EQ(offline.error->kind, HostedServiceErrorKind::Network);
    // The client fixed its URL when it was built, so the server has to return on the same port.
    server->Start(Port());

    server->Auth().DeleteUser(uid);
    const auto gone = Await<std::string>(client, [&](auto done) { client.auth.GetToken(true, done); });
    ASSERT_FALSE(gone.Ok());
    EXPECT_EQ(gone.error->kind, HostedServiceErrorKind::UserInvalid);
}

TEST_F(NetworkAuthTest, ARefreshThatEndsAfterASignOutDoesNotSignTheUserInAgain)
{
    NetworkClient client(Port());
    ASSERT_TRUE(SignInAnonymously(client).Ok());
    std::vector<HostedResult<std::string>> results;
    // No frame is pumped between these two requests and the sign-out, so both are still unanswered
    // when the user goes away. Each callback must still run, once, with NotSignedIn.
    client.auth.GetToken(true, [&](const auto& result) { results.push_back(result); });
    client.auth.GetToken(true, [&](const auto& result) { results.push_back(result); });
    client.auth.SignOut();
    ASSERT_TRUE(PumpUntil({ &client }, [&] { return results.size() == 2; }));
    for (const auto& result : results) {
        ASSERT_FALSE(result.Ok());
        EXPECT_EQ(result.error->kind, HostedServiceErrorKind::NotSignedIn);
    }
    EXPECT_EQ(client.auth.CurrentUser(), nullptr);
    // A refresh that finished late must not leave its token behind either.
    EXPECT_EQ(client.auth.Token(), "");
}

TEST_F(NetworkAuthTest, LinkingAnIdentityHeldByAnotherUserIsAConflictWithCode10)
{
    NetworkClient first(Port());
    NetworkClient second(Port());
    // The identity client shares first's HTTP client, whose answers come through first's queue, so
    // these calls are awaited by pumping first.
    backend::IdentityClient identity(BaseUrl(), first.http);
    identity.Configure(config.identityClientId);
    ASSERT_TRUE(
        Await<bool>(first, [&](auto done) { identity.CreateAccount("bob", "a long password", done); }).Ok());
    const auto idToken
        = Await<std::string>(first, [&](auto done) { identity.SignIn("bob", "a long password", done); });
    ASSERT_TRUE(idToken.Ok());
    EXPECT_FALSE(
        Await<std::string>(first, [&](auto done) { identity.SignIn("bob", "wrong password", done); }).Ok());

    ASSERT_TRUE(SignInAnonymously(first).Ok());
    // Kept from before the link, so the checks below can show that this same object was updated in
    // place.
    const auto user = first.auth.CurrentUser();
    const auto linked = Await<backend::AuthClient::UserPtr>(
        first, [&](auto done) { first.auth.LinkWithIdentity(*idToken.value, done); });
    ASSERT_TRUE(linked.Ok());
    EXPECT_EQ(*linked.value, user) << "linking keeps the user object";
    EXPECT_FALSE(user->anonymous);

    // The second client has a user of its own, so linking would give one identity two holders.
    ASSERT_TRUE(SignInAnonymously(second).Ok());
    const auto conflict = Await<backend::AuthClient::UserPtr>(
        second, [&](auto done) { second.auth.LinkWithIdentity(*idToken.value, done); });
    ASSERT_FALSE(conflict.Ok());
    EXPECT_EQ(conflict.error->kind, HostedServiceErrorKind::CredentialInUse);
    EXPECT_EQ(conflict.error->code, 10);

    int stateChanges = 0;
    // Added only now, so the count leaves out the earlier sign-in and the refused link.
    second.auth.AddStateListener([&] { ++stateChanges; });
    // Unlike linking, signing in gives up the anonymous user and takes over the one holding the
    // identity, hence the equal uid.
    const auto switched = Await<backend::AuthClient::UserPtr>(
        second, [&](auto done) { second.auth.SignInWithIdentity(*idToken.value, done); });
    ASSERT_TRUE(switched.Ok());
    EXPECT_EQ((*switched.value)->uid, user->uid);
    PumpUntil({ &second }, [&] { return stateChanges == 1; });
    EXPECT_EQ(stateChanges, 1);
    second.auth.SignOut();
    PumpUntil({ &second }, [&] { return stateChanges == 2; });
    EXPECT_EQ(second.auth.CurrentUser(), nullptr);
}

TEST_F(NetworkAuthTest, AnonymousSignInGoesOnWhilePasswordChecksWaitOrAreRefused)
{
    // With one thread and one queue place, the pool is full at two jobs: one running and one
    // waiting.
    config.hashingThreads = 1;
    config.maxQueuedHashes = 1;
    RestartServer();
    server->Identity().CreateAccount("ann", "correct horse");
    const nlohmann::json attempt{ { "name", "ann" }, { "password", "wrong" },
        { "clientId", config.identityClientId } };

    // The one hashing thread is held busy until released (at the latest when the test ends,
    // before the waiting request is waited for).
    std::future<backend::WebResponse> waiting;
    // Locals are destroyed in reverse order, and a future from std::async blocks in its destructor
    // until its task ends. The hold must therefore be declared after waiting; the other way round,
    // a failed assertion would leave the test stuck.
    struct Hold {
        std::promise<void> release;
        ~Hold() { release.set_value(); }
    } hold;
    ASSERT_TRUE(server->Hashing().TryPost([busy = hold.release.get_future().share()] { busy.wait(); }));
    waiting = std::async(std::launch::async, [&] { return Post(protocol::IDENTITY_TOKEN, "", attempt); });
    // Two jobs are the blocker and the waiting password check. Without this wait the next request
    // could take the queue place itself.
    ASSERT_TRUE(PumpUntil({}, [&] { return server->Hashing().Held() == 2; }));

    const auto refused = Post(protocol::IDENTITY_TOKEN, "", attempt);
    EXPECT_EQ(refused.status, 429) << "the hashing queue is full";
    EXPECT_EQ(backend::HostedServiceError::FromResponse(refused).kind, HostedServiceErrorKind::RateLimited);

    NetworkClient client(Port());
    EXPECT_TRUE(SignInAnonymously(client).Ok()) << "sign-in does not wait for password hashes";
    // A 401 rather than a 429 shows that the refresh route judged the token while the hashing pool
    // was full.
    EXPECT_EQ(Post(protocol::AUTH_REFRESH, "", { { "refreshToken", "x" } }).status, 401);

    hold.release.set_value();
    // The destructor sets the value again, and a second set_value on the same promise would throw,
    // so a fresh promise takes its place.
    hold.release = std::promise<void>();
    // The password is wrong, so 401 means it was really checked; a full queue would have given
    // 429.
    EXPECT_EQ(waiting.get().status, 401) << "the waiting check ran once a thread was free";
}

TEST_F(NetworkAuthTest, CreatingAUserRunsTheHookOncePerUser)
{
    std::vector<std::string> created;
    // The server calls the hook, possibly on a thread of its own, so the list is locked for both
    // writing and reading.
    std::mutex mutex;
    server->Auth().SetUserCreatedHook([&](const std::string& uid) {
        const std::lock_guard lock(mutex);
        created.push_back(uid);
    });
    NetworkClient client(Port());
    ASSERT_TRUE(SignInAnonymously(client).Ok());
    // The second sign-in keeps the existing user, so it must not run the hook again.
    ASSERT_TRUE(SignInAnonymously(client).Ok());
    const std::lock_guard lock(mutex);
    EXPECT_EQ(created, std::vector<std::string>{ client.auth.UserId() });
}

} // namespace
} // namespace e2e
