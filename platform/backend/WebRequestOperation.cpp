// The reply comes through the client's main-thread completion; the deadline is
// checked whenever the routine polls.
#include "platform/backend/WebRequestOperation.h"

#include <stdexcept>

#include "platform/engine/Time.h"

namespace backend {

std::shared_ptr<WebRequestOperation> WebRequestOperation::Send(HttpClient& http, WebRequest request)
{
    // Uses new because the constructor is private and std::make_shared could not reach it.
    std::shared_ptr<WebRequestOperation> operation(new WebRequestOperation());
    operation->url = request.url;
    // The deadline is in seconds on the engine clock: a 5000 ms timeout sent at 12.0 gives 17.0.
    operation->deadline
        = engine::Time::RealtimeSinceStartup() + std::chrono::duration<double>(request.timeout).count();
    operation->progress = std::make_shared<std::atomic<float>>(0.0f);
    // The reply callback holds the operation weakly, so a routine that drops its request frees it,
    // and a later reply finds nothing to fill.
    const std::weak_ptr<WebRequestOperation> weak = operation;
    http.Send(
        std::move(request),
        [weak](const WebResponse& response) {
            // A reply after the time-out is ignored: the operation has already answered.
            if (const auto self = weak.lock(); self && !self->response) {
                self->response = response;
            }
        },
        [progress = operation->progress](std::int64_t received, std::int64_t expected) {
            // An unknown size leaves the last fraction in place and avoids a division by zero; 250
            // of 1000 bytes stores 0.25.
            if (expected > 0) {
                progress->store(
                    static_cast<float>(static_cast<double>(received) / static_cast<double>(expected)));
            }
        });
    return operation;
}

std::shared_ptr<WebRequestOperation> WebRequestOperation::Get(
    HttpClient& http, std::string url, std::chrono::milliseconds timeout)
{
    WebRequest request;
    request.url = std::move(url);
    request.timeout = timeout;
    return Send(http, std::move(request));
}

std::shared_ptr<WebRequestOperation> WebRequestOperation::Head(
    HttpClient& http, std::string url, std::chrono::milliseconds timeout)
{
    WebRequest request;
    request.method = "HEAD";
    request.url = std::move(url);
    request.timeout = timeout;
    return Send(http, std::move(request));
}

bool WebRequestOperation::IsDone()
{
    // A reply that is already stored wins, even when the first poll comes after the deadline. Once
    // set, by reply or time-out, the response stays as it is.
    if (!response && engine::Time::RealtimeSinceStartup() >= deadline) {
        WebResponse timedOut;
        timedOut.outcome = WebResponse::Outcome::TimedOut;
        timedOut.error = "no reply in time";
        response = std::move(timedOut);
    }
    return response.has_value();
}

float WebRequestOperation::Progress() const
{
    // Does not check the deadline itself, so an overdue request keeps its last fraction until
    // IsDone or Response is called.
    return response ? 1.0f : progress->load();
}

const WebResponse& WebRequestOperation::Response()
{
    // Asking IsDone also turns an overdue request into a time-out, so this works without a
    // separate poll.
    if (!IsDone()) {
        throw std::logic_error("the request to " + url + " is still running");
    }
    return *response;
}

} // namespace backend
