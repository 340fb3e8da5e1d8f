// Path parsing and validation.
#include "platform/realtime/Path.h"

#include "platform/realtime/DatabaseProtocol.h"
#include "platform/realtime/InvalidInput.h"

namespace realtime {
namespace {

// Turns slash-separated text into a list of checked keys and does the arithmetic on such lists.
// Parse splits the text and passes each segment to ValidateKey, which tests every byte with
// IsForbidden; Child parses its argument and joins it through Concat, which checks the total
// length again. Comparing and slicing work on whole segments, not on text.
bool IsForbidden(unsigned char c)
{
    return c < 0x20 || c == 0x7f || c == '.' || c == '$' || c == '#' || c == '[' || c == ']' || c == '/';
}

} // namespace

void Path::ValidateKey(std::string_view key)
{
    if (key.empty()) {
        throw InvalidInput("empty key");
    }
    if (key == "." || key == "..") {
        throw InvalidInput("key \"" + std::string(key) + "\" is not allowed");
    }
    if (key.size() > DatabaseProtocol::MAX_PATH_BYTES) {
        throw InvalidInput("key longer than 768 bytes");
    }
    for (const char c : key) {
        // Tested as unsigned, because where char is signed the UTF-8 bytes from 0x80 up would be
        // negative, fall below 0x20 and be refused.
        if (IsForbidden(static_cast<unsigned char>(c))) {
            throw InvalidInput("key holds a forbidden character (. $ # [ ] / or a control character)");
        }
    }
}

Path Path::Parse(std::string_view text)
{
    if (text.size() > DatabaseProtocol::MAX_PATH_BYTES) {
        throw InvalidInput("path longer than 768 bytes");
    }
    // At most one slash goes at each end: "/a/b/" gives a and b, while "//a" keeps an empty first
    // segment that ValidateKey refuses.
    if (!text.empty() && text.front() == '/') {
        text.remove_prefix(1);
    }
    if (!text.empty() && text.back() == '/') {
        text.remove_suffix(1);
    }
    std::vector<std::string> segments;
    if (text.empty()) {
        return Path(std::move(segments));
    }
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = text.find('/', start);
        // For the last segment the count is npos, which substr cuts to the end of the text. "a/bc"
        // gives "a" from 0, then "bc" from 2.
        const std::string_view segment
            = text.substr(start, slash == std::string_view::npos ? slash : slash - start);
        ValidateKey(segment);
        segments.emplace_back(segment);
        if (slash == std::string_view::npos) {
            break;
        }
        start = slash + 1;
    }
    return Path(std::move(segments));
}

const std::string& Path::Key() const
{
    // Static, so the reference returned for the root outlives the call.
    static const std::string EMPTY;
    return segments.empty() ? EMPTY : segments.back();
}

Path Path::Parent() const
{
    if (segments.empty()) {
        // The root is its own parent, so a loop that climbs upward has to stop on IsRoot.
        return *this;
    }
    return Path(std::vector<std::string>(segments.begin(), segments.end() - 1));
}

Path Path::Child(std::string_view relative) const
{
    return Concat(Parse(relative));
}

bool Path::Contains(const Path& other) const
{
    if (other.segments.size() < segments.size()) {
        return false;
    }
    // Whole segments are compared, so "a/b" contains "a/b/c" but not "a/bc". The root has no
    // segments and contains every path.
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (segments[i] != other.segments[i]) {
            return false;
        }
    }
    return true;
}

Path Path::RelativeTo(const Path& ancestor) const
{
    // Skips as many segments as ancestor has without comparing them: "a/b/c" relative to "a/b" is
    // "c".
    return Path(std::vector<std::string>(
        segments.begin() + static_cast<std::ptrdiff_t>(ancestor.Size()), segments.end()));
}

Path Path::Concat(const Path& relative) const
{
    std::vector<std::string> joined = segments;
    joined.insert(joined.end(), relative.segments.begin(), relative.segments.end());
    Path result(std::move(joined));
    // Two paths valid alone can be too long together: 500 and 300 bytes make 801 with the slash
    // between them.
    if (result.ToString().size() > DatabaseProtocol::MAX_PATH_BYTES) {
        throw InvalidInput("path longer than 768 bytes");
    }
    return result;
}

std::string Path::ToString() const
{
    std::string text;
    for (const auto& segment : segments) {
        if (!text.empty()) {
            text += '/';
        }
        text += segment;
    }
    return text;
}

} // namespace realtime
