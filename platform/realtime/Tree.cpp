// Copy-on-write tree updates.
#include "platform/realtime/Tree.h"

#include <algorithm>
#include <atomic>

#include "platform/realtime/InvalidInput.h"

namespace realtime {

// Updates a tree in place and copies only those nodes that somebody else still holds. Set descends
// through SetAt, one path segment per level, creating, copying or reusing each map on the way, and
// empty maps are dropped on the way back up. Reads hand out shared pointers, whose use count tells
// a later write to copy. SetIn relies on this: its temporary Tree is a second holder of the root,
// so the original stays as it was.
Tree::Tree(NodePtr root)
    : root(std::const_pointer_cast<Node>(std::move(root)))
{
}

NodePtr Tree::GetIn(const NodePtr& root, const Path& path)
{
    const Node* node = root.get();
    NodePtr result = root;
    for (const auto& key : path.Segments()) {
        if (!node) {
            return nullptr;
        }
        result = node->Child(key);
        node = result.get();
    }
    return result;
}

NodePtr Tree::Get(const Path& path) const
{
    return GetIn(root, path);
}

NodePtr Tree::Set(const Path& path, NodePtr value)
{
    // Removing what is absent has to stop here. Otherwise removing "a/b" where a holds 5 would
    // replace the 5 with a map and then drop that map.
    if (!value && !Get(path)) {
        return nullptr;
    }
    return SetAt(root, path, 0, std::move(value));
}

void Tree::SortDisjoint(Changes& changes)
{
    std::sort(changes.begin(), changes.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Comparing neighbours is enough, because in segment order the paths under a path follow
    // directly after it. Duplicates are caught too, as a path contains itself.
    for (std::size_t i = 1; i < changes.size(); ++i) {
        if (changes[i - 1].first.Contains(changes[i].first)) {
            throw InvalidInput("an update's child paths overlap");
        }
    }
}

NodePtr Tree::SetIn(const NodePtr& root, const Path& path, NodePtr value)
{
    Tree copy(root);
    copy.Set(path, std::move(value));
    return copy.Root();
}

NodePtr Tree::SetAt(std::shared_ptr<Node>& slot, const Path& path, std::size_t index, NodePtr value)
{
    if (index == path.Size()) {
        NodePtr previous = std::move(slot);
        // The tree never changes a node that somebody else holds (see below), so
        // holding the caller's value as mutable is safe.
        slot = std::const_pointer_cast<Node>(std::move(value));
        return previous;
    }
    if (!slot || !slot->IsMap()) {
        slot = std::make_shared<Node>(ChildMap{});
    } else if (slot.use_count() > 1) {
        // The copy shares its children with the old node, so their counts rise and the next level
        // copies in turn, along the path only.
        slot = std::make_shared<Node>(*slot);
    } else {
        // Pairs with the release in the last other holder's drop of this node.
        std::atomic_thread_fence(std::memory_order_acquire);
    }
    auto& children = std::get<ChildMap>(slot->data);
    const auto& key = path.Segments()[index];
    auto it = children.find(key);
    if (it == children.end()) {
        it = children.emplace(key, nullptr).first;
    }
    NodePtr previous = SetAt(it->second, path, index + 1, std::move(value));
    if (!it->second) {
        children.erase(it);
        // Clearing the slot lets the level above see null and erase its own entry, so a chain of
        // emptied maps goes at once.
        if (children.empty()) {
            slot.reset();
        }
    }
    return previous;
}

} // namespace realtime
