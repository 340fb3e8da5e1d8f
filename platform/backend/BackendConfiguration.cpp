// Server address forms for each kind of service.
#include "platform/backend/BackendConfiguration.h"

#include <mutex>
#include <string_view>

namespace backend {
namespace {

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

// The address without its scheme and trailing slashes, and whether the scheme is a secured one.
std::pair<std::string, bool> HostPart(const std::string& url)
{
    std::string_view rest(url);
    bool secure = false;
    if (const auto scheme = rest.find("://"); scheme != std::string_view::npos) {
        const std::string_view name = rest.substr(0, scheme);
        secure = name == "wss" || name == "https";
        rest.remove_prefix(scheme + 3);
    }
    while (!rest.empty() && rest.back() == '/') {
        rest.remove_suffix(1);
    }
    return { std::string(rest), secure };
}

} // namespace

std::string BackendConfiguration::HttpUrl() const
{
    if (serverUrl.empty()) {
        return {};
    }
    const auto [host, secure] = HostPart(serverUrl);
    return (secure ? "https://" : "http://") + host;
}

std::string BackendConfiguration::WebSocketUrl() const
{
    if (serverUrl.empty()) {
        return {};
    }
    const auto [host, secure] = HostPart(serverUrl);
    return (secure ? "wss://" : "ws://") + host;
}

std::string BackendConfiguration::ProbeUrl() const
{
    const std::string base = HttpUrl();
    return base.empty() ? std::string() : base + probePath;
}

BackendConfiguration BackendConfiguration::Current()
{
    const std::lock_guard lock(ConfigurationMutex());
    return Stored();
}

void BackendConfiguration::Use(BackendConfiguration configuration)
{
    const std::lock_guard lock(ConfigurationMutex());
    Stored() = std::move(configuration);
}

} // namespace backend
