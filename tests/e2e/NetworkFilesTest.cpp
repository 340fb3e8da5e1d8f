// The file store and the plain HTTP functions through the real server: uploads
// and downloads, refused paths, the probe, geolocation, support and bundles.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>

#include "NetworkClient.h"
#include "ServerFixture.h"
#include "platform/backend/FileStoreClient.h"

namespace e2e {
namespace {

using backend::HostedResult;
using backend::HostedServiceErrorKind;

// Every test talks to the one server that the fixture starts on a loopback port. Most send raw
// requests through Request(), which returns the finished reply, so a status can be checked in the
// same expression; the voice clip test goes through FileStoreClient, whose results arrive in
// callbacks while PumpUntil runs the client. Extra accounts are made directly on server->Auth()
// where only a uid and a token are needed.
class NetworkFilesTest : public ServerFixture {
protected:
    // The target is joined to the base address as it stands, so callers do their own
    // percent-encoding. An empty token sends no Authorization header at all, which is how the 401
    // case is made.
    backend::WebResponse Request(const std::string& method, const std::string& target,
        const std::string& token = "", const std::string& body = "")
    {
        backend::WebRequest request;
        request.method = method;
        request.url = BaseUrl() + target;
        request.body = body;
        if (!token.empty()) {
            request.headers.emplace_back("Authorization", "Bearer " + token);
        }
        return backend::HttpClient::Perform(request);
    }
};

TEST_F(NetworkFilesTest, VoiceClipUploadGivesADownloadAddressForTheChat)
{
    NetworkClient sender(Port());
    bool signedIn = false;
    sender.auth.SignInAnonymously([&](const auto& result) { signedIn = result.Ok(); });
    ASSERT_TRUE(PumpUntil({ &sender }, [&] { return signedIn; }));
    // The uid is read only after the sign-in has been answered, because the whole upload path is
    // built from it.
    const auto me = sender.auth.UserId();
    const auto other = server->Auth().SignInAnonymously();
    const auto path = "vc/" + me + "/" + me + "_" + other.uid + "/m1";

    backend::FileStoreClient files(BaseUrl(), sender.auth, sender.http);
    // Empty until the callback runs, so the wait can tell "no answer yet" from an answer that
    // failed.
    std::optional<HostedResult<std::string>> uploaded;
    // The clip has a zero byte in its middle: 3 + 1 + 4 = 8 bytes. Without the explicit length the
    // string would end after "ID3" and the test would no longer cover binary content.
    files.Put(path, std::string("ID3\0clip", 8), [&](const auto& result) { uploaded = result; });
    ASSERT_TRUE(PumpUntil({ &sender }, [&] { return uploaded.has_value(); }));
    ASSERT_TRUE(uploaded->Ok()) << uploaded->error->ToString();

    // The address works without a token and does not show the path.
    const auto download
        = backend::HttpClient::Perform({ "GET", *uploaded->value, {}, {}, std::chrono::seconds(5) });
    EXPECT_EQ(download.status, 200);
    EXPECT_EQ(download.body, std::string("ID3\0clip", 8));
    EXPECT_EQ(uploaded->value->find(me), std::string::npos);

    // The receiver may fetch the address; a stranger may not; nobody overwrites a clip.
    EXPECT_EQ(Request("GET", "/files-url/" + path, other.token).status, 200);
    // The stranger has a valid token too, so the 403 comes from not being named in the path and
    // not from a missing sign-in.
    const auto stranger = server->Auth().SignInAnonymously();
    EXPECT_EQ(Request("GET", "/files-url/" + path, stranger.token).status, 403);
    std::optional<HostedResult<std::string>> again;
    // Same path and same signed-in uploader as the first time, so the clip already stored there is
    // the only new reason for a refusal.
    files.Put(path, "other", [&](const auto& result) { again = result; });
    ASSERT_TRUE(PumpUntil({ &sender }, [&] { return again.has_value(); }));
    EXPECT_EQ(again->error->kind, HostedServiceErrorKind::PermissionDenied);
    EXPECT_EQ(Request("GET", "/blobs/0123456789abcdef").status, 404);
}

TEST_F(NetworkFilesTest, DownloadAddressesDoNotFollowTheHostHeader)
{
    const auto user = server->Auth().SignInAnonymously();
    // The upload goes to the real address but names another host in its header. An address built
    // from that header would start with evil.example.
    const auto upload = [&] {
        backend::WebRequest request{ "PUT", BaseUrl() + "/files/users/" + user.uid + "/pic",
            { { "Authorization", "Bearer " + user.token }, { "Host", "evil.example" } }, "picture",
            std::chrono::seconds(5) };
        const auto reply = backend::HttpClient::Perform(request);
        EXPECT_EQ(reply.status, 200) << reply.body;
        return nlohmann::json::parse(reply.body, nullptr, false).value("downloadUrl", std::string());
    };
    EXPECT_EQ(server->PublicUrl(), BaseUrl()) << "by default the address it listens on";
    // A search backwards from position 0 can match only at the very start, so this is a "starts
    // with" check.
    EXPECT_EQ(upload().rfind(BaseUrl() + "/blobs/", 0), 0u);

    // The trailing slash is deliberate: the expected address has a single slash before "blobs".
    // The restart hands the changed config to a new server, while the requests still go to the
    // loopback port.
    config.publicUrl = "https://games.example/";
    RestartServer();
    // The token from before the restart must still be accepted, and a picture under users/ may be
    // stored twice on the same path, unlike a voice clip.
    const auto url = upload();
    EXPECT_EQ(url.rfind("https://games.example/blobs/", 0), 0u) << url;
}

TEST_F(NetworkFilesTest, PathTraversalAndUnsignedUploadsAreRefused)
{
    const auto user = server->Auth().SignInAnonymously();
    const std::string chat = user.uid + "_" + user.uid;
    // Malformed paths give 400, also when the dots, slashes or zero byte are percent-encoded (%2E,
    // %2F, %00). Well-formed paths outside the user's own places give 403.
    const std::vector<std::pair<std::string, int>> cases{
        { "/files/vc/" + user.uid + "/..%2F..%2Fsigning.key", 400 },
        { "/files/vc/" + user.uid + "/" + chat + "/..", 400 },
        { "/files/vc/" + user.uid + "/%2E%2E/" + chat + "/m", 400 },
        { "/files/users/" + user.uid + "//pic", 400 },
        { "/files/users/" + user.uid + "/a%00b", 400 },
        { "/files/users/someoneElse/pic", 403 },
        { "/files/other/place", 403 },
    };
    for (const auto& [target, status] : cases) {
        EXPECT_EQ(Request("PUT", target, user.token, "x").status, status) << target;
    }
    EXPECT_EQ(Request("PUT", "/files/users/" + user.uid + "/pic", "", "x").status, 401);
    // One byte over the limit, the smallest body that must be refused for its size.
    EXPECT_EQ(Request("PUT", "/files/users/" + user.uid + "/pic", user.token,
                  std::string(config.maxFileBytes + 1, 'x'))
                  .status,
        413);
    // The same path and token with a small body succeed, so the refusals above were due to the
    // missing token and the size.
    EXPECT_EQ(Request("PUT", "/files/users/" + user.uid + "/pic", user.token, "picture").status, 200);
    EXPECT_EQ(Request("GET", "/files/users/" + user.uid + "/pic", user.token).body, "picture");
}

TEST_F(NetworkFilesTest, HttpFunctionsAnswerOnTheSamePort)
{
    const auto probe = Request("GET", "/gen_204");
    EXPECT_EQ(probe.status, 204);
    EXPECT_FALSE(probe.Header("date").empty());

    const auto geo = nlohmann::json::parse(Request("GET", "/geoLocation").body);
    EXPECT_EQ(geo["ip"], "127.0.0.1");
    EXPECT_EQ(geo["country_code"], "us");
    // The whole text must match: exactly three digits of milliseconds and a closing Z for UTC.
    EXPECT_TRUE(std::regex_match(
        geo["time"].get<std::string>(), std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)")));

    const auto support = Request("GET", "/support?email=a%40b.example&uid=12345&message=Hello%20there");
    EXPECT_EQ(nlohmann::json::parse(support.body)["type"], "success");

    std::filesystem::create_directories(config.BundlesDir());
    // The server is already running, so the file must be found without a restart. The temporary
    // stream closes at the end of this statement, so the content is on disk before the request.
    std::ofstream(config.BundlesDir() / "manifest.json") << R"({"bundles":[]})";
    const auto manifest = Request("GET", "/bundles/manifest.json");
    EXPECT_EQ(manifest.status, 200);
    EXPECT_EQ(manifest.Header("content-type"), "application/json");
    // The manifest {"bundles":[]} is 14 bytes long; HEAD reports that length.
    EXPECT_EQ(Request("HEAD", "/bundles/manifest.json").Header("content-length"), "14");
    // Unlike the file store, which answers 400 to a bad path, this route answers 404 to climbing
    // paths and to the bare folder alike.
    for (const auto* target : { "/bundles/..%2Faccounts.db", "/bundles/../accounts.db", "/bundles/",
             "/bundles/x/..%2F..%2Faccounts.db" }) {
        EXPECT_EQ(Request("GET", target).status, 404) << target;
    }
}

} // namespace
} // namespace e2e
