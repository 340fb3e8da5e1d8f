// Bundles: the file format, the versioned cache on the device and downloads
// from a real server's bundle folder, where a bundle whose bytes are not the
// version asked for is refused and never stored.
#include "platform/backend/AssetBundle.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "e2e/ServerFixture.h"
#include "e2e/SettledClock.h"
#include "platform/backend/AssetBundleArchive.h"
#include "platform/backend/AssetBundleCache.h"
#include "platform/backend/AssetBundleManifest.h"
#include "platform/backend/AssetBundleRequest.h"
#include "platform/engine/AtomicFile.h"
#include "platform/engine/LogCapture.h"
#include "platform/engine/TestDriver.h"

namespace backend {
namespace {

namespace fs = std::filesystem;
using Result = AssetBundleRequest::Result;

TEST(AssetBundleArchiveTest, EntriesComeBackInOrderAndDamagedFilesAreRefused)
{
    // The first entry's length is given explicitly because its data holds a zero byte, where a
    // plain literal would stop. The second shows that empty data is allowed, unlike an empty name.
    const std::vector<AssetBundleArchive::Entry> entries{ { "assets/a.png", std::string("\x89PNG\0\1", 6) },
        { "assets/b.png", "" }, { "assets/c.txt", std::string(300, 'x') } };
    const std::string packed = AssetBundleArchive::Pack(entries);
    EXPECT_EQ(AssetBundleArchive::Unpack(packed), entries);

    // Each row breaks one rule of the format. The foreign file keeps its size and differs only in
    // its first four bytes, and the huge length announces far more data than follows it.
    const struct {
        const char* what;
        std::string bytes;
    } damaged[] = {
        { "empty", "" },
        { "foreign", "PK\3\4" + packed.substr(4) },
        { "cut in an entry", packed.substr(0, packed.size() - 1) },
        { "cut in a length", packed.substr(0, AssetBundleArchive::MAGIC.size() + 2) },
        { "bytes after the last entry", packed + "x" },
        { "a repeated name", AssetBundleArchive::Pack({ entries[0], entries[0] }) },
        { "an empty name", AssetBundleArchive::Pack({ { "", "data" } }) },
        { "a huge length", std::string(AssetBundleArchive::MAGIC) + std::string("\xff\xff\xff\x7f", 4) },
    };
    for (const auto& row : damaged) {
        EXPECT_FALSE(AssetBundleArchive::Unpack(row.bytes).has_value()) << row.what;
    }
    // An archive without entries is just the magic bytes and is still valid, while an empty string
    // is not.
    EXPECT_EQ(AssetBundleArchive::Pack({}), AssetBundleArchive::MAGIC);
    EXPECT_TRUE(AssetBundleArchive::Unpack(AssetBundleArchive::MAGIC)->empty());
}

TEST(AssetBundleArchiveTest, TheManifestListsBundlesInOrderWithTheirHashes)
{
    const std::string hash = AssetBundleArchive::ContentHash("bytes");
    EXPECT_EQ(hash.size(), 32u);
    EXPECT_EQ(hash, AssetBundleArchive::ContentHash("bytes"));
    EXPECT_NE(hash, AssetBundleArchive::ContentHash("bytes "));
    // b-02 is listed ahead of b-01 on purpose: the manifest has to keep the given order, not sort
    // the names.
    const auto manifest = AssetBundleManifest::FromText(
        AssetBundleArchive::ManifestText({ { "b-02_" + hash, hash }, { "b-01_x", "x" } }));
    ASSERT_TRUE(manifest.has_value());
    EXPECT_EQ(manifest->GetAllAssetBundles(), (std::vector<std::string>{ "b-02_" + hash, "b-01_x" }));
    EXPECT_EQ(manifest->GetAssetBundleHash("b-02_" + hash), hash);
    EXPECT_FALSE(manifest->GetAssetBundleHash("b-03_x").has_value());
    // From nothing at all, through a list where an object belongs and an object where the list
    // belongs, to a name that is a number: each gives no manifest instead of a partly filled one.
    for (const char* bad :
        { "", "[]", "{\"AssetBundles\":{}}", "{\"AssetBundles\":[{\"name\":1,\"hash\":\"x\"}]}" }) {
        EXPECT_FALSE(AssetBundleManifest::FromText(bad).has_value()) << bad;
    }
}

// Members are built in this order, so the driver exists before ForEngine is called, and the hash
// can be taken from the finished bundle.
class AssetBundleCacheTest : public ::testing::Test {
protected:
    engine::LogCapture log;
    engine::TestDriver driver;
    AssetBundleCache cache = AssetBundleCache::ForEngine();
    const std::string bundle = AssetBundleArchive::Pack({ { "assets/icon.png", "icon" } });
    const std::string hash = AssetBundleArchive::ContentHash(bundle);
};

TEST_F(AssetBundleCacheTest, KeepsOneCheckedVersionPerName)
{
    EXPECT_FALSE(cache.Find("b-01", hash).has_value());
    ASSERT_TRUE(cache.Store("b-01", hash, bundle));
    EXPECT_EQ(cache.Find("b-01", hash), bundle);
    EXPECT_FALSE(cache.Has("b-02", hash));

    const std::string newer = AssetBundleArchive::Pack({ { "assets/icon.png", "icon 2" } });
    const std::string newerHash = AssetBundleArchive::ContentHash(newer);
    ASSERT_TRUE(cache.Store("b-01", newerHash, newer));
    EXPECT_FALSE(cache.Has("b-01", hash)) << "the older version is dropped";
    EXPECT_EQ(cache.Find("b-01", newerHash), newer);

    // The hash belongs to the first bundle but the bytes are the second one's. Store compares the
    // two and writes nothing on a mismatch.
    EXPECT_FALSE(cache.Store("b-02", hash, newer)) << "bytes of another version";
    EXPECT_FALSE(cache.Has("b-02", hash));

    // Writes past the cache straight into its file, which lies under the name's folder and is
    // called by the hash. Find then has to check the bytes again, not rely on the check made by
    // Store.
    ASSERT_TRUE(engine::AtomicFile::Write(cache.Folder() / "b-01" / newerHash, "damaged"));
    EXPECT_FALSE(cache.Find("b-01", newerHash).has_value());
    EXPECT_FALSE(cache.Has("b-01", newerHash)) << "a damaged copy is deleted";

    ASSERT_TRUE(cache.Store("b-01", hash, bundle));
    EXPECT_TRUE(cache.ClearCache());
    EXPECT_FALSE(cache.Has("b-01", hash));
}

TEST_F(AssetBundleCacheTest, NamesAndHashesOfAnyOtherFormReachNoFile)
{
    // Stands for a file beside the cache that a climbing name or hash might create; the test ends
    // by checking that it is not there.
    const fs::path outside = driver.DataFolder() / "outside";
    // An underscore is refused in a name because served files are called name_hash, and the first
    // underscore is taken as the divider. A trailing newline and a 65-letter name fail too.
    for (const std::string& name : std::vector<std::string>{
             "", "..", "../outside", "b/01", "b_01", "b-01\n", std::string(65, 'b'), "/tmp" }) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(AssetBundleCache::IsValidName(name));
        EXPECT_FALSE(cache.Store(name, hash, bundle));
        EXPECT_FALSE(cache.Find(name, hash).has_value());
    }
    // Besides the empty and climbing ones, these are one character short, one too long, and the
    // right 32 characters long but in upper case.
    for (const std::string& badHash : std::vector<std::string>{
             "", "../../outside", hash.substr(1), hash + "0", "ABCDEF0123456789ABCDEF0123456789" }) {
        SCOPED_TRACE(badHash);
        EXPECT_FALSE(AssetBundleCache::IsValidHash(badHash));
        EXPECT_FALSE(cache.Store("b-01", badHash, bundle));
    }
    EXPECT_FALSE(fs::exists(outside));
    EXPECT_TRUE(AssetBundleCache::IsValidName("b-01"));
}

// Runs requests against a real server that serves a bundle folder. Served and Url give the same
// file on disk and over HTTP, so a test can change a file and then download it.
class AssetBundleRequestTest : public e2e::ServerFixture {
protected:
    AssetBundleRequestTest() { clock.Watch(http); }
    // The set of loaded bundles is shared by the whole process, so bundles left loaded here would
    // show up in the next test.
    ~AssetBundleRequestTest() override { AssetBundle::UnloadAllAssetBundles(); }

    fs::path Served(const std::string& file) const { return config.BundlesDir() / "Android" / file; }
    std::string Url(const std::string& file) const { return BaseUrl() + "/bundles/Android/" + file; }
    // The file names of the shipped set, in manifest order.
    std::vector<std::string> Listed()
    {
        const auto manifestBundle
            = AssetBundle::Load("manifest", *engine::AtomicFile::Read(Served("Android")));
        auto files = AssetBundleManifest::FromBundle(*manifestBundle)->GetAllAssetBundles();
        // Unloaded again so that the manifest does not count among the loaded bundles, which one
        // test expects to be none.
        manifestBundle->Unload();
        return files;
    }
    Result Run(const std::shared_ptr<AssetBundleRequest>& request)
    {
        // A request that never finishes is reported here as a failure, and its unfinished result
        // is still returned to the caller.
        EXPECT_TRUE(clock.RunUntil([&] { return request->IsDone(); }, 60.0));
        return request->GetResult();
    }
    // The hash serves twice: it finds a stored copy and checks the downloaded bytes.
    std::shared_ptr<AssetBundleRequest> Cached(
        const std::string& file, const std::string& name, const std::string& hash)
    {
        return AssetBundleRequest::GetCached(http, Url(file), cache, name, hash, std::chrono::seconds(35));
    }

    engine::LogCapture log;
    engine::TestDriver driver;
    HttpClient http{ driver.GetEngine().GetMainQueue() };
    e2e::SettledClock clock{ driver };
    AssetBundleCache cache = AssetBundleCache::ForEngine();
};

TEST_F(AssetBundleRequestTest, ABundleIsDownloadedOnceAndThenLoadsFromTheCache)
{
    // The manifest is fetched with plain Get, which takes no cache. The query after the file name
    // must not keep the server from finding the file.
    const auto manifest
        = AssetBundleRequest::Get(http, Url("Android?time=1"), "Android", std::chrono::seconds(10));
    ASSERT_EQ(Run(manifest), Result::Success);
    const auto listing = AssetBundleManifest::FromBundle(*manifest->Bundle());
    ASSERT_TRUE(listing.has_value());
    const std::string file = listing->GetAllAssetBundles().front();
    const std::string hash = *listing->GetAssetBundleHash(file);
    ASSERT_EQ(file, "b-01_" + hash);

    const auto first = Cached(file, "b-01", hash);
    ASSERT_EQ(Run(first), Result::Success);
    EXPECT_FALSE(first->FromCache());
    EXPECT_EQ(first->Progress(), 1.0f);
    EXPECT_NE(first->Bundle()->LoadAsset("assets/backgammon_resources/b-01/icon.png"), nullptr);
    EXPECT_EQ(first->Bundle()->GetAllAssetNames().size(), 8u);
    EXPECT_TRUE(cache.Has("b-01", hash));

    // With the server gone, the second request can succeed only from the stored copy.
    server->Stop();
    const auto second = Cached(file, "b-01", hash);
    ASSERT_EQ(Run(second), Result::Success) << second->Error();
    EXPECT_TRUE(second->FromCache());
}

TEST_F(AssetBundleRequestTest, ACorruptedOrRenamedBundleIsRefusedAndNotStored)
{
    const auto files = Listed();
    ASSERT_GE(files.size(), 2u);
    const std::string first = files[0];
    const std::string firstHash = first.substr(first.find('_') + 1);
    // Damaged on the server: the right name, other bytes.
    auto bytes = *engine::AtomicFile::Read(Served(first));
    // XOR with a non-zero value is sure to change the byte, and the size stays the same, so only
    // the content can give the damage away.
    bytes[bytes.size() / 2] ^= 0x5A;
    ASSERT_TRUE(engine::AtomicFile::Write(Served(first), bytes));
    const auto corrupted = Cached(first, "b-01", firstHash);
    EXPECT_EQ(Run(corrupted), Result::DataError);
    EXPECT_EQ(corrupted->Bundle(), nullptr);
    EXPECT_FALSE(cache.Has("b-01", firstHash));

    // Renamed: another board's whole bundle under this board's version.
    const std::string renamed = "b-01_" + AssetBundleArchive::ContentHash("another version");
    // The copy is a whole, readable bundle; it is refused only because its content hash differs
    // from the one in its new name. Position 5 below skips "b-01_".
    fs::copy_file(Served(files[1]), Served(renamed));
    const auto other = Cached(renamed, "b-01", renamed.substr(5));
    EXPECT_EQ(Run(other), Result::DataError);
    EXPECT_FALSE(cache.Has("b-01", renamed.substr(5)));
    EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty()) << "nothing refused was loaded";
}

TEST_F(AssetBundleRequestTest, MissingFilesAndDeadServersAreTold)
{
    const std::string hash = AssetBundleArchive::ContentHash("none");
    EXPECT_EQ(Run(Cached("b-09_" + hash, "b-09", hash)), Result::ProtocolError);
    // No file x is served either, so a DataError instead of the ProtocolError above shows that the
    // name itself was refused.
    EXPECT_EQ(Run(Cached("x", "../x", hash)), Result::DataError);
    // Read while the server still runs, so that the address below names a port where nothing
    // listens any more.
    const std::uint16_t port = Port();
    server->Stop();
    const auto dead = AssetBundleRequest::Get(http,
        "http://127.0.0.1:" + std::to_string(port) + "/bundles/Android/Android", "Android",
        std::chrono::seconds(10));
    EXPECT_EQ(Run(dead), Result::ConnectionError);
}

} // namespace
} // namespace backend
