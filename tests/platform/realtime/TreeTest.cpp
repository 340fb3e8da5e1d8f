/*
 * Checks writes to a Tree, which replaces nodes along the written path instead of changing them.
 * Set returns the value that was there before, and a null value deletes. Readers may therefore
 * keep a NodePtr across later writes. The last test covers the hash text of nodes.
 */
#include "platform/realtime/Tree.h"

#include <gtest/gtest.h>

#include "platform/realtime/NodeJson.h"

namespace realtime {
namespace {

// An unnamed short form of FromText; J("null") or J("{}") would give a null pointer, which Set
// takes as a deletion.
NodePtr J(const char* text)
{
    return NodeJson::FromText(text);
}

TEST(TreeTest, SetCreatesMapsReplacesLeavesAndPrunesEmptyMaps)
{
    Tree tree;
    tree.Set(Path::Parse("a/b"), J("5"));
    tree.Set(Path::Parse("a/b/c"), J("1")); // the leaf in the way becomes a map
    EXPECT_EQ(NodeJson::ToText(tree.Root()), R"({"a":{"b":{"c":1}}})");
    // Removing c leaves b empty and then a, so the pruning climbs up to the root, which becomes
    // null.
    const auto previous = tree.Set(Path::Parse("a/b/c"), nullptr);
    EXPECT_EQ(NodeJson::ToText(previous), "1");
    EXPECT_EQ(tree.Root(), nullptr);
    // Deleting below a missing path must not create "x" on the way.
    EXPECT_EQ(tree.Set(Path::Parse("x/y"), nullptr), nullptr);
    EXPECT_EQ(tree.Root(), nullptr);
}

TEST(TreeTest, NodesHandedOutNeverChange)
{
    Tree tree(J(R"({"users":{"u1":{"xp":1},"u2":{"xp":2}}})"));
    // Both nodes are taken before the writes: one is the root above the change, the other the
    // direct parent of the changed leaf.
    const NodePtr root = tree.Root();
    const NodePtr u1 = tree.Get(Path::Parse("users/u1"));
    tree.Set(Path::Parse("users/u1/xp"), J("10"));
    tree.Set(Path::Parse("users/u3"), J(R"({"xp":3})"));
    EXPECT_EQ(NodeJson::ToText(root), R"({"users":{"u1":{"xp":1},"u2":{"xp":2}}})");
    EXPECT_EQ(NodeJson::ToText(u1), R"({"xp":1})");
    EXPECT_EQ(NodeJson::ToText(tree.Root()), R"({"users":{"u1":{"xp":10},"u2":{"xp":2},"u3":{"xp":3}}})");
    // Untouched subtrees are shared, not copied.
    EXPECT_EQ(tree.Get(Path::Parse("users/u2")), Tree::GetIn(root, Path::Parse("users/u2")));
}

TEST(TreeTest, HashTellsKindsApart)
{
    EXPECT_NE(Node::HashText(J("1")), Node::HashText(J("1.0")));
    EXPECT_NE(Node::HashText(J("1")), Node::HashText(J("\"1\"")));
    // The order in which keys were written does not count towards the hash.
    EXPECT_EQ(Node::HashText(J(R"({"a":1,"b":2})")), Node::HashText(J(R"({"b":2,"a":1})")));
    EXPECT_EQ(Node::HashText(nullptr), "0");
}

} // namespace
} // namespace realtime
