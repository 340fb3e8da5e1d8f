#include "server/ServerConfig.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "ServerTestFolder.h"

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
    for (const auto* text :
        { "[]", "not json", R"({"port": "eighty"})", R"({"port": 70000})", R"({"threads": 0})" }) {
        ServerConfig config;
        EXPECT_THROW(config.Apply(text), std::invalid_argument) << text;
    }
}

TEST(ServerConfigTest, AMissingSigningKeyIsGeneratedOnceAndKeptPrivate)
{
    testing::ServerTestFolder folder;
    ServerConfig config;
    config.dataDir = folder.path / "data";
    const auto key = config.ResolveSigningKey();
    EXPECT_EQ(key.size(), 64u);
    EXPECT_EQ(config.ResolveSigningKey(), key);
    struct stat info { };
    ASSERT_EQ(::stat((config.dataDir / "signing.key").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600);
    config.signingKey = "configured";
    EXPECT_EQ(config.ResolveSigningKey(), "configured");
}

} // namespace
} // namespace server
