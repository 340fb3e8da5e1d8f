// A web request that game routines poll frame by frame, as the engine's own
// requests are: done or not, the downloaded fraction, and the reply. Its
// time-out runs on the engine's real-time clock, so a request that never
// answers times out on the simulated clock of a test as on a phone.
//
//     auto request = backend::WebRequestOperation::Get(http, url, std::chrono::seconds(5));
//     co_await engine::WaitUntil([&] { return request->IsDone(); });
//     if (request->Response().IsConnectionError()) { ... }
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/backend/HttpClient.h"

namespace backend {

class WebRequestOperation {
public:
    // Sends the request; its timeout is the time-out on both clocks.
    static std::shared_ptr<WebRequestOperation> Send(HttpClient& http, WebRequest request);
    static std::shared_ptr<WebRequestOperation> Get(
        HttpClient& http, std::string url, std::chrono::milliseconds timeout);
    static std::shared_ptr<WebRequestOperation> Head(
        HttpClient& http, std::string url, std::chrono::milliseconds timeout);

    // A reply has come (on the main thread), or the time-out has passed.
    bool IsDone();
    // The fraction of the body received, 0 to 1 (0 while its size is unknown, 1 once done).
    float Progress() const;
    // The reply; once done without one, a time-out. Throws std::logic_error before it is done.
    const WebResponse& Response();
    const std::string& Url() const { return url; }

private:
    WebRequestOperation() = default;

    std::string url;
    double deadline = 0.0;
    std::optional<WebResponse> response;
    std::shared_ptr<std::atomic<float>> progress;
};

} // namespace backend
