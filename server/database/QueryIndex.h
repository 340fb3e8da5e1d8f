// A sorted index of the children of the nodes a pattern names ("users",
// "friends/*") by one child path ("profile/xp"), kept up to date on every
// write, so an ordered query with bounds or a limit reads only the children it
// returns instead of sorting them all. Its window equals the query's own.
#pragma once

#include <map>
#include <set>
#include <string>
#include <unordered_map>

#include "platform/realtime/Node.h"
#include "platform/realtime/Path.h"
#include "platform/realtime/QuerySpec.h"
#include "platform/realtime/Tree.h"
#include "server/database/PathPattern.h"

namespace server {

struct IndexSpec {
    std::string instance;
    std::string parent; // a pattern: "*" matches any one key
    std::string child; // the child path the children are ordered by
};

class QueryIndex {
public:
    // Throws InvalidInput for a malformed pattern or child path.
    QueryIndex(const std::string& parent, const std::string& child);

    void Rebuild(const realtime::Tree& tree);
    // After a write at path: updates what it can have changed.
    void Changed(const realtime::Path& path, const realtime::Tree& tree);

    // Whether it answers the query spec at path.
    bool Serves(const realtime::Path& path, const realtime::QuerySpec& spec) const;
    // The query's window, from the index; requires Serves.
    realtime::NodePtr Window(
        const realtime::Tree& tree, const realtime::Path& path, const realtime::QuerySpec& spec) const;

private:
    struct Entry {
        realtime::NodePtr value;
        std::string key;
    };
    // Before a query's start, and after its end.
    struct BeforeStart {
        const realtime::QuerySpec* spec;
    };
    struct AfterEnd {
        const realtime::QuerySpec* spec;
    };
    // The query's order: by value, then by key.
    struct Order {
        using is_transparent = void;
        bool operator()(const Entry& a, const Entry& b) const;
        bool operator()(const Entry& entry, const BeforeStart& probe) const;
        bool operator()(const AfterEnd& probe, const Entry& entry) const;
    };
    struct Parent {
        std::set<Entry, Order> order;
        std::unordered_map<std::string, realtime::NodePtr> values;
    };

    void Update(const std::string& parentText, const realtime::NodePtr& parentNode, const std::string& key);
    void Collect(const realtime::NodePtr& node, const std::string& text, std::size_t depth);

    PathPattern parent;
    realtime::Path child;
    std::map<std::string, Parent> parents; // by the parent's path text
};

} // namespace server
