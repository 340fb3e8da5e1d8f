// Server address forms for each kind of service.
#include "platform/backend/BackendConfiguration.h"

#include <mutex>
#include <optional>
#include <stdexcept>

#include "platform/backend/ServerAddress.h"

namespace backend {
namespace {

// Keeps one process-wide server setting and derives the HTTP, WebSocket and probe addresses from
// it. Just the host and port of serverUrl are used, and each method puts its own scheme in front.
// Current and Use copy the whole setting under the same mutex.
std::mutex& ConfigurationMutex()
{
    static std::mutex mutex;
    return mutex;
}

BackendConfiguration& Stored()
{
    static BackendConfiguration configuration;
    return configuration;
}

// host:port of the address; none when there is none or it does not read.
std::optional<std::string> HostAndPort(const std::string& url)
{
    if (url.empty()) {
        return std::nullopt;
    }
    try {
        return ServerAddress::Parse(url).HostAndPort();
    } catch (const std::invalid_argument&) {
        // An address that does not parse counts as no address, so the URL methods return an empty
        // string instead of throwing.
        return std::nullopt;
    }
}

} // namespace

std::string BackendConfiguration::HttpUrl() const
{
    const auto host = HostAndPort(serverUrl);
    return host ? "http://" + *host : std::string();
}

std::string BackendConfiguration::WebSocketUrl() const
{
    const auto host = HostAndPort(serverUrl);
    return host ? "ws://" + *host : std::string();
}

std::string BackendConfiguration::ProbeUrl() const
{
    const std::string base = HttpUrl();
    return base.empty() ? std::string() : base + probePath;
}

BackendConfiguration BackendConfiguration::Current()
{
    // The copy is made under the lock, so a later Use does not change what the caller holds.
    const std::lock_guard lock(ConfigurationMutex());
    return Stored();
}

void BackendConfiguration::Use(BackendConfiguration configuration)
{
    const std::lock_guard lock(ConfigurationMutex());
    Stored() = std::move(configuration);
}

} // namespace backend
