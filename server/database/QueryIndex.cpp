// The index keeps, per parent node, its children's sort values in query order
// and by key; a write updates the one child it touched (or rebuilds what lies
// under a write above the parents).
#include "server/database/QueryIndex.h"

#include <vector>

#include "platform/realtime/KeyOrder.h"

namespace server {

using realtime::Node;
using realtime::NodePtr;
using realtime::Path;
using realtime::QuerySpec;

bool QueryIndex::Order::operator()(const Entry& a, const Entry& b) const
{
    const int c = QuerySpec::CompareValues(a.value, b.value);
    // The key breaks ties, so children with equal sort values remain separate entries in the set.
    return c != 0 ? c < 0 : realtime::KeyOrder::Compare(a.key, b.key) < 0;
}

// Used by lower_bound: true for entries before the query's start, so the search lands on the first
// entry that AfterStart accepts. Both bounds must follow the set's own order, or the binary search
// goes astray.
bool QueryIndex::Order::operator()(const Entry& entry, const BeforeStart& probe) const
{
    return !probe.spec->AfterStart(entry.key, entry.value);
}

// Used by upper_bound: true once an entry lies past the end, so the result is one past the last
// entry that BeforeEnd accepts.
bool QueryIndex::Order::operator()(const AfterEnd& probe, const Entry& entry) const
{
    return !probe.spec->BeforeEnd(entry.key, entry.value);
}

QueryIndex::QueryIndex(const std::string& parentPattern, const std::string& childPath)
    : parent(parentPattern)
    , child(Path::Parse(childPath))
{
}

void QueryIndex::Rebuild(const realtime::Tree& tree)
{
    parents.clear();
    Collect(tree.Root(), "", 0);
}

void QueryIndex::Collect(const NodePtr& node, const std::string& text, std::size_t depth)
{
    if (!node || !node->IsMap()) {
        return;
    }
    if (depth == parent.Size()) {
        for (const auto& [key, each] : node->Children()) {
            Update(text, node, key);
        }
        return;
    }
    for (const auto& [key, each] : node->Children()) {
        if (parent.IsWildcard(depth) || parent.Segment(depth) == key) {
            Collect(each, text.empty() ? key : text + "/" + key, depth + 1);
        }
    }
}

void QueryIndex::Update(const std::string& parentText, const NodePtr& parentNode, const std::string& key)
{
    const NodePtr childNode = parentNode ? parentNode->Child(key) : nullptr;
    // A child without the indexed path is still indexed, with a null value; only a child that does
    // not exist has no entry.
    const NodePtr value = childNode ? realtime::Tree::GetIn(childNode, child) : nullptr;
    auto found = parents.find(parentText);
    if (found != parents.end()) {
        auto& entries = found->second;
        const auto old = entries.values.find(key);
        if (old != entries.values.end()) {
            // A deleted child also yields a null value, so comparing values alone would keep the
            // entry of a deleted child whose sort value was null.
            if (childNode && Node::Equal(old->second, value)) {
                return;
            }
            // The set is sorted by value, so an entry can only be found by the value it was
            // inserted with; the values map remembers it for this.
            entries.order.erase(Entry{ old->second, key });
            entries.values.erase(old);
        }
    }
    if (!childNode) {
        if (found != parents.end() && found->second.values.empty()) {
            parents.erase(found);
        }
        return;
    }
    auto& entries = found != parents.end() ? found->second : parents[parentText];
    entries.order.insert(Entry{ value, key });
    entries.values.emplace(key, value);
}

void QueryIndex::Changed(const Path& path, const realtime::Tree& tree)
{
    const std::size_t depth = parent.Size();
    const auto& segments = path.Segments();
    // A write below a parent can change the sort value of one child only. With the pattern "users"
    // and a write at "users/u1/profile/xp", depth is 1 and segments[1], "u1", is the child to
    // update.
    if (segments.size() > depth) {
        if (!parent.MatchesPrefix(path, depth)) {
            return;
        }
        NodePtr node = tree.Root();
        std::string text;
        for (std::size_t i = 0; i < depth && node; ++i) {
            node = node->Child(segments[i]);
            text += (i > 0 ? "/" : "") + segments[i];
        }
        Update(text, node, segments[depth]);
        return;
    }
    if (!parent.MatchesPrefix(path, segments.size())) {
        return;
    }
    // A write at or above the parents: every parent under it is built again.
    const std::string prefix = path.ToString();
    for (auto it = parents.begin(); it != parents.end();) {
        // The added slash keeps siblings apart: a write at "friends/u1" drops "friends/u1" but
        // leaves "friends/u10".
        const bool under = prefix.empty() || it->first == prefix || it->first.rfind(prefix + "/", 0) == 0;
        it = under ? parents.erase(it) : std::next(it);
    }
    Collect(tree.Get(path), prefix, segments.size());
}

bool QueryIndex::Serves(const Path& path, const QuerySpec& spec) const
{
    // The path must be a parent itself, not lie above or below one, and the order must be by
    // exactly the indexed child path.
    return spec.orderBy == realtime::OrderBy::Child && spec.child == child && spec.IsFiltered()
        && path.Size() == parent.Size() && parent.MatchesPrefix(path, path.Size());
}

NodePtr QueryIndex::Window(const realtime::Tree& tree, const Path& path, const QuerySpec& spec) const
{
    const auto found = parents.find(path.ToString());
    if (found == parents.end()) {
        return nullptr;
    }
    const auto& order = found->second.order;
    const auto begin = order.lower_bound(BeforeStart{ &spec });
    const auto end = order.upper_bound(AfterEnd{ &spec });
    // This also guards against crossed bounds: with values 3, 7, 12, a start of 10 and an end of
    // 5, begin is at 12 but end is at 7, and walking from begin would never meet end.
    if (begin == order.end() || !spec.BeforeEnd(begin->key, begin->value)) {
        return nullptr; // nothing lies between the bounds
    }
    std::vector<const Entry*> rows;
    if (spec.limitToLast) {
        // Walking back from the end reads just the rows the limit asks for, however many lie
        // between the bounds.
        for (auto it = end; it != begin && rows.size() < *spec.limitToLast;) {
            rows.push_back(&*--it);
        }
    } else {
        for (auto it = begin; it != end && (!spec.limitToFirst || rows.size() < *spec.limitToFirst); ++it) {
            rows.push_back(&*it);
        }
    }
    // The index holds sort values only, so the children come from the tree, which must be in the
    // state the index was last updated for.
    const NodePtr node = tree.Get(path);
    realtime::ChildMap children;
    for (const Entry* row : rows) {
        children.emplace(row->key, std::const_pointer_cast<Node>(node->Child(row->key)));
    }
    return Node::Map(std::move(children));
}

} // namespace server
