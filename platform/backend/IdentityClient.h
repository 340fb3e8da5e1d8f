// The phone's account sign-in as the game sees it, against our identity
// provider: configured once with the web client id, it creates accounts and
// signs in with a name and password, giving an ID token for the auth client.
#pragma once

#include <functional>
#include <string>

#include "platform/backend/HostedServiceError.h"

namespace backend {

class HttpClient;

class IdentityClient {
public:
    IdentityClient(std::string serverUrl, HttpClient& http);

    void Configure(std::string webClientId);
    bool IsConfigured() const { return !webClientId.empty(); }

    void CreateAccount(const std::string& name, const std::string& password,
        std::function<void(const HostedResult<bool>&)> done);
    // Completes with an ID token for the configured web client id.
    void SignIn(const std::string& name, const std::string& password,
        std::function<void(const HostedResult<std::string>&)> done);

private:
    std::string serverUrl;
    HttpClient& http;
    std::string webClientId;
};

} // namespace backend
