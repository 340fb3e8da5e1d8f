// Reading the server's error replies into the client's error kinds.
#include "platform/backend/HostedServiceError.h"

#include <map>
#include <nlohmann/json.hpp>

#include "platform/backend/HttpClient.h"
#include "platform/realtime/HostedServiceProtocol.h"

namespace backend {

namespace protocol = realtime::HostedServiceProtocol;

// Turns a failed exchange into one HostedServiceError, whether the server answered or not.
// FromResponse sorts out time-outs and connection faults, which have no complete reply to read,
// and hands the rest to FromReply. That starts from a default error of kind Failed and overwrites
// kind, code and message one by one as far as the body gives them, so a partly readable body still
// yields what it has.
HostedServiceError HostedServiceError::FromReply(long status, const std::string& body)
{
    static const std::map<std::string, HostedServiceErrorKind> KINDS{
        { protocol::ERROR_INVALID_ARGUMENT, HostedServiceErrorKind::InvalidArgument },
        { protocol::ERROR_UNAUTHENTICATED, HostedServiceErrorKind::NotSignedIn },
        { protocol::ERROR_USER_INVALID, HostedServiceErrorKind::UserInvalid },
        { protocol::ERROR_CREDENTIAL_IN_USE, HostedServiceErrorKind::CredentialInUse },
        { protocol::ERROR_PERMISSION_DENIED, HostedServiceErrorKind::PermissionDenied },
        { protocol::ERROR_NOT_FOUND, HostedServiceErrorKind::NotFound },
        { protocol::ERROR_TOO_LARGE, HostedServiceErrorKind::TooLarge },
        { protocol::ERROR_RATE_LIMITED, HostedServiceErrorKind::RateLimited },
    };
    HostedServiceError error;
    error.message = "the server answered " + std::to_string(status);
    const auto json = nlohmann::json::parse(body, nullptr, false);
    // The checks run in this order because reading an absent key of a const json object is
    // undefined.
    if (!json.is_object() || !json.contains(protocol::KEY_ERROR) || !json[protocol::KEY_ERROR].is_object()) {
        return error;
    }
    const auto& detail = json[protocol::KEY_ERROR];
    if (detail.contains(protocol::KEY_KIND) && detail[protocol::KEY_KIND].is_string()) {
        // A kind the map does not know leaves Failed in place, while the code and message are
        // still taken.
        const auto found = KINDS.find(detail[protocol::KEY_KIND].get<std::string>());
        if (found != KINDS.end()) {
            error.kind = found->second;
        }
    }
    if (detail.contains(protocol::KEY_CODE) && detail[protocol::KEY_CODE].is_number_integer()) {
        error.code = detail[protocol::KEY_CODE].get<int>();
    }
    if (detail.contains(protocol::KEY_MESSAGE) && detail[protocol::KEY_MESSAGE].is_string()) {
        error.message = detail[protocol::KEY_MESSAGE].get<std::string>();
    }
    return error;
}

HostedServiceError HostedServiceError::FromResponse(const WebResponse& response)
{
    // Tested first because IsConnectionError is true for a time-out too; the other way round, a
    // time-out would be reported as Network.
    if (response.outcome == WebResponse::Outcome::TimedOut) {
        return { HostedServiceErrorKind::TimedOut, 1, "the request timed out" };
    }
    if (response.IsConnectionError()) {
        return { HostedServiceErrorKind::Network, 1, response.error };
    }
    return FromReply(response.status, response.body);
}

std::string HostedServiceError::ToString() const
{
    return message + " (code " + std::to_string(code) + ")";
}

} // namespace backend
