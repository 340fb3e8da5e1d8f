/*
 * Checks how server settings are read: from JSON text laid over the defaults with Apply, from a
 * file with Load, and how a signing key is made when none is set. Bad input must surface as
 * std::invalid_argument with a message that locates the fault, while an unknown key only logs a
 * warning. Tests that touch the disk work inside a ServerTestFolder.
 */
#include "server/ServerConfig.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "ServerTestFolder.h"
#include "platform/engine/LogCapture.h"

namespace server {
namespace {

TEST(ServerConfigTest, SettingsOverrideTheDefaults)
{
    ServerConfig config;
    config.Apply(
        R"({"port": 9000, "signingKey": "k", "identityClientId": "web", "countryTable": {"1.2.3.0/24": "de"},
                    "dataDir": "/tmp/x"})");
    EXPECT_EQ(config.port, 9000);
    EXPECT_EQ(config.identityClientId, "web");
    EXPECT_EQ(config.dataDir, "/tmp/x");
    EXPECT_EQ(config.BundlesDir(), "/tmp/x/bundles");
    ASSERT_EQ(config.countryTable.size(), 1u);
    EXPECT_EQ(config.countryTable[0].second, "de");
    EXPECT_EQ(config.threads, 2) << "unset keys keep their defaults";
}

TEST(ServerConfigTest, BadSettingsAreRefusedWithAClearMessage)
{
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        { "{ not json", "settings are not valid JSON: parse error at line 1, column 4: syntax error" },
        { "", "settings are not valid JSON: parse error at line 1, column 1: " },
        { "{\"port\": 1,\n\"threads\": }",
            "settings are not valid JSON: parse error at line 2, column 12: " },
        { "[]", "settings must be a JSON object" },
        { R"({"port": "eighty"})", "setting \"port\" has the wrong type" },
        { R"({"port": 70000})", "setting \"port\" must be 0 to 65535" },
        { R"({"threads": 0})", "must be positive" },
        { R"({"hashingThreads": 0})", "must be positive" },
        { R"({"publicUrl": "games.example"})", "\"publicUrl\" must start with http:// or https://" },
    };
    for (const auto& [text, message] : cases) {
        ServerConfig config;
        try {
            config.Apply(text);
            ADD_FAILURE() << "accepted: " << text;
        } catch (const std::invalid_argument& error) {
            EXPECT_NE(std::string(error.what()).find(message), std::string::npos)
                << text << " gave: " << error.what();
        }
    }
}

TEST(ServerConfigTest, ASettingsFileIsNamedInItsError)
{
    testing::ServerTestFolder folder;
    const auto file = folder.path / "settings.json";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before Load reads it.
    std::ofstream(file) << "{ not json";
    try {
        ServerConfig::Load(file);
        ADD_FAILURE() << "a broken file was accepted";
    } catch (const std::invalid_argument& error) {
        // A search from position 0 backwards can match only at the start, so a result of 0 means
        // the message begins with this text.
        EXPECT_EQ(std::string(error.what())
                      .rfind("settings file " + file.string()
                              + ": settings are not valid JSON: parse error at line 1, column 4",
                          0),
            0u)
            << error.what();
    }
    EXPECT_THROW(ServerConfig::Load(folder.path / "missing.json"), std::invalid_argument);
}

TEST(ServerConfigTest, AnUnknownKeyIsReportedByNameAndTheRestApplies)
{
    // The capture has to exist before Apply runs, or the warning would be missed.
    const engine::LogCapture log;
    ServerConfig config;
    config.Apply(R"({"prot": 9000, "threads": 3, "publicUrl": "https://games.example"})");
    EXPECT_EQ(config.threads, 3);
    EXPECT_EQ(config.port, 8787);
    EXPECT_EQ(config.publicUrl, "https://games.example");
    // Exactly one line: the two known keys beside the misspelt one log nothing.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].first, engine::LogLevel::Warning);
    EXPECT_EQ(log.Lines()[0].second, "server: unknown setting \"prot\" ignored");
}

TEST(ServerConfigTest, AMissingSigningKeyIsGeneratedOnceAndKeptPrivate)
{
    testing::ServerTestFolder folder;
    ServerConfig config;
    config.dataDir = folder.path / "data";
    const auto key = config.ResolveSigningKey();
    EXPECT_EQ(key.size(), 64u);
    EXPECT_EQ(config.ResolveSigningKey(), key);
    // The mode also holds the file type, so the mask keeps the permission bits alone; 0600 lets
    // only the owner read and write.
    struct stat info { };
    ASSERT_EQ(::stat((config.dataDir / "signing.key").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600);
    // A configured key wins even though signing.key now exists in the data folder.
    config.signingKey = "configured";
    EXPECT_EQ(config.ResolveSigningKey(), "configured");
}

} // namespace
} // namespace server
