// The bundle folder follows the build's set unless an operator put another
// set there, and the build's own set is what a new server serves.
#include "server/functions/BundleFolder.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/engine/AtomicFile.h"
#include "platform/engine/LogCapture.h"
#include "server/ServerConfig.h"
#include "server/ServerTestFolder.h"

namespace server {
namespace {

namespace fs = std::filesystem;

// Both folders are made anew for each test: shipped plays the build's output, served the folder a
// server hands out. A test may change either one without affecting the next.
class BundleFolderTest : public ::testing::Test {
protected:
    // A set: the manifest text and one bundle file of that name.
    static void WriteSet(const fs::path& root, const std::string& manifest, const std::string& bundle)
    {
        // The manifest bears the name of the folder it lies in. A failed ASSERT leaves only this
        // helper, so the calling test goes on and fails at its own checks.
        ASSERT_TRUE(engine::AtomicFile::Write(root / "Android" / "Android", manifest));
        ASSERT_TRUE(engine::AtomicFile::Write(root / "Android" / bundle, "bytes of " + bundle));
    }
    static std::string Manifest(const fs::path& root)
    {
        // A manifest that can't be read becomes empty text, so a comparison fails with a readable
        // message instead of throwing.
        return engine::AtomicFile::Read(root / "Android" / "Android").value_or("");
    }

    engine::LogCapture log;
    testing::ServerTestFolder shipped;
    testing::ServerTestFolder served;
};

TEST_F(BundleFolderTest, AnEmptyFolderGetsTheShippedSetAndLaterBuildsReplaceIt)
{
    WriteSet(shipped.path, "manifest one", "b-01_aaaa");
    EXPECT_EQ(BundleFolder::Install(served.path / "bundles", shipped.path), BundleFolder::Outcome::Installed);
    EXPECT_EQ(Manifest(served.path / "bundles"), "manifest one");
    EXPECT_TRUE(fs::exists(served.path / "bundles" / "Android" / "b-01_aaaa"));
    // The same set a second time is neither an install nor an update.
    EXPECT_EQ(BundleFolder::Install(served.path / "bundles", shipped.path), BundleFolder::Outcome::Current);

    // WriteSet only adds or overwrites files. Without this removal b-01_aaaa would still be part
    // of the shipped set, and its absence from the served folder below would prove nothing.
    fs::remove_all(shipped.path / "Android");
    WriteSet(shipped.path, "manifest two", "b-01_bbbb");
    EXPECT_EQ(BundleFolder::Install(served.path / "bundles", shipped.path), BundleFolder::Outcome::Updated);
    EXPECT_EQ(Manifest(served.path / "bundles"), "manifest two");
    EXPECT_TRUE(fs::exists(served.path / "bundles" / "Android" / "b-01_bbbb"));
    EXPECT_FALSE(fs::exists(served.path / "bundles" / "Android" / "b-01_aaaa")) << "the old set is gone";
    EXPECT_FALSE(fs::exists(served.path / "bundles" / "Android.outgoing"));
}

TEST_F(BundleFolderTest, AnOperatorsSetIsNeverTouched)
{
    WriteSet(shipped.path, "manifest one", "b-01_aaaa");
    // A set put there by hand, and a set the server installed that an operator then replaced.
    for (const bool installedFirst : { false, true }) {
        SCOPED_TRACE(installedFirst);
        // A folder of its own for each pass, so that what the first pass left can't decide the
        // outcome of the second.
        testing::ServerTestFolder folder;
        if (installedFirst) {
            BundleFolder::Install(folder.path, shipped.path);
        }
        // In the second pass this overwrites the installed manifest but leaves b-01_aaaa beside
        // it. Even such a mixture counts as the operator's.
        WriteSet(folder.path, "operator's manifest", "b-01_cccc");
        EXPECT_EQ(BundleFolder::Install(folder.path, shipped.path), BundleFolder::Outcome::OperatorsSet);
        EXPECT_EQ(Manifest(folder.path), "operator's manifest");
    }
}

TEST_F(BundleFolderTest, WithoutAShippedSetTheFolderStaysAsItIs)
{
    WriteSet(served.path, "operator's manifest", "b-01_cccc");
    // Nothing was written under the shipped folder here. That and an empty path must both end in
    // the same outcome.
    EXPECT_EQ(BundleFolder::Install(served.path, shipped.path), BundleFolder::Outcome::NoShippedSet);
    EXPECT_EQ(BundleFolder::Install(served.path, ""), BundleFolder::Outcome::NoShippedSet);
    EXPECT_EQ(Manifest(served.path), "operator's manifest");
}

TEST_F(BundleFolderTest, TheBuildShipsAManifestWithTheBoardsBundles)
{
    // The path comes from a default ServerConfig, so this test looks at the real bundles of the
    // build and fails if they weren't produced.
    const fs::path build = ServerConfig{}.shippedBundlesDir;
    ASSERT_FALSE(build.empty());
    const std::string manifest = Manifest(build);
    ASSERT_FALSE(manifest.empty()) << build;
    for (const auto& entry : fs::directory_iterator(build / "Android")) {
        const std::string name = entry.path().filename().string();
        // The manifest lies among the bundles and is skipped, since it is not a bundle itself.
        if (name != "Android") {
            EXPECT_NE(manifest.find(name), std::string::npos) << name << " is listed";
        }
    }
    EXPECT_NE(manifest.find("b-01_"), std::string::npos);
    EXPECT_NE(manifest.find("b-15_"), std::string::npos);
}

} // namespace
} // namespace server
