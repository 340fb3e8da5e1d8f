// The preference store: what survives a restart, and how a torn or foreign
// file is set aside without losing it or crashing.
#include "platform/engine/PlayerPreferences.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "platform/engine/AtomicFile.h"
#include "platform/engine/LogCapture.h"
#include "platform/engine/TestDriver.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// A data folder that outlives several drivers (one per "run" of the game).
class PersistentFolder {
public:
    PersistentFolder()
    {
        // Borrowed for its folder name only. The suffix makes a separate folder beside it, so the
        // kept one does not depend on what becomes of the probe's own.
        TestDriver probe;
        path = probe.DataFolder().string() + "-kept";
        fs::create_directories(path);
    }
    ~PersistentFolder()
    {
        // With an error code, remove_all reports a failed removal instead of throwing, and an
        // exception leaving a destructor would end the test program.
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    PersistentFolder(const PersistentFolder&) = delete;
    PersistentFolder& operator=(const PersistentFolder&) = delete;

    fs::path path;
};

std::vector<std::string> FilesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // A directory is listed in no set order, so the names are sorted to be comparable.
    std::sort(names.begin(), names.end());
    return names;
}

// What a first run does after two keys have been saved, and the keys the next run should find.
struct RestartCase {
    const char* name;
    std::function<void(PlayerPreferences&)> firstRun;
    std::vector<std::string> keysAfterRestart;
};

class PreferencesRestartTest : public ::testing::TestWithParam<RestartCase> { };

TEST_P(PreferencesRestartTest, KeepsWhatWasSaved)
{
    // Declared before the drivers so that it is removed after both are gone; a driver saves on
    // shutdown and needs the folder then.
    const PersistentFolder folder;
    {
        // The inner scope ends the first driver before the second starts, as closing and reopening
        // the game would. Shutdown, with its save, happens at the closing brace.
        TestDriver first(TestDriverOptions().DataFolder(folder.path));
        auto& prefs = PlayerPreferences::Get();
        prefs.SetString("cached-data", "{\"a\":1}");
        prefs.SetString("sets-music", "1");
        ASSERT_TRUE(prefs.Save());
        GetParam().firstRun(prefs);
    }
    TestDriver second(TestDriverOptions().DataFolder(folder.path));
    EXPECT_EQ(PlayerPreferences::Get().Keys(), GetParam().keysAfterRestart);
    // The store's file is the only one left, so neither a temporary file nor one set aside stays
    // behind. It is there even when all keys were deleted.
    EXPECT_EQ(FilesIn(folder.path), (std::vector<std::string>{ PlayerPreferences::FILE_NAME }));
}

INSTANTIATE_TEST_SUITE_P(Cases, PreferencesRestartTest,
    ::testing::Values(RestartCase{ "Saved", [](PlayerPreferences&) {}, { "cached-data", "sets-music" } },
        RestartCase{ "DeletedAndSaved",
            [](PlayerPreferences& p) {
                p.DeleteKey("sets-music");
                p.Save();
            },
            { "cached-data" } },
        RestartCase{ "UnsavedChangesAreSavedAtShutdown",
            [](PlayerPreferences& p) { p.SetString("z", "late"); }, { "cached-data", "sets-music", "z" } },
        RestartCase{ "DeleteAll", [](PlayerPreferences& p) { p.DeleteAll(); }, {} }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PreferencesTest, GetSetHasDelete)
{
    TestDriver driver;
    auto& prefs = PlayerPreferences::Get();
    EXPECT_FALSE(prefs.HasKey("k"));
    EXPECT_EQ(prefs.GetString("k", "fallback"), "fallback");
    EXPECT_EQ(prefs.Find("k"), std::nullopt);
    // An empty value still counts as set, so the fallback is not used for it.
    prefs.SetString("k", "");
    EXPECT_TRUE(prefs.HasKey("k"));
    EXPECT_EQ(prefs.GetString("k", "fallback"), "");
    prefs.SetString("k", "v");
    EXPECT_EQ(prefs.Find("k"), "v");
    prefs.DeleteKey("k");
    EXPECT_FALSE(prefs.HasKey("k"));
}

TEST(PreferencesTest, PausingTheAppSavesUnsavedChanges)
{
    TestDriver driver;
    PlayerPreferences::Get().SetString("sets-sound", "0");
    driver.Background(5);
    EXPECT_FALSE(PlayerPreferences::Get().HasUnsavedChanges());
    // A second store opened on the same file reads what is on disk, which the running store's
    // memory could not prove.
    const PlayerPreferences reread(driver.DataFolder() / PlayerPreferences::FILE_NAME);
    EXPECT_EQ(reread.GetString("sets-sound"), "0");
}

// The parameter is the file's whole content, byte for byte.
class PreferencesBadFileTest : public ::testing::TestWithParam<std::string> { };

TEST_P(PreferencesBadFileTest, IsSetAsideLoggedAndTheStoreStartsEmpty)
{
    const PersistentFolder folder;
    const auto file = folder.path / PlayerPreferences::FILE_NAME;
    {
        std::ofstream out(file, std::ios::binary);
        out << GetParam();
    }
    // In place before the driver and the store exist, so a warning given while the file is loaded
    // is caught.
    const LogCapture log;
    TestDriver driver(TestDriverOptions().DataFolder(folder.path));
    auto& prefs = PlayerPreferences::Get();
    EXPECT_TRUE(prefs.Keys().empty());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "set aside"));
    const auto aside = folder.path / (std::string(PlayerPreferences::FILE_NAME) + ".unreadable-1");
    // The old content is kept exactly, under a numbered name, and the original name is free again.
    // The store can then save there as usual, as the lines below check.
    EXPECT_EQ(AtomicFile::Read(aside), GetParam());
    EXPECT_FALSE(fs::exists(file));
    prefs.SetString("fresh", "1");
    EXPECT_TRUE(prefs.Save());
    EXPECT_EQ(PlayerPreferences(file).GetString("fresh"), "1");
}

// The cases range from a cut-off or empty file to valid JSON of the wrong shape: a list, a number
// as a value, no "entries", a byte key that is not hex, an unknown field. One bad part rejects the
// whole file rather than loading the rest. The binary case gives its length because it starts with
// a zero byte, which would otherwise end the string at once.
INSTANTIATE_TEST_SUITE_P(Cases, PreferencesBadFileTest,
    ::testing::Values(std::string(R"({"entries": {"cached-data": "{\"a\":)"), std::string(""),
        std::string("[1, 2]"), std::string(R"({"entries": {"a": 5}})"),
        std::string("\x00\xff\xfe garbage", 12), std::string(R"({"entries": {}} trailing)"),
        std::string(R"({"a": "1"})"), std::string(R"({"entries": {}, "byteEntries": {"zz": "00"}})"),
        std::string(R"({"entries": {}, "extra": 1})")));

TEST(PreferencesTest, EntriesThatAreNotUtf8SurviveARestartByteForByte)
{
    const PersistentFolder folder;
    // The lengths are given because both strings contain a zero byte. In the value, c3 opens a
    // two-byte UTF-8 character that 28 cannot complete, so it cannot be stored as plain text.
    const std::string rawKey("k\xff\x00", 3);
    const std::string rawValue("\xc3\x28\x00\x80 bytes", 10);
    {
        TestDriver first(TestDriverOptions().DataFolder(folder.path));
        PlayerPreferences::Get().SetString(rawKey, rawValue);
        PlayerPreferences::Get().SetString("plain", "caf\xc3\xa9");
        ASSERT_TRUE(PlayerPreferences::Get().Save());
    }
    TestDriver second(TestDriverOptions().DataFolder(folder.path));
    EXPECT_EQ(PlayerPreferences::Get().Find(rawKey), rawValue);
    EXPECT_EQ(PlayerPreferences::Get().GetString("plain"), "caf\xc3\xa9");
    // Valid UTF-8 stays readable under its own key in the file. The search stops before the
    // accented letter, so it does not matter how that letter is written.
    EXPECT_NE(AtomicFile::Read(folder.path / PlayerPreferences::FILE_NAME)->find(R"("plain": "caf)"),
        std::string::npos);
}

TEST(AtomicFileTest, AFailedWriteLeavesTheOldFileAndNoTemporary)
{
    TestDriver driver;
    const auto target = driver.DataFolder() / "blocked";
    // Has to come before the blocking folder is made, since this write needs the temporary name
    // itself.
    ASSERT_TRUE(AtomicFile::Write(target, "old"));
    // A folder where the temporary file should go makes the write fail.
    fs::create_directory(target.string() + ".tmp");
    const LogCapture log;
    EXPECT_FALSE(AtomicFile::Write(target, "new"));
    EXPECT_EQ(AtomicFile::Read(target), "old");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Could not write"));
}

} // namespace
} // namespace engine
