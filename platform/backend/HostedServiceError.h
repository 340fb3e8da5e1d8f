// The error a hosted-service client (auth, identity, file store) reports: a
// kind, a numeric code and a message. "User invalid" (gone, disabled, bad
// credential) is apart from network errors and time-outs, so a device drops its
// cached sign-in only when the service said so.
#pragma once

#include <optional>
#include <string>

namespace backend {

struct WebResponse;

enum class HostedServiceErrorKind {
    Network,
    TimedOut,
    UserInvalid,
    CredentialInUse,
    InvalidArgument,
    PermissionDenied,
    NotFound,
    TooLarge,
    RateLimited,
    NotSignedIn,
    Failed,
};

struct HostedServiceError {
    HostedServiceErrorKind kind = HostedServiceErrorKind::Failed;
    int code = 1;
    std::string message;

    // From a reply body {"error": {"kind", "code", "message"}}; an unreadable body is Failed.
    static HostedServiceError FromReply(long status, const std::string& body);
    // A failed HTTP exchange: the connection's fault, a time-out or the server's answer.
    static HostedServiceError FromResponse(const WebResponse& response);
    std::string ToString() const;
};

// The outcome of a hosted-service call: a value or an error.
template <class T> struct HostedResult {
    std::optional<T> value;
    std::optional<HostedServiceError> error;

    bool Ok() const { return value.has_value(); }
    static HostedResult Success(T result) { return { std::move(result), std::nullopt }; }
    static HostedResult Failure(HostedServiceError failure) { return { std::nullopt, std::move(failure) }; }
};

} // namespace backend
