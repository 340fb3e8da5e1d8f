/*
 * Sends requests straight to the router to check the limits on sign-ins and password attempts, and
 * the address given out for an uploaded file. A reply may carry hashing work instead of a final
 * answer; the fixture then runs that work as a second step and remembers that it did, which lets a
 * test prove that a refusal came before any hash. The limits count by address, account and time
 * window, so the order of the requests within a test matters, and the simulated clock opens a new
 * window.
 */
#include "server/http/ServiceRoutes.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "server/ServerConfig.h"
#include "server/ServerTestFolder.h"
#include "server/SimulatedClock.h"
#include "server/auth/AuthService.h"
#include "server/auth/IdentityService.h"
#include "server/files/FileStore.h"
#include "server/http/HttpRouter.h"
#include "server/store/SqliteConnection.h"

namespace server {
namespace {

class ServiceRoutesTest : public ::testing::Test {
protected:
    ServiceRoutesTest()
    {
        routes.AddTo(router);
        routes.SetPublicUrl("https://games.example");
        // The accounts are made directly on the service, not through the router, so they use up no
        // attempt of any address in the tests.
        identity.CreateAccount("ann", "correct horse");
        identity.CreateAccount("bob", "correct horse");
    }

    // Static because it initializes config before the members that take it are built. The account
    // limit of 2 is below the address limit of 3, so each can be reached without the other.
    static ServerConfig MakeConfig()
    {
        ServerConfig config;
        config.passwordIterations = 1000;
        config.rateLimitWindowSeconds = 60;
        config.anonymousSignInsPerAddress = 2;
        config.passwordAttemptsPerAddress = 3;
        config.passwordAttemptsPerAccount = 2;
        return config;
    }

    // The reply as the session would send it: a hashing step runs after the quick checks.
    HttpResponse Post(const std::string& path, const std::string& address, const nlohmann::json& body = {})
    {
        HttpRequest request;
        request.method = "POST";
        request.SetTarget(path);
        request.remoteAddress = address;
        // A body left out arrives as a JSON null and is sent as an empty object.
        request.body = body.is_null() ? "{}" : body.dump();
        auto reply = router.Handle(request);
        // Set anew by each call, so it speaks only for the latest request.
        hashed = static_cast<bool>(reply.hashingWork);
        return hashed ? HttpRouter::Guard(request, reply.hashingWork) : reply;
    }

    HttpResponse TokenAttempt(const std::string& name, const std::string& address)
    {
        // The password is wrong for both accounts: an attempt that gets past the limits ends in
        // 401, one that doesn't in 429.
        return Post(
            "/identity/token", address, { { "name", name }, { "password", "wrong" }, { "clientId", "c" } });
    }

    static std::string Kind(const HttpResponse& reply)
    {
        return nlohmann::json::parse(reply.body).at("error").at("kind").get<std::string>();
    }

    testing::ServerTestFolder folder;
    ServerConfig config = MakeConfig();
    SimulatedClock clock{ 1'800'000'000'000 };
    TokenSigner signer{ "the auth key of the tests" };
    TokenSigner identitySigner{ "the identity key of the tests" };
    SqliteConnection db{ folder.path / "accounts.db" };
    AuthService auth{ db, config, signer, identitySigner, clock };
    IdentityService identity{ db, config, identitySigner, clock };
    FileStore files{ db, folder.path / "blobs", 1024, clock };
    ServiceRoutes routes{ auth, identity, files, config, clock };
    HttpRouter router;
    bool hashed = false;
};

TEST_F(ServiceRoutesTest, AnonymousSignInsAreLimitedPerAddressAndWindow)
{
    EXPECT_EQ(Post("/auth/anonymous", "198.51.100.1").status, 200);
    EXPECT_EQ(Post("/auth/anonymous", "198.51.100.1").status, 200);
    const auto refused = Post("/auth/anonymous", "198.51.100.1");
    EXPECT_EQ(refused.status, 429);
    EXPECT_EQ(Kind(refused), "rate-limited");
    EXPECT_NE(refused.body.find("too many requests"), std::string::npos);
    EXPECT_EQ(Post("/auth/anonymous", "198.51.100.2").status, 200) << "another address has its own count";
    // Exactly the 60 seconds of the configured window.
    clock.Advance(std::chrono::minutes(1));
    EXPECT_EQ(Post("/auth/anonymous", "198.51.100.1").status, 200) << "a new window";
}

TEST_F(ServiceRoutesTest, PasswordAttemptsAreLimitedPerAddressAndPerAccountBeforeAnyHash)
{
    // Per address: three attempts on different accounts, then refusals.
    EXPECT_EQ(TokenAttempt("ann", "198.51.100.1").status, 401);
    EXPECT_TRUE(hashed);
    EXPECT_EQ(TokenAttempt("bob", "198.51.100.1").status, 401);
    // Creating an account counts as a password attempt too: after "ann" and "bob" this is the
    // third from the address, and the last one allowed.
    EXPECT_EQ(
        Post("/identity/accounts", "198.51.100.1", { { "name", "cid" }, { "password", "secret1" } }).status,
        201);
    // There is no account "carl", yet the answer is 429 and not 401, because the address limit
    // speaks first.
    const auto refused = TokenAttempt("carl", "198.51.100.1");
    EXPECT_EQ(refused.status, 429);
    EXPECT_FALSE(hashed) << "a refused attempt costs no hash";
    EXPECT_EQ(
        Post("/identity/accounts", "198.51.100.1", { { "name", "dan" }, { "password", "secret1" } }).status,
        429);

    // Per account: a third attempt on "ann" is refused from any address.
    EXPECT_EQ(TokenAttempt("ann", "198.51.100.2").status, 401);
    // The two earlier attempts on "ann" came from two other addresses. This address is new, so
    // only the account's own count can refuse it.
    EXPECT_EQ(Kind(TokenAttempt("ann", "198.51.100.3")), "rate-limited");
    EXPECT_FALSE(hashed);
    EXPECT_EQ(TokenAttempt("bob", "198.51.100.3").status, 401) << "other accounts are not held up";

    // The new window clears both counts, so failed attempts don't lock an account for good: the
    // right password works again, even from the address refused before.
    clock.Advance(std::chrono::minutes(1));
    const auto token = Post("/identity/token", "198.51.100.1",
        { { "name", "ann" }, { "password", "correct horse" }, { "clientId", "c" } });
    EXPECT_EQ(token.status, 200) << token.body;
}

TEST_F(ServiceRoutesTest, DownloadAddressesStartWithThePublicAddressWhateverTheHost)
{
    const auto session = auth.SignInAnonymously();
    HttpRequest request;
    request.method = "PUT";
    request.SetTarget("/files/users/" + session.uid + "/pic");
    // A host the client chose, which must not find its way into the download address.
    request.headers["host"] = "evil.example";
    request.headers["authorization"] = "Bearer " + session.token;
    request.body = "bytes";
    const auto reply = router.Handle(request);
    ASSERT_EQ(reply.status, 200) << reply.body;
    const auto url = nlohmann::json::parse(reply.body).at("downloadUrl").get<std::string>();
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(url.rfind("https://games.example/blobs/", 0), 0u) << url;
}

} // namespace
} // namespace server
