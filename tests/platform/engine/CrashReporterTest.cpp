// The crash-report stand-in: keys replace, lines from many threads all land,
// and everything reaches the file in the data folder.
#include "platform/engine/CrashReporter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

#include "platform/engine/AtomicFile.h"
#include "platform/engine/TestDriver.h"

namespace engine {
namespace {

TEST(CrashReporterTest, KeysReplaceAndEverythingReachesTheFile)
{
    TestDriver driver;
    auto& reporter = CrashReporter::Get();
    reporter.SetUserId("u1");
    reporter.SetCustomKey("GameState", "Started");
    reporter.SetCustomKey("GameState", "Playing");
    reporter.Log("two\nlines");
    EXPECT_EQ(reporter.CustomKey("GameState"), "Playing");
    EXPECT_EQ(reporter.CustomKey("WhoseTurn"), std::nullopt);
    EXPECT_EQ(reporter.UserId(), "u1");
    // Memory keeps the line break as it was logged; only the file escapes it, so that one entry
    // stays one line there.
    EXPECT_EQ(reporter.Lines(), (std::vector<std::string>{ "two\nlines" }));
    // The file is a running record: both values of GameState appear in order, while CustomKey
    // returns only the last.
    EXPECT_EQ(AtomicFile::Read(driver.DataFolder() / CrashReporter::FILE_NAME),
        "user u1\nkey GameState=Started\nkey GameState=Playing\nlog two\\nlines\n");
}

TEST(CrashReporterTest, LinesFromSeveralThreadsAllArrive)
{
    TestDriver driver;
    auto& reporter = CrashReporter::Get();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&reporter, t] {
            for (int i = 0; i < 100; ++i) {
                reporter.Log("t" + std::to_string(t));
                reporter.SetCustomKey("k" + std::to_string(t), std::to_string(i));
            }
        });
    }
    // All threads must have finished before counting, or lines still under way would be missing.
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(reporter.Lines().size(), 400u);
    for (int t = 0; t < 4; ++t) {
        // Each thread writes its own key, so the last value is certain to be 99 however the
        // threads interleave.
        EXPECT_EQ(reporter.CustomKey("k" + std::to_string(t)), "99");
    }
}

TEST(CrashReporterTest, MemoryKeepsOnlyTheLatestLines)
{
    TestDriver driver;
    auto& reporter = CrashReporter::Get();
    for (std::size_t i = 0; i < CrashReporter::MAX_LINES + 5; ++i) {
        reporter.Log(std::to_string(i));
    }
    const auto lines = reporter.Lines();
    ASSERT_EQ(lines.size(), CrashReporter::MAX_LINES);
    // With five lines too many, "0" to "4" have been dropped from the front.
    EXPECT_EQ(lines.front(), "5");
}

TEST(CrashReporterTest, AFullFileStartsOverAndKeepsTheOldOneAside)
{
    TestDriver driver;
    const auto file = driver.DataFolder() / CrashReporter::FILE_NAME;
    auto& reporter = CrashReporter::Get();
    const std::string line(99, 'x');
    // Each entry takes the line plus 5 bytes, "log " and the line break, so 104 in all. The
    // division rounds down, and the extra line brings the file up to the limit or past it.
    const std::size_t linesToFill = CrashReporter::MAX_FILE_BYTES / (line.size() + 5) + 1;
    for (std::size_t i = 0; i < linesToFill; ++i) {
        reporter.Log(line);
    }
    // The full file is moved aside when this next line is written, so the new file holds this line
    // alone.
    reporter.Log("after");
    EXPECT_EQ(AtomicFile::Read(file), "log after\n");
    auto aside = file;
    // Appends to the whole file name; replace_extension would swap the existing extension for the
    // new one.
    aside += ".1";
    EXPECT_GE(std::filesystem::file_size(aside), CrashReporter::MAX_FILE_BYTES);

    // A reporter of a later run goes on in the file it finds, starting over once it is full.
    CrashReporter later(file);
    // The file is far below the limit again, so the second reporter appends to it and keeps the
    // earlier line.
    later.Log("next run");
    EXPECT_EQ(AtomicFile::Read(file), "log after\nlog next run\n");
}

} // namespace
} // namespace engine
