// A write applied to an instance: tree, store rows, events, trigger calls.
#include "server/database/DatabaseInstance.h"

namespace server {

// Keeps one in-memory tree and the query indexes over it in step. The constructor builds the
// indexes from the loaded tree, and Select takes the first index that serves a query or else
// windows the value itself. Apply changes tree and indexes at once but only queues rows, messages
// and trigger calls in the caller's batch, so memory runs ahead of the store.
DatabaseInstance::DatabaseInstance(std::string name, realtime::NodePtr root,
    std::vector<QueryIndex> indexesIn, std::unique_ptr<ListenerFanOut> fanOut)
    : name(std::move(name))
    , tree(std::move(root))
    , indexes(std::move(indexesIn))
    , fanOut(std::move(fanOut))
{
    for (auto& index : indexes) {
        index.Rebuild(tree);
    }
}

realtime::NodePtr DatabaseInstance::Select(const realtime::Path& path, const realtime::QuerySpec& spec) const
{
    if (!spec.IsFiltered()) {
        return tree.Get(path);
    }
    for (const auto& index : indexes) {
        if (index.Serves(path, spec)) {
            return index.Window(tree, path, spec);
        }
    }
    return spec.Window(tree.Get(path));
}

void DatabaseInstance::Apply(
    const realtime::Tree::Changes& changes, const std::string& userId, CommitBatch& batch)
{
    // Must come before the loop: here the tree still holds the old values, while Collect below
    // gets it with the new ones.
    auto watched = triggers.Watch(changes, tree);
    std::vector<realtime::NodePtr> previous;
    previous.reserve(changes.size());
    for (const auto& [path, value] : changes) {
        // Runs parallel to changes: entry i is what Set returned for change i.
        previous.push_back(tree.Set(path, value));
        for (auto& index : indexes) {
            index.Changed(path, tree);
        }
        batch.changes.push_back(TreeStore::Change{ name, path, value });
    }
    fanOut->Publish(AppliedWrite{ *this, changes, previous }, batch.outbox);
    WriteTriggers::Collect(std::move(watched), tree, name, userId, batch.triggers);
}

} // namespace server
