// libcurl easy handles, one per request, on the worker threads.
#include "platform/backend/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>

#include "platform/engine/Log.h"
#include "platform/engine/MainThreadQueue.h"

namespace backend {
namespace {

// Runs HTTP requests with libcurl on worker threads and hands the responses back through the
// main-thread queue. Send puts a job in pending under the mutex and wakes a worker; Work takes
// jobs from the front, calls Perform without holding the lock and posts the completion. Perform
// blocks its caller and keeps its state in locals, so several can run at once, and a later job can
// finish before an earlier one. The destructor sets stopping, drops the waiting jobs and joins the
// workers.
struct CurlGlobal {
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
    ~CurlGlobal() { curl_global_cleanup(); }
};

// A function-local static is built once even when several threads arrive together. Perform calls
// this too, since it is static and may run with no HttpClient made.
void EnsureCurl()
{
    static CurlGlobal global;
}

// libcurl gives the body in pieces without a closing zero, so the length comes from size * count.
// Returning another number would make it abort the transfer.
std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* target)
{
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* target)
{
    const std::string line(data, size * count);
    const auto colon = line.find(':');
    // Lines without a colon, such as the status line and the closing blank line, are skipped.
    if (colon != std::string::npos) {
        std::string name = line.substr(0, colon);
        std::transform(
            name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        std::string value = line.substr(colon + 1);
        const auto first = value.find_first_not_of(" \t");
        const auto last = value.find_last_not_of(" \t\r\n");
        // Trims blanks and the line end, and an all-blank value becomes empty. When a name is
        // repeated, the last value replaces the earlier ones.
        value = first == std::string::npos ? std::string() : value.substr(first, last - first + 1);
        (*static_cast<std::map<std::string, std::string>*>(target))[name] = value;
    }
    return size * count;
}

int OnTransfer(void* target, curl_off_t expected, curl_off_t received, curl_off_t, curl_off_t)
{
    (*static_cast<const HttpClient::Progress*>(target))(received, expected);
    return 0;
}

} // namespace

std::string WebResponse::Header(const std::string& lowerCaseName) const
{
    const auto found = headers.find(lowerCaseName);
    return found == headers.end() ? std::string() : found->second;
}

HttpClient::HttpClient(engine::MainThreadQueue& mainThread, int workerCount)
    : mainThread(mainThread)
{
    EnsureCurl();
    for (int i = 0; i < std::max(1, workerCount); ++i) {
        workers.emplace_back([this] { Work(); });
    }
}

// A request under way still runs to its end or time-out, so this can block that long. Its
// completion is posted all the same and may run after this object is gone; it holds only the
// callback and the response.
HttpClient::~HttpClient()
{
    {
        const std::lock_guard lock(mutex);
        stopping = true;
        pending.clear();
    }
    wake.notify_all();
    for (auto& worker : workers) {
        worker.join();
    }
}

void HttpClient::Send(WebRequest request, Completion done, Progress progress)
{
    {
        const std::lock_guard lock(mutex);
        pending.push_back(Job{ std::move(request), std::move(done), std::move(progress) });
        // Counted under the lock, before a worker can take the job, so the unsigned counter cannot
        // be lowered first and wrap.
        ++inFlight;
    }
    wake.notify_one();
}

void HttpClient::Get(const std::string& url, std::chrono::milliseconds timeout, Completion done)
{
    WebRequest request;
    request.url = url;
    request.timeout = timeout;
    Send(std::move(request), std::move(done));
}

void HttpClient::Head(const std::string& url, std::chrono::milliseconds timeout, Completion done)
{
    WebRequest request;
    request.method = "HEAD";
    request.url = url;
    request.timeout = timeout;
    Send(std::move(request), std::move(done));
}

void HttpClient::Work()
{
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex);
            wake.wait(lock, [this] { return stopping || !pending.empty(); });
            if (stopping) {
                return;
            }
            job = std::move(pending.front());
            pending.pop_front();
        }
        auto response = std::make_shared<WebResponse>(Perform(job.request, job.progress));
        if (job.done) {
            mainThread.Post([done = std::move(job.done), response] { done(*response); });
        }
        // Lowered after the post, so a finished request stops counting only once its completion is
        // in the queue.
        --inFlight;
    }
}

WebResponse HttpClient::Perform(const WebRequest& request, const Progress& progress)
{
    EnsureCurl();
    WebResponse response;
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) {
        response.error = "cannot start a request";
        return response;
    }
    curl_slist* headerList = nullptr;
    for (const auto& [name, value] : request.headers) {
        headerList = curl_slist_append(headerList, (name + ": " + value).c_str());
    }
    const std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(
        headerList, curl_slist_free_all);
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout.count()));
    // A URL with another scheme, such as file, ends as a ConnectionError.
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &response.body);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &response.headers);
    if (progress) {
        curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, OnTransfer);
        curl_easy_setopt(
            handle, CURLOPT_XFERINFODATA, const_cast<void*>(static_cast<const void*>(&progress)));
    }
    if (request.method == "HEAD") {
        curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
    } else if (request.method != "GET") {
        curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, request.method.c_str());
        // libcurl does not copy this body, so request has to stay alive until the transfer ends.
        // The size is set apart so that zero bytes in the body do not cut it short.
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    }
    const CURLcode result = curl_easy_perform(handle);
    if (result == CURLE_OPERATION_TIMEDOUT) {
        response.outcome = WebResponse::Outcome::TimedOut;
        response.error = curl_easy_strerror(result);
    } else if (result != CURLE_OK) {
        response.outcome = WebResponse::Outcome::ConnectionError;
        response.error = curl_easy_strerror(result);
    } else {
        // An error status such as 404 also counts as Completed, so callers have to check status.
        response.outcome = WebResponse::Outcome::Completed;
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &response.status);
    }
    return response;
}

std::string HttpClient::Escape(const std::string& text)
{
    static constexpr std::string_view DIGITS = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        // As a plain char, a byte above 127 could be negative, which isalnum and the digit lookup
        // cannot take. The byte 0xC3 splits into 0xC and 0x3 and gives "%C3".
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '-' || c == '_' || c == '.' || c == '~') {
            out.push_back(c);
        } else {
            out.push_back('%');
            out.push_back(DIGITS[byte >> 4]);
            out.push_back(DIGITS[byte & 0xF]);
        }
    }
    return out;
}

} // namespace backend
