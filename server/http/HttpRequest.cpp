// Target splitting and percent decoding.
#include "server/http/HttpRequest.h"

#include <charconv>

namespace server {

// Breaks a request target into a raw path and decoded query values, and reads headers for the
// routes. SetTarget calls PercentDecode with plus as a space for the query but leaves the path
// encoded, so a route decodes it by its own rules.
bool HttpRequest::PercentDecode(const std::string& text, std::string& out, bool plusIsSpace)
{
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%') {
            unsigned value = 0;
            // Two characters must follow the percent sign: "%41" gives "A", while "%4" at the end
            // is refused.
            if (i + 2 >= text.size()) {
                return false;
            }
            const auto [end, error] = std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16);
            // Parsing "%4g" succeeds after one digit, so the end position must be checked too.
            if (error != std::errc() || end != text.data() + i + 3) {
                return false;
            }
            out.push_back(static_cast<char>(value));
            i += 2;
        } else if (c == '+' && plusIsSpace) {
            out.push_back(' ');
        } else {
            out.push_back(c);
        }
    }
    return true;
}

bool HttpRequest::SetTarget(const std::string& target)
{
    const auto question = target.find('?');
    path = target.substr(0, question);
    query.clear();
    if (question == std::string::npos) {
        return true;
    }
    const std::string rest = target.substr(question + 1);
    std::size_t start = 0;
    // Allowing start to equal the size handles a trailing "&": it gives an empty pair, which is
    // skipped.
    while (start <= rest.size()) {
        auto end = rest.find('&', start);
        if (end == std::string::npos) {
            end = rest.size();
        }
        const std::string pair = rest.substr(start, end - start);
        if (!pair.empty()) {
            const auto equals = pair.find('=');
            std::string key;
            std::string value;
            // Pairs are split before decoding, so "a=1%262" keeps its ampersand and gives "1&2". A
            // key without "=" gets an empty value.
            if (!PercentDecode(pair.substr(0, equals), key, true)
                || !PercentDecode(equals == std::string::npos ? "" : pair.substr(equals + 1), value, true)) {
                return false;
            }
            // When a key is repeated, the last value wins.
            query[key] = value;
        }
        start = end + 1;
    }
    return true;
}

std::string HttpRequest::Header(const std::string& lowerCaseName) const
{
    const auto found = headers.find(lowerCaseName);
    return found == headers.end() ? std::string() : found->second;
}

std::string HttpRequest::BearerToken() const
{
    const std::string value = Header("authorization");
    constexpr std::string_view PREFIX = "Bearer ";
    return value.rfind(PREFIX, 0) == 0 ? value.substr(PREFIX.size()) : std::string();
}

} // namespace server
