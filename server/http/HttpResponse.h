// An HTTP reply built by the server's routes: status, content type, body and
// extra headers, or the slow work that makes it.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace server {

class ServiceError;

struct HttpResponse {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    // When set, the reply is what this makes on the password-hashing pool: the
    // route's quick checks passed, the slow part waits for a hashing thread.
    std::function<HttpResponse()> hashingWork;

    static HttpResponse Json(const nlohmann::json& value, int status = 200);
    static HttpResponse Bytes(std::string bytes, std::string contentType);
    // {"error": {"kind", "code", "message"}} with the error's status.
    static HttpResponse Error(const ServiceError& error);
    static HttpResponse AfterHashing(std::function<HttpResponse()> work);
};

} // namespace server
