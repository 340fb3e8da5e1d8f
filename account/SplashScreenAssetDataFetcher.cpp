/*
 * Brings the board bundles up to date and makes their sprites available through the account
 * manager's asset list. Fetch downloads the manifest, rebuilds that list from it, asks for sizes
 * if a bundle is new, and then has DownloadAll fetch the bundles one by one. The byte counters
 * totalBytes, finishedBytes and downloaded link these stages: sizing fills the total, downloading
 * raises the rest, and UpdateText turns them into text and progress. The manifest takes the
 * progress to 0.1, sizing to 0.2 and the downloads to 1.
 */
#include "account/SplashScreenAssetDataFetcher.h"

#include <chrono>
#include <cmath>
#include <set>

#include "account/UltimateAccountManager.h"
#include "core/AppPreferences.h"
#include "core/Constants.h"
#include "core/ExtensionMethods.h"
#include "core/Logger.h"
#include "platform/backend/AssetBundle.h"
#include "platform/backend/AssetBundleCache.h"
#include "platform/backend/AssetBundleManifest.h"
#include "platform/backend/AssetBundleRequest.h"
#include "platform/backend/WebRequestOperation.h"
#include "platform/engine/Time.h"
#include "platform/engine/Wait.h"
#include "platform/render/Texture.h"

namespace {

using Fetcher = SplashScreen::AssetDataFetcher;

// Rounds to the nearest millisecond instead of cutting off: 0.0019 s gives 2 ms, not 1.
std::chrono::milliseconds Milliseconds(double seconds)
{
    return std::chrono::milliseconds(std::llround(seconds * 1000.0));
}

std::int64_t NowMs()
{
    return ExtensionMethods::ToTimestampMilliseconds(engine::Time::UtcNow());
}

backend::HttpClient& Http()
{
    return UltimateAccountManager::instance().Backend().Http();
}

} // namespace

// Splits at the first underscore, so "board_ab12" gives "board" and "ab12", and further
// underscores fall into the hash part. Without an underscore, or when the cache would not accept
// either part, there is no value and the caller skips the bundle.
std::optional<std::pair<std::string, std::string>> Fetcher::SplitFileName(std::string_view fileName)
{
    const auto separator = fileName.find('_');
    if (separator == std::string_view::npos) {
        return std::nullopt;
    }
    std::string name(fileName.substr(0, separator));
    std::string hash(fileName.substr(separator + 1));
    if (!backend::AssetBundleCache::IsValidName(name) || !backend::AssetBundleCache::IsValidHash(hash)) {
        return std::nullopt;
    }
    return std::make_pair(std::move(name), std::move(hash));
}

// The returned function shares ownership of the bundle, so the bundle object lives as long as the
// asset entry holding the function. An unknown path or an image that cannot be decoded gives an
// empty sprite, not an exception.
decltype(AssetInfo::assetBundle) Fetcher::SpritesOf(std::shared_ptr<backend::AssetBundle> bundle)
{
    return [bundle = std::move(bundle)](std::string_view assetPath) -> render::Sprite {
        const std::string* bytes = bundle->LoadAsset(assetPath);
        if (bytes == nullptr) {
            return {};
        }
        auto texture = render::Texture::FromEncoded(bytes->data(), bytes->size(), std::string(assetPath));
        return texture ? render::Sprite::Whole(std::move(texture)) : render::Sprite{};
    };
}

// Chooses the number put in the manifest's address, in seconds. A stored stamp of 1,000,000 with a
// limit of 14 days serves until 2,209,599; from 2,209,600 on the current time is used. A missing
// or unreadable stamp also gives the current time.
std::int64_t Fetcher::ManifestStamp(bool& storedInUse) const
{
    const std::int64_t now = ExtensionMethods::ToTimestampSeconds(engine::Time::LocalNow());
    const auto stored = ExtensionMethods::ParseInvariantLong(AppPreferences::GetString(MANIFEST_STAMP_KEY));
    if (!stored) {
        return now;
    }
    // Tested before the age, so an old stamp is accepted too. storedInUse stays false here, so if
    // this request fails as well, the next run is again told to use the stored stamp.
    if (data.enforceCache) {
        Logger::Log("CacheEnforced");
        return *stored;
    }
    if (now >= *stored + Screen().manifestCheckTreshold * SECONDS_PER_DAY) {
        Logger::Log("DownloadNewManifest: Skipping cache");
        return now;
    }
    Logger::Log("UsingCachedVersionOfManifest");
    storedInUse = true;
    return *stored;
}

engine::Routine Fetcher::Fetch()
{
    const std::string platformFolder = data.assetBundleBaseUrl + PLATFORM;
    Logger::Log("PlatformFolder: " + platformFolder);
    bool storedInUse = false;
    const std::int64_t stamp = ManifestStamp(storedInUse);
    const std::string manifestUrl = platformFolder + "/" + PLATFORM + "?time=" + std::to_string(stamp);
    Logger::Log("ManifestUrl: " + manifestUrl);
    const auto manifestRequest = backend::AssetBundleRequest::Get(
        Http(), manifestUrl, PLATFORM, Milliseconds(MANIFEST_TIMEOUT_SECONDS));
    // The bar follows the clock here, not the bytes received: halfway through the expected time it
    // shows 0.05, and after that time it rests at 0.1 until the request is done.
    const std::int64_t start = NowMs();
    const std::int64_t end = start + std::llround(MANIFEST_PROGRESS_SECONDS * 1000.0);
    while (!manifestRequest->IsDone()) {
        const std::int64_t now = NowMs();
        Logger::Log("ManifestTime: now=" + std::to_string(now) + ", endTime=" + std::to_string(end));
        const float fraction
            = now < end ? static_cast<float>(now - start) / static_cast<float>(end - start) : 1.0f;
        ReportProgress(0.1f * fraction);
        co_await engine::NextFrame();
    }
    ReportProgress(0.1f);
    const auto outcome = manifestRequest->GetResult();
    if (outcome == backend::AssetBundleRequest::Result::ConnectionError
        || outcome == backend::AssetBundleRequest::Result::ProtocolError) {
        Logger::Log("CantDownloadManifest " + manifestRequest->Error());
        // A fresh stamp that failed: the retry asks with the stored one, whatever its age.
        Fail(false, !storedInUse);
        co_return;
    }
    Logger::Log("ManifestOK");
    const std::string stampText = std::to_string(stamp);
    // The text is captured by value because the write runs later, from the controller's Update,
    // when this step may be gone. A reused stamp is written back unchanged, so its age still
    // counts from when it was first made.
    Screen().Post([stampText] {
        AppPreferences::SetString(MANIFEST_STAMP_KEY, stampText);
        AppPreferences::Save();
    });
    const auto manifestBundle = manifestRequest->Bundle();
    const auto manifest
        = manifestBundle ? backend::AssetBundleManifest::FromBundle(*manifestBundle) : std::nullopt;
    // Bundles of an earlier run in this process, and the manifest's own, which has been read.
    for (const auto& loaded : backend::AssetBundle::GetAllLoadedAssetBundles()) {
        Logger::LogWarning("AssetLoaded: " + loaded->Name());
        loaded->Unload();
    }
    // Tested only after the unloading, so a failed run leaves no loaded bundles behind either.
    if (!manifest) {
        Logger::LogError("BundleNUll: url=" + manifestUrl);
        Fail(false, false);
        co_return;
    }

    auto& assets = UltimateAccountManager::instance().assets;
    // The list belongs to the account manager and outlives the run; without clearing it a retry
    // would add each bundle a second time.
    assets.clear();
    std::set<std::string> names;
    bool anyNew = false;
    for (const std::string& fileName : manifest->GetAllAssetBundles()) {
        // The hash in the file name must match the one the manifest gives. The name is entered in
        // the set last, so an entry refused for its hash does not use the name up: a later entry
        // with the same name and a matching hash is still accepted.
        const auto parts = SplitFileName(fileName);
        if (!parts || manifest->GetAssetBundleHash(fileName) != parts->second
            || !names.insert(parts->first).second) {
            Logger::LogInconsistency("AssetManifest: refused bundle name " + fileName);
            continue;
        }
        Logger::Log("AssetManifest: " + parts->first);
        Logger::Log("AssetManifestHash: " + parts->second);
        AssetInfo& asset = assets.emplace_back();
        asset.name = parts->first;
        asset.hash = parts->second;
        asset.url = platformFolder + "/" + fileName;
        // True when the hash recorded after an earlier download is still current. The bundle is
        // requested all the same; the flag only keeps it out of the byte count.
        asset.skipDownload = AppPreferences::GetString(Constants::GetHashStoreKey(asset.name)) == asset.hash;
        anyNew = anyNew || !asset.skipDownload;
    }
    totalBytes = 0;
    // A new bundle also means that the list is not empty, which SizeNewBundles needs for its
    // division.
    if (anyNew) {
        Screen().SetStatus(Screen().preparingUpdateText);
        auto sizes = SizeNewBundles();
        co_await sizes;
    }
    ReportProgress(0.2f);
    // Must be settled before UpdateText, which replaces a total of 0 with 1. It is also true when
    // there are new bundles but none gave a usable size; they are still fetched, without a byte
    // count.
    noDownload = totalBytes == 0;
    Logger::Log(std::string("noDownload?: ") + (noDownload ? "true" : "false"));
    downloaded = 0;
    finishedBytes = 0;
    UpdateText();
    auto downloads = DownloadAll();
    co_await downloads;
    // DownloadAll reports failure through the step's result, which must be looked at before the
    // counters.
    if (result) {
        co_return;
    }
    // Sizing and downloading count the same bundles, so the two meet at the end: sizes 300 and 700
    // make a total of 1000, reached after the second. With nothing to count, both are 1.
    if (downloaded < totalBytes) {
        Fail(false, false);
        co_return;
    }
    Screen().SetStatus(Screen().pleaseWaitText);
    ReportProgress(1.0f);
}

// Spreads the progress from 0.1 to 0.2 evenly over the bundles: with four of them each adds 0.025.
// Sizes are asked for all, but only new bundles with at least one byte enter the total. A size
// that cannot be had is left out and does not fail the step.
engine::Routine Fetcher::SizeNewBundles()
{
    auto& assets = UltimateAccountManager::instance().assets;
    const float share = 0.1f / static_cast<float>(assets.size());
    float reached = 0.1f;
    for (AssetInfo& asset : assets) {
        const std::int64_t now = NowMs();
        // Used for the log only; the wait itself is limited by the request's timeout.
        const std::int64_t end = now + std::llround(SIZES_PROGRESS_SECONDS * 1000.0);
        Logger::Log("ManifestSizeTime: now=" + std::to_string(now) + ", endTime=" + std::to_string(end)
            + ", diff=" + std::to_string(end - now));
        ReportProgress(reached);
        std::int64_t size = -1;
        auto sizing = GetSizeOfUrl(asset, size);
        co_await sizing;
        reached += share;
        ReportProgress(reached);
        if (size >= 1 && !asset.skipDownload) {
            totalBytes += size;
        }
    }
}

// Both references stay valid across the waits because the caller awaits this routine and keeps its
// own frame. A response of -1 means the size is unknown, and contentLength is then left as it was.
engine::Routine Fetcher::GetSizeOfUrl(AssetInfo& assetInfo, std::int64_t& response)
{
    const auto request
        = backend::WebRequestOperation::Head(Http(), assetInfo.url, Milliseconds(SIZE_TIMEOUT_SECONDS));
    auto answered = engine::WaitUntil([request] { return request->IsDone(); });
    co_await answered;
    const backend::WebResponse& reply = request->Response();
    response = -1;
    if (reply.IsConnectionError() || reply.IsProtocolError()) {
        Logger::Log("GetSizeError: " + assetInfo.url + ", "
            + (reply.IsConnectionError() ? reply.error : "HTTP " + std::to_string(reply.status)));
        co_return;
    }
    // A server may answer without stating a length, so this is treated as an unknown size.
    const std::string header = reply.Header("content-length");
    if (header.empty()) {
        Logger::Log("GetSizeError: Content-Length header is missing");
        co_return;
    }
    const auto size = ExtensionMethods::ParseInvariantLong(header);
    if (!size || *size < 0) {
        Logger::Log("GetSizeError: Invalid Content-Length value: " + header);
        co_return;
    }
    assetInfo.contentLength = *size;
    response = *size;
}

void Fetcher::UpdateText()
{
    // Happens at the first call when there is nothing to count, and keeps the division below from
    // dividing by zero; the progress then goes straight to 1.
    if (totalBytes == 0) {
        // Nothing to download counts as complete.
        downloaded = 1;
        totalBytes = 1;
    } else {
        Logger::Log(
            "downloaded: " + ExtensionMethods::ToBytesReadable(downloaded, Screen().downloadDecimalCount)
            + ", totalBytes: " + std::to_string(totalBytes));
    }
    if (noDownload) {
        Screen().SetStatus(Screen().pleaseWaitText);
    } else {
        Screen().SetStatus(DOWNLOADING_TERM,
            { ExtensionMethods::ToBytesReadable(downloaded, Screen().downloadDecimalCount),
                ExtensionMethods::ToBytesReadable(totalBytes, Screen().downloadDecimalCount) });
    }
    // Downloads fill the range from 0.2 to 1: 250 of 1000 bytes gives 0.2 + 0.8 * 0.25 = 0.4.
    ReportProgress(0.2f + 0.8f * static_cast<float>(downloaded) / static_cast<float>(totalBytes));
}

// Works through the list one bundle at a time and stops at the first failure. Bundles finished
// before it keep their recorded hash, so the next run does not count them as new.
engine::Routine Fetcher::DownloadAll()
{
    const auto cache = backend::AssetBundleCache::ForEngine();
    auto& assets = UltimateAccountManager::instance().assets;
    for (AssetInfo& asset : assets) {
        const auto request = backend::AssetBundleRequest::GetCached(
            Http(), asset.url, cache, asset.name, asset.hash, Milliseconds(BUNDLE_TIMEOUT_SECONDS));
        // Only bundles of a known size move the byte count.
        const bool counted = !asset.skipDownload && !noDownload && asset.contentLength > 0;
        while (!request->IsDone()) {
            if (counted) {
                Logger::Log("DownloadProgress: " + asset.name + ", " + std::to_string(request->Progress()));
                // Computed afresh from the finished bundles at each poll, so nothing is added
                // twice: with 300 bytes finished and a 700-byte bundle half done, it is 300 + 350
                // = 650.
                downloaded = finishedBytes
                    + std::llround(
                        static_cast<double>(request->Progress()) * static_cast<double>(asset.contentLength));
                UpdateText();
            }
            co_await engine::WaitRealSeconds(DOWNLOAD_POLL_SECONDS);
        }
        if (request->GetResult() != backend::AssetBundleRequest::Result::Success) {
            Logger::LogError(
                "DownloadAssetError: " + asset.name + ", " + request->Error() + ", url: " + asset.url);
            Fail(false, false);
            co_return;
        }
        const std::string key = Constants::GetHashStoreKey(asset.name);
        // Queued only after success, so a failed bundle is not taken for a present one later. Key
        // and hash are copied because the write runs after this loop has moved on.
        Screen().Post([key, hash = asset.hash] {
            AppPreferences::SetString(key, hash);
            AppPreferences::Save();
        });
        Logger::Log("AssetDownloaded: " + asset.name);
        const auto bundle = request->Bundle();
        for (const std::string& name : bundle->GetAllAssetNames()) {
            Logger::Log("asset: " + name);
        }
        asset.assetBundle = SpritesOf(bundle);
        if (counted) {
            // Adds the full length in place of the last polled estimate, which may have fallen
            // short; the completeness check in Fetch depends on this exact sum.
            finishedBytes += asset.contentLength;
            downloaded = finishedBytes;
            UpdateText();
        }
    }
}
