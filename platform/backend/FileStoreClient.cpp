// File-store calls over HTTP; each path segment is percent-encoded, "/" kept.
#include "platform/backend/FileStoreClient.h"

#include <chrono>
#include <nlohmann/json.hpp>

#include "platform/backend/AuthClient.h"
#include "platform/backend/HttpClient.h"
#include "platform/realtime/HostedServiceProtocol.h"

namespace backend {

namespace protocol = realtime::HostedServiceProtocol;

namespace {

// Uploads bytes to a path in the file store or asks for a path's download address, with one
// signed-in HTTP request per call. Both public methods go through Call, which first gets a token
// from the auth client, then sends the request and turns the reply into a string result. A failure
// at any of these steps reaches the given completion as an error. The token callback uses this
// object, so the client has to outlive it.
constexpr auto UPLOAD_TIMEOUT = std::chrono::seconds(30);

// Escape would turn a slash into %2F, so the path is cut at its slashes and each piece is escaped
// alone: "a b/c" becomes "a%20b/c".
std::string EncodePath(const std::string& path)
{
    std::string out;
    std::size_t start = 0;
    // With <= a path that ends in a slash gets one more, empty piece, which keeps that slash: for
    // "a/" start reaches 2, the size, and the second pass appends it.
    while (start <= path.size()) {
        auto end = path.find('/', start);
        if (end == std::string::npos) {
            end = path.size();
        }
        if (start > 0) {
            out.push_back('/');
        }
        out += HttpClient::Escape(path.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

} // namespace

FileStoreClient::FileStoreClient(std::string serverUrl, AuthClient& auth, HttpClient& http)
    : serverUrl(std::move(serverUrl))
    , auth(auth)
    , http(http)
{
}

void FileStoreClient::Put(const std::string& path, std::string bytes, Done done)
{
    Call("PUT", protocol::FILES_PREFIX, path, std::move(bytes), std::move(done));
}

void FileStoreClient::GetDownloadUrl(const std::string& path, Done done)
{
    Call("GET", protocol::FILES_URL_PREFIX, path, {}, std::move(done));
}

void FileStoreClient::Call(
    const std::string& method, const std::string& route, const std::string& path, std::string body, Done done)
{
    auth.GetToken(false,
        [this, method, route, path, body = std::move(body), done](const HostedResult<std::string>& token) {
            if (!token.Ok()) {
                if (done) {
                    done(HostedResult<std::string>::Failure(*token.error));
                }
                return;
            }
            WebRequest request;
            request.method = method;
            request.url = serverUrl + route + EncodePath(path);
            // The lambda is not mutable, so its captured body is const and is copied here.
            request.body = body;
            request.timeout = UPLOAD_TIMEOUT;
            request.headers.emplace_back("Authorization", "Bearer " + *token.value);
            request.headers.emplace_back("Content-Type", "application/octet-stream");
            http.Send(std::move(request), [done](const WebResponse& response) {
                if (!done) {
                    return;
                }
                if (response.IsConnectionError() || response.status != 200) {
                    return done(
                        HostedResult<std::string>::Failure(HostedServiceError::FromResponse(response)));
                }
                // With exceptions off, a malformed body parses to a discarded value, which
                // is_object rejects.
                const auto json = nlohmann::json::parse(response.body, nullptr, false);
                if (!json.is_object() || !json.contains(protocol::KEY_DOWNLOAD_URL)
                    || !json[protocol::KEY_DOWNLOAD_URL].is_string()) {
                    return done(HostedResult<std::string>::Failure(
                        { HostedServiceErrorKind::Failed, 1, "unreadable reply" }));
                }
                done(HostedResult<std::string>::Success(json[protocol::KEY_DOWNLOAD_URL].get<std::string>()));
            });
        });
}

} // namespace backend
