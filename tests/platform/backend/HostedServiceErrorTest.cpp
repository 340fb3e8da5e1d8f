/*
 * Checks how failures are sorted into error kinds, and how the HTTP client escapes text and
 * reports requests that never got a reply. A reply from the server is judged by its JSON body, a
 * missing one by the outcome of the request. The two paths stay separate, so a lost connection is
 * not mistaken for a verdict about the user.
 */
#include "platform/backend/HostedServiceError.h"

#include <gtest/gtest.h>

#include "platform/backend/HttpClient.h"

namespace backend {
namespace {

TEST(HostedServiceErrorTest, ServerRepliesMapToKindsAndCodes)
{
    // An unknown kind falls back to Failed but keeps the code that was sent, here 5. When there is
    // no error object to read, as with plain text, HTML or an empty body, the code is 1.
    const struct {
        std::string body;
        HostedServiceErrorKind kind;
        int code;
    } cases[] = {
        { R"({"error":{"kind":"user-invalid","code":17,"message":"gone"}})",
            HostedServiceErrorKind::UserInvalid, 17 },
        { R"({"error":{"kind":"credential-already-in-use","code":10,"message":"taken"}})",
            HostedServiceErrorKind::CredentialInUse, 10 },
        { R"({"error":{"kind":"permission-denied","code":-3}})", HostedServiceErrorKind::PermissionDenied,
            -3 },
        { R"({"error":{"kind":"something-new","code":5}})", HostedServiceErrorKind::Failed, 5 },
        { R"({"error":"text"})", HostedServiceErrorKind::Failed, 1 },
        { "<html>proxy error</html>", HostedServiceErrorKind::Failed, 1 },
        { "", HostedServiceErrorKind::Failed, 1 },
    };
    for (const auto& test : cases) {
        // The status is 500 for every row, so the differences in the result can come only from the
        // body.
        const auto error = HostedServiceError::FromReply(500, test.body);
        EXPECT_EQ(error.kind, test.kind) << test.body;
        EXPECT_EQ(error.code, test.code) << test.body;
    }
}

TEST(HostedServiceErrorTest, ConnectionFailuresAreNetworkOrTimeOutNeverUserInvalid)
{
    WebResponse timedOut;
    timedOut.outcome = WebResponse::Outcome::TimedOut;
    WebResponse refused;
    refused.outcome = WebResponse::Outcome::ConnectionError;
    refused.error = "connection refused";
    EXPECT_EQ(HostedServiceError::FromResponse(timedOut).kind, HostedServiceErrorKind::TimedOut);
    EXPECT_EQ(HostedServiceError::FromResponse(refused).kind, HostedServiceErrorKind::Network);
    EXPECT_EQ(HostedServiceError::FromResponse(refused).message, "connection refused");
}

TEST(HttpClientTest, EscapeKeepsUnreservedCharactersOnly)
{
    EXPECT_EQ(HttpClient::Escape("a-b_c.d~e"), "a-b_c.d~e");
    // Escaping works on bytes: é is two bytes in UTF-8 and becomes %C3%A9. A space becomes %20,
    // not a plus sign.
    EXPECT_EQ(HttpClient::Escape("a b&c=d/é"), "a%20b%26c%3Dd%2F%C3%A9");
}

TEST(HttpClientTest, UnreachableAddressIsAConnectionError)
{
    // Nothing is expected to listen on port 1 of the local machine, so the attempt fails without
    // any outside network.
    const auto response
        = HttpClient::Perform({ "GET", "http://127.0.0.1:1/", {}, {}, std::chrono::seconds(5) });
    EXPECT_TRUE(response.IsConnectionError());
    EXPECT_FALSE(response.IsProtocolError());
    // A scheme the client does not fetch is reported as a connection error too, so callers need no
    // separate case for it.
    const auto unsupported
        = HttpClient::Perform({ "GET", "file:///etc/passwd", {}, {}, std::chrono::seconds(5) });
    EXPECT_TRUE(unsupported.IsConnectionError()) << "only http and https are fetched";
}

} // namespace
} // namespace backend
