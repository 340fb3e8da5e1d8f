// Prefix parsing and matching; IPv4-mapped IPv6 addresses count as IPv4.
#include "server/functions/CountryTable.h"

#include <arpa/inet.h>

#include <charconv>

#include "platform/engine/Log.h"

namespace server {
namespace {

// Turns dotted IPv4 text into host-order numbers, so that a prefix match is one mask and one
// comparison. The constructor parses the settings once into masked entries, and Lookup scans them
// all for the longest match, falling back to the default code for an address it cannot parse or
// place.
bool ParseIpv4(std::string text, std::uint32_t& out)
{
    constexpr std::string_view MAPPED = "::ffff:";
    if (text.rfind(MAPPED, 0) == 0) {
        text = text.substr(MAPPED.size());
    }
    in_addr address{};
    if (inet_pton(AF_INET, text.c_str(), &address) != 1) {
        return false;
    }
    out = ntohl(address.s_addr);
    return true;
}

} // namespace

CountryTable::CountryTable(
    const std::vector<std::pair<std::string, std::string>>& table, std::string defaultCode)
    : defaultCode(std::move(defaultCode))
{
    for (const auto& [prefix, code] : table) {
        const auto slash = prefix.find('/');
        int length = 32;
        if (slash != std::string::npos) {
            const auto text = prefix.substr(slash + 1);
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), length);
            // The whole text after the slash must be a number from 0 to 32, so "24x" and an empty
            // length are refused. The -1 sends them to the shared skip below.
            if (error != std::errc() || end != text.data() + text.size() || length < 0 || length > 32) {
                length = -1;
            }
        }
        std::uint32_t network = 0;
        if (length < 0 || code.size() != 2 || !ParseIpv4(prefix.substr(0, slash), network)) {
            engine::Log::Warning("settings: country table entry \"" + prefix + "\" skipped");
            continue;
        }
        const std::uint32_t mask = length == 0 ? 0 : ~std::uint32_t{ 0 } << (32 - length);
        entries.push_back({ network & mask, mask, length, code });
    }
}

std::string CountryTable::Lookup(const std::string& address) const
{
    std::uint32_t ip = 0;
    if (!ParseIpv4(address, ip)) {
        return defaultCode;
    }
    const Entry* best = nullptr;
    for (const auto& entry : entries) {
        if ((ip & entry.mask) == entry.network && (!best || entry.length > best->length)) {
            best = &entry;
        }
    }
    return best ? best->code : defaultCode;
}

} // namespace server
