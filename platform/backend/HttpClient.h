// Plain HTTP requests for the game and the service clients (GET, HEAD, POST,
// PUT, byte downloads) on a few worker threads; every completion runs on the
// main thread, never inside the call that started it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace engine {
class MainThreadQueue;
}

namespace backend {

struct WebRequest {
    std::string method = "GET";
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::chrono::milliseconds timeout{ 10000 };
};

struct WebResponse {
    enum class Outcome { Completed, ConnectionError, TimedOut };
    Outcome outcome = Outcome::ConnectionError;
    long status = 0;
    std::string body;
    std::map<std::string, std::string> headers; // names in lower case
    std::string error;

    bool IsConnectionError() const { return outcome != Outcome::Completed; }
    // The server answered with an error status.
    bool IsProtocolError() const { return outcome == Outcome::Completed && status >= 400; }
    std::string Header(const std::string& lowerCaseName) const;
};

class HttpClient {
public:
    using Completion = std::function<void(const WebResponse&)>;

    explicit HttpClient(engine::MainThreadQueue& mainThread, int workers = 4);
    // Waits for the requests in progress; those not started are dropped.
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    void Send(WebRequest request, Completion done);
    void Get(const std::string& url, std::chrono::milliseconds timeout, Completion done);
    void Head(const std::string& url, std::chrono::milliseconds timeout, Completion done);

    // Runs one request on the calling thread.
    static WebResponse Perform(const WebRequest& request);
    // Percent-encodes a query value.
    static std::string Escape(const std::string& text);

private:
    void Work();

    engine::MainThreadQueue& mainThread;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::pair<WebRequest, Completion>> pending;
    bool stopping = false;
    std::vector<std::thread> workers;
};

} // namespace backend
