// A writer process is killed at random moments; after each restart every
// acknowledged write is there and no update is there in part.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "platform/realtime/NodeJson.h"
#include "server/database/DatabaseService.h"
#include "server/store/SqliteStore.h"

namespace server {
namespace {

using realtime::Node;
using realtime::NodeJson;

constexpr int ROUNDS = 20;

// The child: writes numbered updates without end, each touching two places,
// and reports every acknowledged number on the pipe.
[[noreturn]] void WriteUntilKilled(const std::string& file, int firstNumber, int pipeOut)
{
    DatabaseService service(std::make_unique<SqliteStore>(file));
    for (int n = firstNumber;; ++n) {
        const std::string key = "n" + std::to_string(n);
        service
            .Update(
                "default", "", { { "left/" + key, Node::Integer(n) }, { "right/" + key, Node::Integer(n) } })
            .get();
        if (::write(pipeOut, &n, sizeof(n)) != sizeof(n)) {
            ::_exit(3);
        }
    }
}

TEST(StoreCrashTest, KilledWritersLoseNoAcknowledgedWriteAndLeaveNoHalfUpdate)
{
    const auto dir = std::filesystem::temp_directory_path() / ("bg-crash-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "tree.db").string();
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));

    int next = 0;
    for (int round = 0; round < ROUNDS; ++round) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            WriteUntilKilled(file, next, fds[1]);
        }
        ::close(fds[1]);
        // Kill after a random number of acknowledgements, so the kill lands at a
        // random point of the child's next write or commit.
        const int acknowledgements = std::uniform_int_distribution<int>(1, 40)(random);
        int lastAcknowledged = -1;
        for (int i = 0; i < acknowledgements; ++i) {
            ASSERT_EQ(::read(fds[0], &lastAcknowledged, sizeof(lastAcknowledged)),
                static_cast<ssize_t>(sizeof(lastAcknowledged)));
        }
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        int extra = 0;
        while (::read(fds[0], &extra, sizeof(extra)) == static_cast<ssize_t>(sizeof(extra))) {
            lastAcknowledged = extra; // acknowledged before the kill landed
        }
        ::close(fds[0]);

        SqliteStore store(file);
        const auto root = store.Load("default");
        const auto left = root ? root->Child("left") : nullptr;
        const auto right = root ? root->Child("right") : nullptr;
        ASSERT_TRUE(left && right);
        for (int n = 0; n <= lastAcknowledged; ++n) {
            const std::string key = "n" + std::to_string(n);
            ASSERT_TRUE(left->Child(key) && right->Child(key))
                << "acknowledged write " << n << " lost, round " << round;
        }
        ASSERT_EQ(left->ChildCount(), right->ChildCount()) << "half-applied update, round " << round;
        for (const auto& [key, value] : left->Children()) {
            ASSERT_TRUE(Node::Equal(value, right->Child(key))) << key;
        }
        next = static_cast<int>(left->ChildCount());
        ASSERT_GE(next, lastAcknowledged + 1);
    }
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace server
