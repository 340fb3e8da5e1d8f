// Identity calls as JSON over HTTP; completions arrive on the main thread through the HTTP client.
#include "platform/backend/IdentityClient.h"

#include <chrono>
#include <nlohmann/json.hpp>

#include "platform/backend/HttpClient.h"
#include "platform/realtime/HostedServiceProtocol.h"

namespace backend {

namespace protocol = realtime::HostedServiceProtocol;

namespace {

// Creates accounts and signs in at the identity provider with JSON POST requests sent through the
// given HTTP client. JsonPost builds the request for both calls; the lambda passed to Send checks
// the reply and turns it into a value or an error. Configure has to run before SignIn, which puts
// the client id into the body at the time of the call. The reply lambdas hold only the completion,
// not this object.
WebRequest JsonPost(const std::string& url, const nlohmann::json& body)
{
    WebRequest request;
    request.method = "POST";
    request.url = url;
    // dump throws on text that is not valid UTF-8, so the name and password have to be UTF-8 when
    // they get here.
    request.body = body.dump();
    request.timeout = std::chrono::seconds(15);
    request.headers.emplace_back("Content-Type", "application/json");
    return request;
}

} // namespace

IdentityClient::IdentityClient(std::string serverUrl, HttpClient& http)
    : serverUrl(std::move(serverUrl))
    , http(http)
{
}

void IdentityClient::Configure(std::string clientId)
{
    webClientId = std::move(clientId);
}

void IdentityClient::CreateAccount(
    const std::string& name, const std::string& password, std::function<void(const HostedResult<bool>&)> done)
{
    http.Send(JsonPost(serverUrl + protocol::IDENTITY_ACCOUNTS,
                  { { protocol::KEY_NAME, name }, { protocol::KEY_PASSWORD, password } }),
        [done](const WebResponse& response) {
            if (!done) {
                return;
            }
            // Success is 201 here but 200 in SignIn; another status goes to FromResponse as a
            // failure, even a different 2xx.
            if (response.IsConnectionError() || response.status != 201) {
                return done(HostedResult<bool>::Failure(HostedServiceError::FromResponse(response)));
            }
            done(HostedResult<bool>::Success(true));
        });
}

void IdentityClient::SignIn(const std::string& name, const std::string& password,
    std::function<void(const HostedResult<std::string>&)> done)
{
    http.Send(JsonPost(serverUrl + protocol::IDENTITY_TOKEN,
                  { { protocol::KEY_NAME, name }, { protocol::KEY_PASSWORD, password },
                      { protocol::KEY_CLIENT_ID, webClientId } }),
        [done](const WebResponse& response) {
            if (!done) {
                return;
            }
            if (response.IsConnectionError() || response.status != 200) {
                return done(HostedResult<std::string>::Failure(HostedServiceError::FromResponse(response)));
            }
            const auto json = nlohmann::json::parse(response.body, nullptr, false);
            // A 200 without a string token is an error too, so a successful result holds a token
            // taken from the reply.
            if (!json.is_object() || !json.contains(protocol::KEY_ID_TOKEN)
                || !json[protocol::KEY_ID_TOKEN].is_string()) {
                return done(HostedResult<std::string>::Failure(
                    { HostedServiceErrorKind::Failed, 1, "unreadable reply" }));
            }
            done(HostedResult<std::string>::Success(json[protocol::KEY_ID_TOKEN].get<std::string>()));
        });
}

} // namespace backend
