// Factories for the service errors, one per kind of the wire protocol.
#include "server/ServiceError.h"

#include "platform/realtime/HostedServiceProtocol.h"

namespace server {

namespace protocol = realtime::HostedServiceProtocol;

// Builds the exceptions that services throw, pairing each kind from the wire protocol with its
// numeric code and HTTP status so that callers supply only the message. The factories return the
// error by value; the caller has to throw it. Several kinds share the generic code, so the kind,
// not the code, tells those apart.
ServiceError ServiceError::InvalidArgument(const std::string& message)
{
    return { protocol::ERROR_INVALID_ARGUMENT, protocol::CODE_GENERIC, 400, message };
}

ServiceError ServiceError::Unauthenticated(const std::string& message)
{
    return { protocol::ERROR_UNAUTHENTICATED, protocol::CODE_GENERIC, 401, message };
}

// Unlike Unauthenticated, also a 401, this carries a code of its own.
ServiceError ServiceError::UserInvalid(const std::string& message)
{
    return { protocol::ERROR_USER_INVALID, protocol::CODE_USER_INVALID, 401, message };
}

ServiceError ServiceError::CredentialInUse(const std::string& message)
{
    return { protocol::ERROR_CREDENTIAL_IN_USE, protocol::CODE_CREDENTIAL_IN_USE, 409, message };
}

ServiceError ServiceError::PermissionDenied(const std::string& message)
{
    return { protocol::ERROR_PERMISSION_DENIED, protocol::CODE_PERMISSION_DENIED, 403, message };
}

ServiceError ServiceError::NotFound(const std::string& message)
{
    return { protocol::ERROR_NOT_FOUND, protocol::CODE_GENERIC, 404, message };
}

ServiceError ServiceError::TooLarge(const std::string& message)
{
    return { protocol::ERROR_TOO_LARGE, protocol::CODE_GENERIC, 413, message };
}

// Same kind and code as TooLarge; only the status differs, 431 for headers against 413.
ServiceError ServiceError::HeaderTooLarge(const std::string& message)
{
    return { protocol::ERROR_TOO_LARGE, protocol::CODE_GENERIC, 431, message };
}

ServiceError ServiceError::RateLimited(const std::string& message)
{
    return { protocol::ERROR_RATE_LIMITED, protocol::CODE_GENERIC, 429, message };
}

} // namespace server
