// A server's address as the player gives it: "ws://host:port", the host a
// name, an IPv4 address or a bracketed IPv6 one. The client's command line
// checks it at start and the WebSocket transport connects to it; whether the
// server answers is another matter (the game plays offline until it does).
#pragma once

#include <string>
#include <string_view>

namespace backend {

struct ServerAddress {
    // Without brackets.
    std::string host;
    std::string port;

    // Throws std::invalid_argument saying what is wrong with the text.
    static ServerAddress Parse(std::string_view url);
    // host:port as an HTTP Host header writes it.
    std::string HostAndPort() const;
};

} // namespace backend
