// A validated location in a database tree: a list of keys. Every key and path
// from outside goes through Parse, so no bad segment reaches the tree or the store.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace realtime {

class Path {
public:
    Path() = default;

    // "a/b/c", with an optional leading or trailing "/"; "" and "/" are the root.
    // Throws InvalidInput for an empty, "." or ".." segment, a forbidden character
    // (. $ # [ ] / or a control character) or more than 768 bytes.
    static Path Parse(std::string_view text);
    // Throws InvalidInput when key is not a valid single key.
    static void ValidateKey(std::string_view key);

    const std::vector<std::string>& Segments() const { return segments; }
    std::size_t Size() const { return segments.size(); }
    bool IsRoot() const { return segments.empty(); }
    const std::string& Key() const; // "" for the root
    Path Parent() const;
    Path Child(std::string_view relative) const; // relative is parsed like a path
    // Whether this path equals other or lies above it.
    bool Contains(const Path& other) const;
    // other's segments after this path's; requires Contains(other).
    Path RelativeTo(const Path& ancestor) const;
    Path Concat(const Path& relative) const;

    std::string ToString() const; // "a/b/c", "" for the root

    bool operator==(const Path& other) const = default;
    bool operator<(const Path& other) const { return segments < other.segments; }

private:
    explicit Path(std::vector<std::string> segments)
        : segments(std::move(segments))
    {
    }
    std::vector<std::string> segments;
};

} // namespace realtime
