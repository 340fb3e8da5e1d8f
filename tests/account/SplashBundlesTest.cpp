// The bundle step against the server's bundle folder: a bundle whose bytes are
// not the manifest's version, or another board's bundle under its name, is
// refused and the earlier version stays; names of any other form are refused
// while the other boards go on.
#include <gtest/gtest.h>

#include "core/Constants.h"
#include "platform/backend/AssetBundleArchive.h"
#include "platform/backend/AssetBundleCache.h"
#include "platform/backend/AssetBundleManifest.h"
#include "platform/engine/AtomicFile.h"
#include "tests/account/SplashFixture.h"

namespace account::testing {
namespace {

namespace fs = std::filesystem;

class SplashBundlesTest : public SplashFixture {
protected:
    fs::path Served(const std::string& file) const { return config.BundlesDir() / "Android" / file; }
    std::vector<std::string> Listed() const
    {
        const auto archive
            = backend::AssetBundleArchive::Unpack(*engine::AtomicFile::Read(Served("Android")));
        return backend::AssetBundleManifest::FromText(archive->front().second)->GetAllAssetBundles();
    }
    // Publishes a manifest of these file names, each listed with the hash its name carries.
    void Publish(const std::vector<std::string>& files)
    {
        std::vector<backend::AssetBundleArchive::Listing> listing;
        for (const std::string& file : files) {
            listing.emplace_back(file, file.substr(file.find('_') + 1));
        }
        const std::string manifest
            = backend::AssetBundleArchive::Pack({ { std::string(backend::AssetBundleArchive::MANIFEST_ASSET),
                backend::AssetBundleArchive::ManifestText(listing) } });
        ASSERT_TRUE(engine::AtomicFile::Write(Served("Android"), manifest));
    }
};

TEST_F(SplashBundlesTest, ACorruptedOrRenamedBundleIsRefusedAndTheEarlierVersionStays)
{
    StartClient();
    ASSERT_TRUE(RunToLobby());
    const std::vector<std::string> original = Listed();
    const std::string firstHash = original[0].substr(5);
    StopClient();

    const struct {
        const char* what;
        std::function<std::string(const std::string& newer)> bytes;
    } rows[] = {
        { "corrupted on the way",
            [](const std::string& newer) { return newer.substr(0, newer.size() - 7); } },
        { "another board's bundle under this name",
            [this, &original](
                const std::string&) { return *engine::AtomicFile::Read(Served(original[1])); } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // A new version of b-01 is published, and the file served under its name is not it.
        const std::string newer = backend::AssetBundleArchive::Pack(
            { { "assets/backgammon_resources/b-01/icon.png", std::string("new icon ") + row.what } });
        const std::string newerFile = "b-01_" + backend::AssetBundleArchive::ContentHash(newer);
        ASSERT_TRUE(engine::AtomicFile::Write(Served(newerFile), row.bytes(newer)));
        std::vector<std::string> files = original;
        files[0] = newerFile;
        Publish(files);

        StartClient();
        ASSERT_TRUE(RunUntil([this] { return IsShown(&SplashScreen::noInternetDialog); }));
        EXPECT_TRUE(log.Contains("DownloadAssetError: b-01"));
        RunFor(0.5);
        EXPECT_EQ(AppPreferences::GetString(Constants::GetHashStoreKey("b-01")), firstHash);
        const auto cache = backend::AssetBundleCache::ForEngine();
        EXPECT_TRUE(cache.Has("b-01", firstHash)) << "the earlier art is kept";
        EXPECT_FALSE(cache.Has("b-01", newerFile.substr(5)));
        EXPECT_EQ(lobbyLoads, 0);
        StopClient();
    }
}

TEST_F(SplashBundlesTest, NamesOfAnyOtherFormAreRefusedAndTheOtherBoardsGoOn)
{
    std::vector<std::string> files = Listed();
    const std::string hash = backend::AssetBundleArchive::ContentHash("x");
    for (const std::string& bad : std::vector<std::string>{ "../outside_" + hash, "b-01", "b/02_" + hash,
             "b-01_" + hash.substr(1), "b-03_" + hash + "_x", files[0] }) {
        files.push_back(bad);
    }
    Publish(files);
    StartClient();
    ASSERT_TRUE(RunToLobby());
    EXPECT_EQ(UltimateAccountManager::instance().assets.size(), 15u);
    EXPECT_EQ(Count("InconsistencyDetected: AssetManifest: refused bundle name"), 6u);
    // The cache holds the fifteen boards and nothing else; nothing was written beside it.
    int boards = 0;
    for (const auto& entry :
        fs::directory_iterator(driver->DataFolder() / backend::AssetBundleCache::FOLDER)) {
        EXPECT_TRUE(backend::AssetBundleCache::IsValidName(entry.path().filename().string())) << entry.path();
        ++boards;
    }
    EXPECT_EQ(boards, 15);
    for (const auto& entry : fs::recursive_directory_iterator(dataDir)) {
        EXPECT_EQ(entry.path().filename().string().find("outside"), std::string::npos) << entry.path();
    }
}

TEST_F(SplashBundlesTest, AFailedFreshManifestMakesTheNextRunReuseTheStoredStamp)
{
    StartClient();
    ASSERT_TRUE(RunToLobby());
    StopClient();
    // Fifteen days on, the stamp is due for renewal, and the manifest cannot be had.
    {
        engine::TestDriver later(engine::TestDriverOptions().DataFolder(clientFolder));
        const auto stamp = std::stoll(AppPreferences::GetString("manifest-check-ts"));
        AppPreferences::SetString("manifest-check-ts", std::to_string(stamp - 15 * 86400));
        AppPreferences::Save();
    }
    fs::rename(Served("Android"), Served("Android.away"));
    StartClient();
    ASSERT_TRUE(RunUntil([this] { return IsShown(&SplashScreen::noInternetDialog); }));
    EXPECT_TRUE(log.Contains("DownloadNewManifest: Skipping cache"));
    EXPECT_TRUE(log.Contains("CantDownloadManifest"));
    fs::rename(Served("Android.away"), Served("Android"));
    Splash().InitializeAgain();
    ASSERT_TRUE(RunToLobby());
    EXPECT_TRUE(log.Contains("CacheEnforced"));
}

} // namespace
} // namespace account::testing
