// The index's window is the query's own, whatever was written where: a
// randomised comparison against the query run over the whole node.
#include "server/database/QueryIndex.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/backend/DatabaseFixture.h"
#include "platform/realtime/NodeJson.h"

namespace server::testing {
namespace {

using realtime::Node;
using realtime::NodeJson;
using realtime::NodePtr;
using realtime::Path;
using realtime::QuerySpec;
using realtime::Tree;

// Compares QueryIndex with the plain query: after each random write to a tree, the index's window
// for a random query must equal the one that QuerySpec cuts from the whole parent node.
// RandomWorld makes the keys, values and queries from a seed, so a failure can be repeated with
// the seed it prints. A write goes into the tree first and is then reported to the index, because
// Changed is given the path and the tree but not the value. Further tests check which queries the
// index serves, and follow one query with a listener through the service.
class RandomWorld {
public:
    explicit RandomWorld(unsigned seed)
        : random(seed)
    {
    }

    // Gives 0 to n - 1, and n must be above zero as it is the divisor. The remainder of the raw
    // generator output is the same with all standard libraries, which the standard distributions
    // do not promise.
    int Below(int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); }

    // Few distinct values of every kind, so ties and kind boundaries are common.
    NodePtr Value()
    {
        switch (Below(6)) {
        case 0:
            // Written to the tree, null removes what is at the path, so rows disappear as well as
            // change.
            return nullptr;
        case 1:
            return Node::Integer(Below(5));
        case 2:
            // The halves fall between the integers of the case above, 2.5 between 2 and 3, so the
            // two kinds of number mix in the order.
            return Node::Real(Below(5) + 0.5);
        case 3:
            return Node::Text(std::string(1, static_cast<char>('a' + Below(3))));
        case 4:
            return Node::Bool(Below(2) == 1);
        default:
            return NodeJson::FromJson({ { "x", Below(3) } });
        }
    }

    // About a quarter of the keys are the digits 0 to 11, the others k0 to k11. So few keys make
    // writes hit existing rows, and keys such as 2 and 10 change places depending on whether they
    // are ordered as numbers or as text.
    std::string Key() { return Below(4) == 0 ? std::to_string(Below(12)) : "k" + std::to_string(Below(12)); }

    QuerySpec Spec(const std::string& child)
    {
        QuerySpec spec;
        spec.orderBy = realtime::OrderBy::Child;
        spec.child = Path::Parse(child);
        const auto bound = [&] {
            realtime::QueryBound b;
            b.value = Value();
            // A bound needs a plain value, so null and maps are replaced with an integer.
            if (!b.value || b.value->IsMap()) {
                b.value = Node::Integer(Below(5));
            }
            // Half of the bounds also name a key, which matters among rows whose sort value equals
            // the bound's.
            if (Below(2) == 0) {
                b.key = Key();
            }
            return b;
        };
        switch (Below(5)) {
        case 0:
            spec.startAt = bound();
            break;
        case 1:
            spec.endAt = bound();
            break;
        case 2:
            spec.startAt = bound();
            spec.endAt = spec.startAt; // equalTo
            break;
        case 3:
            // The two are drawn independently, so the start can lie behind the end, and the index
            // must agree with the plain query there too.
            spec.startAt = bound();
            spec.endAt = bound();
            break;
        default:
            break;
        }
        // A third of the queries take the first rows. The rest take the last rows half the time,
        // and also whenever nothing else narrows the query, because a query without bounds and
        // limit is one the index does not serve.
        if (Below(3) == 0) {
            spec.limitToFirst = 1 + Below(5);
        } else if (Below(2) == 0 || !spec.IsFiltered()) {
            spec.limitToLast = 1 + Below(5);
        }
        return spec;
    }

    std::mt19937 random;
};

TEST(QueryIndexTest, TheWindowIsTheQuerysOwnAfterAnyWrite)
{
    struct Shape {
        const char* parent;
        const char* child;
        std::vector<std::string> parents; // concrete parents written under
    };
    // The star stands for one segment, so a single index covers both friends/a and friends/b.
    const Shape shapes[] = {
        { "users", "profile/xp", { "users" } },
        { "friends/*", "s", { "friends/a", "friends/b" } },
    };
    for (const auto& shape : shapes) {
        for (unsigned seed = 1; seed <= 20; ++seed) {
            RandomWorld world(seed);
            Tree tree;
            QueryIndex index(shape.parent, shape.child);
            index.Rebuild(tree);
            for (int step = 0; step < 300; ++step) {
                const std::string parent = shape.parents[static_cast<std::size_t>(
                    world.Below(static_cast<int>(shape.parents.size())))];
                const std::string key = world.Key();
                // Writes at the sort value, beside it, at the child, at the parent and above.
                std::string path;
                NodePtr value = world.Value();
                // Six writes in ten go to the sort value itself, the other four to the places
                // around it.
                switch (world.Below(10)) {
                case 0:
                    path = parent + "/" + key;
                    break;
                case 1:
                    path = parent + "/" + key + "/other";
                    break;
                case 2:
                    path = parent;
                    // Removes or replaces the whole parent, so rows vanish without being written
                    // themselves. The new row has a sort value under friends, where s is the sort
                    // child, but none under users.
                    value = world.Below(2) == 0 ? nullptr : NodeJson::FromJson({ { key, { { "s", 1 } } } });
                    break;
                case 3:
                    path = "unrelated/" + key;
                    break;
                default:
                    path = parent + "/" + key + "/" + shape.child;
                    break;
                }
                tree.Set(Path::Parse(path), value);
                index.Changed(Path::Parse(path), tree);
                // Querying after each write makes a mistake show at the step that caused it.
                for (int query = 0; query < 3; ++query) {
                    const QuerySpec spec = world.Spec(shape.child);
                    const Path at = Path::Parse(parent);
                    ASSERT_TRUE(index.Serves(at, spec));
                    ASSERT_EQ(NodeJson::ToText(index.Window(tree, at, spec)),
                        NodeJson::ToText(spec.Window(tree.Get(at))))
                        << shape.parent << " seed " << seed << " step " << step << " query " << spec.Id();
                }
            }
        }
    }
}

TEST(QueryIndexTest, ServesOnlyItsOrderAtItsParents)
{
    QueryIndex index("friends/*", "s");
    QuerySpec spec;
    spec.orderBy = realtime::OrderBy::Child;
    spec.child = Path::Parse("s");
    spec.limitToFirst = 5;
    EXPECT_TRUE(index.Serves(Path::Parse("friends/a"), spec));
    // The pattern has two segments: friends alone is too short for it, and friends/a/b too long.
    EXPECT_FALSE(index.Serves(Path::Parse("friends"), spec));
    EXPECT_FALSE(index.Serves(Path::Parse("friends/a/b"), spec));
    spec.child = Path::Parse("r");
    EXPECT_FALSE(index.Serves(Path::Parse("friends/a"), spec));
    spec.child = Path::Parse("s");
    spec.limitToFirst.reset();
    EXPECT_FALSE(index.Serves(Path::Parse("friends/a"), spec)) << "no window: the whole node";
}

class IndexedServiceTest : public DatabaseFixture {
protected:
    IndexedServiceTest()
        : DatabaseFixture(Options())
    {
    }
    static DatabaseServiceOptions Options()
    {
        DatabaseServiceOptions options;
        // Indexes the rows of users in the default instance by profile/xp, the order the query
        // below asks for.
        options.indexes.push_back(IndexSpec{ "default", "users", "profile/xp" });
        return options;
    }
};

TEST_F(IndexedServiceTest, AQueryAndItsListenerFollowTheIndex)
{
    // Since 7 and 30 share no factor, the values are 0 to 29 without a tie. The highest are u17
    // with 119 % 30 = 29, u4 with 28 and u21 with 147 % 30 = 27.
    for (int i = 0; i < 30; ++i) {
        service.Set("default", "users/u" + std::to_string(i) + "/profile/xp", Node::Integer((i * 7) % 30))
            .get();
    }
    auto& client = Connect("reader");
    const auto top = client.database.GetReference("users").OrderByChild("profile/xp").LimitToLast(3);
    std::vector<std::string> seen;
    top.OnValueChanged([&](const backend::DatabaseEvent& event) {
        std::string keys;
        for (const auto& row : event.snapshot.Children()) {
            keys += row.Key() + " ";
        }
        seen.push_back(keys);
    });
    Settle();
    // Lifts u0 from 0 to 100, so it enters the window at its upper end and pushes out u21, the
    // lowest of the three. Rows come in ascending order, which puts u0 last.
    service.Set("default", "users/u0/profile/xp", Node::Integer(100)).get();
    Settle();
    EXPECT_EQ(seen, (std::vector<std::string>{ "u21 u4 u17 ", "u4 u17 u0 " }));
}

} // namespace
} // namespace server::testing
