// The client of our file store: upload bytes to a path and get the download
// address of a path, signed in with the auth client's token. Completions run on
// the main thread.
#pragma once

#include <functional>
#include <string>

#include "platform/backend/HostedServiceError.h"

namespace backend {

class AuthClient;
class HttpClient;

class FileStoreClient {
public:
    using Done = std::function<void(const HostedResult<std::string>&)>;

    FileStoreClient(std::string serverUrl, AuthClient& auth, HttpClient& http);

    // Completes with the download address.
    void Put(const std::string& path, std::string bytes, Done done);
    void GetDownloadUrl(const std::string& path, Done done);

private:
    void Call(const std::string& method, const std::string& route, const std::string& path, std::string body,
        Done done);

    std::string serverUrl;
    AuthClient& auth;
    HttpClient& http;
};

} // namespace backend
