// The error a server service throws for bad or refused input; the HTTP and
// WebSocket boundaries turn it into an error reply with kind, code and status.
#pragma once

#include <stdexcept>
#include <string>

namespace server {

class ServiceError : public std::runtime_error {
public:
    ServiceError(std::string kind, int code, int httpStatus, const std::string& message)
        : std::runtime_error(message)
        , kind(std::move(kind))
        , code(code)
        , httpStatus(httpStatus)
    {
    }

    static ServiceError InvalidArgument(const std::string& message);
    static ServiceError Unauthenticated(const std::string& message);
    static ServiceError UserInvalid(const std::string& message);
    static ServiceError CredentialInUse(const std::string& message);
    static ServiceError PermissionDenied(const std::string& message);
    static ServiceError NotFound(const std::string& message);
    static ServiceError TooLarge(const std::string& message);
    static ServiceError HeaderTooLarge(const std::string& message);
    static ServiceError RateLimited(const std::string& message);

    const std::string& Kind() const { return kind; }
    int Code() const { return code; }
    int HttpStatus() const { return httpStatus; }

private:
    std::string kind;
    int code;
    int httpStatus;
};

} // namespace server
