// Dispatch and the error boundary of the HTTP routes. Query strings are never
// logged: some carry e-mail addresses and free text.
#include "server/http/HttpRouter.h"

#include "platform/engine/Log.h"
#include "server/ServiceError.h"

namespace server {

// Keeps routes in one ordered list, where the first entry matching both path and method answers.
// Add appends and Override inserts in front, so order decides between overlapping prefixes. Handle
// runs the chosen handler inside Guard, which turns exceptions into replies.
void HttpRouter::Add(std::string method, std::string path, Match match, Handler handler)
{
    routes.push_back({ std::move(method), std::move(path), match, std::move(handler) });
}

void HttpRouter::Override(std::string method, std::string path, Match match, Handler handler)
{
    routes.insert(routes.begin(), { std::move(method), std::move(path), match, std::move(handler) });
}

HttpResponse HttpRouter::Handle(const HttpRequest& request) const
{
    // Remembers a path match whose method differed, which separates a 405 from a 404 at the end.
    bool pathKnown = false;
    for (const auto& route : routes) {
        const bool pathMatches = route.match == Match::Exact ? request.path == route.path
                                                             : request.path.rfind(route.path, 0) == 0;
        if (!pathMatches) {
            continue;
        }
        pathKnown = true;
        // A GET route also answers HEAD; the session later leaves out the body.
        if (route.method != request.method && !(route.method == "GET" && request.method == "HEAD")) {
            continue;
        }
        return Guard(request, [&] { return route.handler(request); });
    }
    if (pathKnown) {
        return HttpResponse::Error(ServiceError("invalid-argument", 1, 405, "method not allowed"));
    }
    return HttpResponse::Error(ServiceError::NotFound("no such route"));
}

HttpResponse HttpRouter::Guard(const HttpRequest& request, const std::function<HttpResponse()>& work)
{
    try {
        return work();
    } catch (const ServiceError& error) {
        return HttpResponse::Error(error);
    } catch (const std::exception& error) {
        // The details go to the log alone; the caller gets a fixed text.
        engine::Log::Error("http: " + request.method + " " + request.path + " failed: " + error.what());
        return HttpResponse::Error(ServiceError("internal", 1, 500, "internal error"));
    }
}

} // namespace server
