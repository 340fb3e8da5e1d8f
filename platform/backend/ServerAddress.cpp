// Reading "ws://host:port".
#include "platform/backend/ServerAddress.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace backend {
namespace {

constexpr std::string_view SCHEME = "ws://";
constexpr unsigned long LARGEST_PORT = 65535;

bool IsNameCharacter(char c)
{
    // The cast matters: the character functions of cctype are undefined for a negative char, which
    // a non-ASCII byte can be.
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '.' || c == '-' || c == '_';
}

bool IsIpv6Character(char c)
{
    // Checks characters, not the address's structure. The dot admits forms that end in an IPv4
    // address, such as ::ffff:10.0.0.1.
    return std::isxdigit(static_cast<unsigned char>(c)) != 0 || c == ':' || c == '.';
}

[[noreturn]] void Refuse(std::string_view why, std::string_view url)
{
    throw std::invalid_argument(std::string(why) + " (expected ws://host:port): " + std::string(url));
}

} // namespace

ServerAddress ServerAddress::Parse(std::string_view url)
{
    // substr clamps to the text's length, so a shorter text simply compares unequal. The match is
    // case-sensitive.
    if (url.substr(0, SCHEME.size()) != SCHEME) {
        Refuse("server address must start with ws://", url);
    }
    const std::string_view rest = url.substr(SCHEME.size());
    ServerAddress address;
    std::size_t portStart = 0;
    // Brackets keep the colons of an IPv6 host apart from the one before the port. For [::1]:8080,
    // close is 4, the host is ::1 and portStart is 5.
    if (!rest.empty() && rest.front() == '[') {
        const auto close = rest.find(']');
        if (close == std::string_view::npos || close == 1) {
            Refuse("server address has an unclosed or empty [IPv6] host", url);
        }
        address.host = std::string(rest.substr(1, close - 1));
        if (!std::all_of(address.host.begin(), address.host.end(), IsIpv6Character)) {
            Refuse("server address has a malformed IPv6 host", url);
        }
        portStart = close + 1;
    } else {
        const auto colon = rest.find(':');
        address.host = std::string(rest.substr(0, colon));
        if (address.host.empty() || !std::all_of(address.host.begin(), address.host.end(), IsNameCharacter)) {
            Refuse("server address needs a host of letters, digits, dots and dashes", url);
        }
        // Without a colon the whole rest became the host; pointing past the end makes the next
        // check refuse the missing port.
        portStart = colon == std::string_view::npos ? rest.size() : colon;
    }
    if (portStart >= rest.size() || rest[portStart] != ':' || portStart + 1 == rest.size()) {
        Refuse("server address needs a host and a port", url);
    }
    address.port = std::string(rest.substr(portStart + 1));
    // Five digits at most keep stoul below from overflowing; the digit check also refuses a path
    // after the port.
    const bool digits = address.port.size() <= 5
        && std::all_of(address.port.begin(), address.port.end(),
            [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
    if (!digits || std::stoul(address.port) == 0 || std::stoul(address.port) > LARGEST_PORT) {
        Refuse("server address needs a port from 1 to 65535 and nothing after it", url);
    }
    return address;
}

std::string ServerAddress::HostAndPort() const
{
    // Parse allows a colon only in a bracketed host, so a colon is enough to tell that the
    // brackets must go back.
    const bool ipv6 = host.find(':') != std::string::npos;
    return (ipv6 ? "[" + host + "]" : host) + ":" + port;
}

} // namespace backend
