// Matching a write's changes against the triggers' patterns.
#include "server/database/WriteTriggers.h"

#include <algorithm>
#include <set>

#include "platform/engine/Log.h"
#include "platform/realtime/KeyOrder.h"

namespace server {

using realtime::NodePtr;
using realtime::Path;

namespace {

Path Prefix(Path path, std::size_t n)
{
    while (path.Size() > n) {
        path = path.Parent();
    }
    return path;
}

// The concrete locations matching pattern that a write of value at path can change.
void ExpandPattern(const PathPattern& pattern, const Path& path, const NodePtr& before, const NodePtr& after,
    std::size_t index, std::vector<Path>& out)
{
    if (index == pattern.Size()) {
        out.push_back(path);
        return;
    }
    // No value on either side means nothing below this path can change, so a pattern that reaches
    // deeper than both values adds no location.
    if (!before && !after) {
        return;
    }
    auto descend = [&](const std::string& key) {
        const NodePtr b = before ? before->Child(key) : nullptr;
        const NodePtr a = after ? after->Child(key) : nullptr;
        if (b || a) {
            ExpandPattern(pattern, path.Concat(Path::Parse(key)), b, a, index + 1, out);
        }
    };
    if (!pattern.IsWildcard(index)) {
        descend(pattern.Segment(index));
        return;
    }
    // Keys come from both sides: one found only in before is being removed, one only in after is
    // being added. The set visits a key present in both once.
    std::set<std::string, realtime::KeyLess> keys;
    for (const auto* node : { before.get(), after.get() }) {
        if (node && node->IsMap()) {
            for (const auto& entry : node->Children()) {
                keys.insert(entry.first);
            }
        }
    }
    for (const auto& key : keys) {
        descend(key);
    }
}

} // namespace

void TriggerCall::Run() const
{
    engine::RunGuarded("database trigger " + event.path.ToString(), [&] { (*call)(event); });
}

void WriteTriggers::Add(PathPattern pattern, WriteTrigger trigger)
{
    // The function is shared, so each Watched and TriggerCall made from this trigger holds the
    // same one and keeps it alive until the call has run.
    triggers.push_back(Trigger{ std::move(pattern), std::make_shared<WriteTrigger>(std::move(trigger)) });
}

std::vector<WriteTriggers::Watched> WriteTriggers::Watch(
    const realtime::Tree::Changes& changes, const realtime::Tree& tree) const
{
    std::vector<Watched> watched;
    for (const auto& trigger : triggers) {
        std::vector<Path> paths;
        for (const auto& [path, value] : changes) {
            // Only the segments both have can be compared: a pattern of 3 against a write at a/b
            // compares 2, and the third is looked up in the values.
            const std::size_t n = std::min(trigger.pattern.Size(), path.Size());
            if (!trigger.pattern.MatchesPrefix(path, n)) {
                continue;
            }
            if (trigger.pattern.Size() <= path.Size()) {
                // The write lands at or below the watched location: with a pattern of 2 segments,
                // a write at a/b/c/d is reported at a/b.
                paths.push_back(Prefix(path, n));
            } else {
                // The write lands above the watched locations, so they are searched for in the old
                // value, still in the tree, and the new one.
                ExpandPattern(trigger.pattern, path, tree.Get(path), value, path.Size(), paths);
            }
        }
        // Two changes below one watched location yield the same path twice; sorting puts equals
        // side by side for unique, so a trigger gets one entry per location.
        std::sort(paths.begin(), paths.end());
        paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
        for (auto& path : paths) {
            NodePtr before = tree.Get(path);
            watched.push_back(Watched{ trigger.call, std::move(path), std::move(before) });
        }
    }
    return watched;
}

void WriteTriggers::Collect(std::vector<Watched> watched, const realtime::Tree& tree,
    const std::string& instance, const std::string& userId, std::vector<TriggerCall>& calls)
{
    for (auto& entry : watched) {
        NodePtr after = tree.Get(entry.path);
        // Watch finds what could change; a write that leaves an equal value at the location makes
        // no call.
        if (!realtime::Node::Equal(entry.before, after)) {
            calls.push_back(TriggerCall{ std::move(entry.call),
                WriteEvent{
                    instance, std::move(entry.path), std::move(entry.before), std::move(after), userId } });
        }
    }
}

} // namespace server
