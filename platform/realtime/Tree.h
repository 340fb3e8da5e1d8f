// A database tree that changes in place. Nodes handed out stay unchanged: a
// node somebody else still holds is copied before a write touches it.
#pragma once

#include <utility>
#include <vector>

#include "platform/realtime/Node.h"
#include "platform/realtime/Path.h"

namespace realtime {

class Tree {
public:
    using Changes = std::vector<std::pair<Path, NodePtr>>;

    Tree() = default;
    explicit Tree(NodePtr root);

    NodePtr Root() const { return root; }
    NodePtr Get(const Path& path) const;

    // Puts value (null removes) at path, creating the maps on the way (a non-map
    // in the way is replaced) and dropping maps left empty. Returns the previous
    // value at path. Not thread-safe: the owner locks.
    NodePtr Set(const Path& path, NodePtr value);

    // Sorts the changes of one write by path; throws InvalidInput when one path
    // lies under another, which would make the write's meaning depend on order.
    static void SortDisjoint(Changes& changes);

    static NodePtr GetIn(const NodePtr& root, const Path& path);
    // A new root with value at path; root is left unchanged.
    static NodePtr SetIn(const NodePtr& root, const Path& path, NodePtr value);

private:
    static NodePtr SetAt(std::shared_ptr<Node>& slot, const Path& path, std::size_t index, NodePtr value);
    std::shared_ptr<Node> root;
};

} // namespace realtime
