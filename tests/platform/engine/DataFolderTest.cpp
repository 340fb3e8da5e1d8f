// Where the user's data folder is, from the environment, and whether it can be used.
#include "platform/engine/DataFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "platform/engine/TestDriver.h"

namespace engine {
namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value)
        : name(name)
    {
        if (const char* old = std::getenv(name)) {
            previous = old;
        }
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnv()
    {
        if (previous) {
            ::setenv(name, previous->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name;
    std::optional<std::string> previous;
};

struct FolderCase {
    const char* xdg;
    const char* home;
    const char* expected;
};

class DataFolderTest : public ::testing::TestWithParam<FolderCase> { };

TEST_P(DataFolderTest, FollowsTheEnvironment)
{
    const ScopedEnv xdg("XDG_DATA_HOME", GetParam().xdg);
    const ScopedEnv home("HOME", GetParam().home);
    EXPECT_EQ(DataFolder::Default(), std::filesystem::path(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, DataFolderTest,
    ::testing::Values(FolderCase{ "/data", "/home/p", "/data/backgammon" },
        FolderCase{ nullptr, "/home/p", "/home/p/.local/share/backgammon" },
        FolderCase{ "", "/home/p", "/home/p/.local/share/backgammon" },
        // A relative XDG_DATA_HOME is invalid and ignored.
        FolderCase{ "rel/dir", "/home/p", "/home/p/.local/share/backgammon" }));

TEST(DataFolderCurrentTest, TheRunningEngineDecides)
{
    TestDriver driver;
    EXPECT_EQ(DataFolder::Current(), driver.DataFolder());
    EXPECT_TRUE(DataFolder::Ensure(driver.DataFolder() / "a" / "b"));
}

TEST(DataFolderPrepareTest, SaysWhyAFolderCannotBeUsed)
{
    TestDriver driver;
    EXPECT_EQ(DataFolder::Prepare(driver.DataFolder() / "new" / "deep"), std::nullopt);
    EXPECT_TRUE(std::filesystem::is_directory(driver.DataFolder() / "new" / "deep"));
    // Nothing of the check is left behind.
    EXPECT_TRUE(std::filesystem::is_empty(driver.DataFolder() / "new" / "deep"));
    const auto file = driver.DataFolder() / "plain-file";
    std::ofstream(file) << "x";
    EXPECT_EQ(DataFolder::Prepare(file).value_or(""), "cannot create it: Not a directory");
    EXPECT_EQ(DataFolder::Prepare(file / "below").value_or("").rfind("cannot create it: ", 0), 0u);
    // A folder that exists but takes no files, whoever runs the test.
    EXPECT_EQ(DataFolder::Prepare("/proc").value_or("").rfind("cannot write in it: ", 0), 0u);
}

} // namespace
} // namespace engine
