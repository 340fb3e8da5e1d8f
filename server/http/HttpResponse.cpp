// Reply builders.
#include "server/http/HttpResponse.h"

#include "platform/realtime/HostedServiceProtocol.h"
#include "server/ServiceError.h"

namespace server {

namespace protocol = realtime::HostedServiceProtocol;

// Reply values are plain data until the session writes them out. Errors are wrapped as JSON and
// share that path, while a deferred reply carries only a callback, and the session sends what the
// callback returns.
HttpResponse HttpResponse::Json(const nlohmann::json& value, int status)
{
    HttpResponse response;
    response.status = status;
    response.body = value.dump();
    return response;
}

HttpResponse HttpResponse::Bytes(std::string bytes, std::string contentType)
{
    HttpResponse response;
    response.body = std::move(bytes);
    response.contentType = std::move(contentType);
    return response;
}

HttpResponse HttpResponse::Error(const ServiceError& error)
{
    return Json({ { protocol::KEY_ERROR,
                    { { protocol::KEY_KIND, error.Kind() }, { protocol::KEY_CODE, error.Code() },
                        { protocol::KEY_MESSAGE, error.what() } } } },
        error.HttpStatus());
}

HttpResponse HttpResponse::AfterHashing(std::function<HttpResponse()> work)
{
    HttpResponse response;
    // Status and body keep their defaults here; the session tests this callback before it looks at
    // either.
    response.hashingWork = std::move(work);
    return response;
}

} // namespace server
