// Plain HTTP requests for the game and the service clients (GET, HEAD, POST,
// PUT, byte downloads) on a few worker threads; every completion runs on the
// main thread, never inside the call that started it.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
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

    // Bytes received so far and the expected total (0 while unknown); called on
    // a worker thread while the body arrives.
    using Progress = std::function<void(std::int64_t received, std::int64_t expected)>;

    void Send(WebRequest request, Completion done, Progress progress = {});
    void Get(const std::string& url, std::chrono::milliseconds timeout, Completion done);
    void Head(const std::string& url, std::chrono::milliseconds timeout, Completion done);

    // Requests sent whose completion has not yet been handed to the main thread.
    std::size_t InFlight() const { return inFlight.load(); }

    // Runs one request on the calling thread.
    static WebResponse Perform(const WebRequest& request, const Progress& progress = {});
    // Percent-encodes a query value.
    static std::string Escape(const std::string& text);

private:
    void Work();

    engine::MainThreadQueue& mainThread;
    std::mutex mutex;
    std::condition_variable wake;
    struct Job {
        WebRequest request;
        Completion done;
        Progress progress;
    };
    std::deque<Job> pending;
    bool stopping = false;
    std::atomic<std::size_t> inFlight{ 0 };
    std::vector<std::thread> workers;
};

} // namespace backend
