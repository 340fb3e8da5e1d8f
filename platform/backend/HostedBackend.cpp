// Wiring of the service clients to one server.
#include "platform/backend/HostedBackend.h"

namespace backend {

HostedBackend::HostedBackend(
    BackendConfiguration configurationIn, engine::MainThreadQueue& queue, Options optionsIn)
    : configuration(std::move(configurationIn))
    , options(std::move(optionsIn))
    , http(std::make_shared<HttpClient>(queue))
    , auth(std::make_shared<AuthClient>(configuration.HttpUrl(), queue, *http, options.signInFile))
    , identity(configuration.HttpUrl(), *http)
    , files(configuration.HttpUrl(), *auth, *http)
    , databases(queue, [this](const std::string& instance) { return MakeTransport(instance); })
{
    identity.Configure(configuration.identityClientId);
    // A new sign-in (or a switch to another user) signs the open sockets in again.
    authListener = auth->AddStateListener([this] { ReauthenticateAll(); });
}

HostedBackend::~HostedBackend()
{
    auth->RemoveStateListener(authListener);
}

std::unique_ptr<DatabaseTransport> HostedBackend::MakeTransport(const std::string& instance)
{
    WebSocketTransport::Options socket;
    socket.serverUrl = configuration.WebSocketUrl();
    socket.instance = instance;
    socket.initialBackoff = options.initialBackoff;
    socket.maxBackoff = options.maxBackoff;
    // The socket's thread may outlive this object for a moment: it asks through a weak link.
    auto transport = std::make_unique<WebSocketTransport>(socket, [weak = std::weak_ptr<AuthClient>(auth)] {
        const auto client = weak.lock();
        return client ? client->Token() : std::string();
    });
    {
        const std::lock_guard lock(transportsMutex);
        transports.push_back(transport.get());
    }
    if (options.wrapTransport) {
        return options.wrapTransport(instance, std::move(transport));
    }
    return transport;
}

void HostedBackend::ReauthenticateAll()
{
    const std::lock_guard lock(transportsMutex);
    for (auto* transport : transports) {
        transport->Reauthenticate();
    }
}

} // namespace backend
