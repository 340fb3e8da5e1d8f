// An HTTP request as the server's functions see it: no socket types, so the
// routes can be tested without a network.
#pragma once

#include <map>
#include <string>

namespace server {

struct HttpRequest {
    std::string method;
    std::string path; // the target before "?", still percent-encoded
    std::map<std::string, std::string> query; // decoded keys and values
    std::map<std::string, std::string> headers; // names in lower case
    std::string body;
    std::string remoteAddress;

    // Splits and decodes a request target; false when its encoding is broken.
    bool SetTarget(const std::string& target);
    std::string Header(const std::string& lowerCaseName) const;
    // The token of an "Authorization: Bearer <token>" header, else empty.
    std::string BearerToken() const;

    static bool PercentDecode(const std::string& text, std::string& out, bool plusIsSpace);
};

} // namespace server
