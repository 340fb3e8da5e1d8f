// A write applied to an instance: tree, store rows, events, trigger calls.
#include "server/database/DatabaseInstance.h"

namespace server {

DatabaseInstance::DatabaseInstance(
    std::string name, realtime::NodePtr root, std::unique_ptr<ListenerFanOut> fanOut)
    : name(std::move(name))
    , tree(std::move(root))
    , fanOut(std::move(fanOut))
{
}

void DatabaseInstance::Apply(
    const realtime::Tree::Changes& changes, const std::string& userId, CommitBatch& batch)
{
    auto watched = triggers.Watch(changes, tree);
    std::vector<realtime::NodePtr> previous;
    previous.reserve(changes.size());
    for (const auto& [path, value] : changes) {
        previous.push_back(tree.Set(path, value));
        batch.changes.push_back(TreeStore::Change{ name, path, value });
    }
    fanOut->Publish(AppliedWrite{ tree, changes, previous }, batch.outbox);
    WriteTriggers::Collect(std::move(watched), tree, name, userId, batch.triggers);
}

} // namespace server
