// Routes HTTP requests by method and path (exact or prefix) to handlers. A
// handler's ServiceError becomes an error reply; anything else a 500, logged.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "server/http/HttpRequest.h"
#include "server/http/HttpResponse.h"

namespace server {

class HttpRouter {
public:
    using Handler = std::function<HttpResponse(const HttpRequest&)>;
    enum class Match { Exact, Prefix };

    void Add(std::string method, std::string path, Match match, Handler handler);
    // Adds a route ahead of every other, so it answers in place of one added
    // before (tests stand in for a function). Only while no request is served.
    void Override(std::string method, std::string path, Match match, Handler handler);
    HttpResponse Handle(const HttpRequest& request) const;

    // The routes' error boundary around work done for request (a handler, a
    // reply's hashing work).
    static HttpResponse Guard(const HttpRequest& request, const std::function<HttpResponse()>& work);

private:
    struct Route {
        std::string method;
        std::string path;
        Match match;
        Handler handler;
    };
    std::vector<Route> routes;
};

} // namespace server
