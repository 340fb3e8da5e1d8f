/*
 * Sends GET requests through a real HttpRouter to the routes of HttpFunctions, without opening a
 * socket. The fixture fills the configuration, builds HttpFunctions on a database file in a test
 * folder and adds its routes; the tests then look at the replies, and for support messages at the
 * stored row too. Time comes from a simulated clock, which makes dates exact and lets a test step
 * past a rate limit. The last test needs none of this and checks only how HttpRequest takes a
 * target apart.
 */
#include "server/functions/HttpFunctions.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "server/ServerConfig.h"
#include "server/ServerTestFolder.h"
#include "server/SimulatedClock.h"
#include "server/http/HttpRouter.h"
#include "server/store/SqliteConnection.h"
#include "server/store/SqliteStatement.h"

namespace server {
namespace {

class HttpFunctionsTest : public ::testing::Test {
protected:
    HttpFunctionsTest()
    {
        config.dataDir = folder.path;
        config.countryTable
            = { { "10.1.0.0/16", "de" }, { "10.1.2.0/24", "ir" }, { "192.0.2.7", "fr" }, { "bad", "xx" } };
        config.supportMessagesPerHour = 2;
        functions = std::make_unique<HttpFunctions>(db, config, clock);
        functions->AddRoutes(router);
    }

    // The default address matches nothing in the country table. Calls that leave it out share one
    // address and so count against the same support limit.
    HttpResponse Get(const std::string& target, const std::string& address = "203.0.113.9")
    {
        HttpRequest request;
        request.method = "GET";
        EXPECT_TRUE(request.SetTarget(target));
        request.remoteAddress = address;
        return router.Handle(request);
    }

    testing::ServerTestFolder folder;
    ServerConfig config;
    SimulatedClock clock{ 1'798'372'800'123 }; // 2026-12-27T12:00:00.123Z
    // Opened inside the test folder, so folder has to be declared before it; members are built in
    // that order.
    SqliteConnection db{ folder.path / "accounts.db" };
    HttpRouter router;
    std::unique_ptr<HttpFunctions> functions;
};

TEST_F(HttpFunctionsTest, ProbeAnswers204WithADate)
{
    const auto reply = Get("/gen_204");
    EXPECT_EQ(reply.status, 204);
    EXPECT_TRUE(reply.body.empty());
    ASSERT_EQ(reply.headers.size(), 1u);
    // The date has whole seconds, so the clock's 123 milliseconds don't show.
    EXPECT_EQ(reply.headers[0].second, "Sun, 27 Dec 2026 12:00:00 GMT");
}

TEST_F(HttpFunctionsTest, GeoLocationGivesAddressCountryAndUtcTime)
{
    const struct {
        std::string address;
        std::string country;
    } cases[] = { { "10.1.9.9", "de" }, { "10.1.2.3", "ir" }, { "192.0.2.7", "fr" }, { "192.0.2.8", "us" },
        { "::ffff:10.1.2.3", "ir" }, { "2001:db8::1", "us" } };
    for (const auto& test : cases) {
        const auto reply = nlohmann::json::parse(Get("/geoLocation", test.address).body);
        EXPECT_EQ(reply["ip"], test.address);
        EXPECT_EQ(reply["country_code"], test.country) << test.address;
        EXPECT_EQ(reply["time"], "2026-12-27T12:00:00.123Z");
    }
}

TEST_F(HttpFunctionsTest, SupportMessagesAreCheckedRateLimitedAndStoredAsData)
{
    const std::string hostile = "x%27%29%3B%20DROP%20TABLE%20support_messages%3B--";
    EXPECT_EQ(nlohmann::json::parse(Get("/support?email=a%40b.c&uid=42&message=" + hostile).body)["type"],
        "success");
    // In turn: no email, an email without an @, and no message.
    for (const auto* bad :
        { "/support?uid=42&message=hi", "/support?email=nobody&message=hi", "/support?email=a%40b.c" }) {
        EXPECT_EQ(Get(bad).status, 400) << bad;
    }
    // One byte more than the longest message allowed.
    const std::string tooLong
        = "/support?email=a%40b.c&message=" + std::string(config.maxSupportMessageBytes + 1, 'm');
    EXPECT_EQ(Get(tooLong).status, 400);
    // With a limit of 2, the first message and this one use up the hour. The four refused with 400
    // were not counted, or this would already be a 429.
    EXPECT_EQ(Get("/support?email=a%40b.c&message=two").status, 200);
    EXPECT_EQ(Get("/support?email=a%40b.c&message=three").status, 429);
    EXPECT_EQ(Get("/support?email=a%40b.c&message=other", "198.51.100.1").status, 200)
        << "limits are per address";
    clock.Advance(std::chrono::hours(1));
    EXPECT_EQ(Get("/support?email=a%40b.c&message=later").status, 200);

    // The test uses the server's connection directly here, so it holds the connection's mutex
    // while it reads.
    const std::lock_guard lock(db.Mutex());
    SqliteStatement select(db, "SELECT message FROM support_messages ORDER BY id");
    ASSERT_TRUE(select.Step());
    // The whole text came back, quote and all, and the table is still there to be read.
    EXPECT_EQ(select.Text(0), "x'); DROP TABLE support_messages;--");
}

TEST_F(HttpFunctionsTest, BundlesAreServedFromTheirFolderOnly)
{
    std::filesystem::create_directories(config.BundlesDir() / "android");
    std::ofstream(config.BundlesDir() / "android" / "boards_1") << "bundle";
    std::ofstream(folder.path / "secret.txt") << "secret";
    std::filesystem::create_symlink(folder.path / "secret.txt", config.BundlesDir() / "link");
    // A linked folder that leads out of the bundle folder, and one that stays inside it.
    std::filesystem::create_directories(folder.path / "elsewhere");
    std::ofstream(folder.path / "elsewhere" / "private") << "private";
    std::filesystem::create_directory_symlink(folder.path / "elsewhere", config.BundlesDir() / "dirlink");
    std::filesystem::create_directory_symlink(config.BundlesDir() / "android", config.BundlesDir() / "ios");
    EXPECT_EQ(Get("/bundles/android/boards_1").body, "bundle");
    EXPECT_EQ(Get("/bundles/ios/boards_1").body, "bundle");
    // Parent steps are tried plain, with encoded dots and with encoded slashes, then links to a
    // file and a folder outside. A folder and a missing file get the same 404, so the reply
    // doesn't tell the cases apart.
    for (const auto* target :
        { "/bundles/../secret.txt", "/bundles/%2E%2E/secret.txt", "/bundles/android/..%2F..%2Fsecret.txt",
            "/bundles/link", "/bundles/dirlink/private", "/bundles/android", "/bundles/missing" }) {
        EXPECT_EQ(Get(target).status, 404) << target;
    }
}

TEST(HttpRequestTest, TargetsSplitIntoPathAndDecodedQuery)
{
    HttpRequest request;
    ASSERT_TRUE(request.SetTarget("/support?email=a%40b.c&message=two+words&flag&empty="));
    EXPECT_EQ(request.path, "/support");
    EXPECT_EQ(request.query["email"], "a@b.c");
    EXPECT_EQ(request.query["message"], "two words");
    EXPECT_EQ(request.query["flag"], "");
    EXPECT_EQ(request.query["empty"], "");
    // A percent sign needs two hex digits after it: here there are none, one, and two that aren't
    // hex.
    for (const auto* broken : { "/x?a=%", "/x?a=%4", "/x?a=%zz" }) {
        EXPECT_FALSE(request.SetTarget(broken)) << broken;
    }
}

} // namespace
} // namespace server
