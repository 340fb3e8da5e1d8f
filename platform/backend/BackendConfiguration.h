// Which server the client's backend services talk to: one address for the
// database sockets, the sign-in, the identity provider, the file store and
// the HTTP functions. The program sets it once from its command line (or the
// server it embeds); every service reads it from here.
#pragma once

#include <string>

namespace backend {

struct BackendConfiguration {
    // "ws://host:port" (see ServerAddress); HTTP goes to the same host and port.
    std::string serverUrl;
    // The web client id the identity provider issues ID tokens for; it must
    // match the server's setting of the same name.
    std::string identityClientId = "backgammon-web-client";
    // The path of the connectivity probe on the server.
    std::string probePath = "/gen_204";

    // "http://host:port"; "" without a server or with an address that does not read.
    std::string HttpUrl() const;
    // "ws://host:port"; "" likewise.
    std::string WebSocketUrl() const;
    // The probe's full address.
    std::string ProbeUrl() const;

    bool IsSet() const { return !serverUrl.empty(); }

    // The configuration of this process; empty until the program sets it.
    static BackendConfiguration Current();
    static void Use(BackendConfiguration configuration);
};

} // namespace backend
