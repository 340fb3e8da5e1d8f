// Step 2 of the start-up: the board art. It reads the manifest of the board
// bundles under the base address the remote settings name, downloads the
// bundles whose version changed since their last successful load, loads every
// bundle of the manifest through the device's versioned cache (each checked
// against the manifest's hash) and publishes them in the account's assets,
// where the resource loader finds a board's art. Names of any other form than
// "<board id>_<hash>" are refused, so nothing from the manifest reaches a path
// or a key it should not. A failed download keeps the art of the last good one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "account/AssetInfo.h"
#include "account/SplashScreenDataFetcher.h"

namespace backend {
class AssetBundle;
}

class SplashScreen::AssetDataFetcher : public SplashScreen::DataFetcher {
public:
    static constexpr const char* PLATFORM = "Android";
    static constexpr const char* MANIFEST_STAMP_KEY = "manifest-check-ts";
    static constexpr double MANIFEST_TIMEOUT_SECONDS = 10.0;
    static constexpr double SIZE_TIMEOUT_SECONDS = 10.0;
    static constexpr double BUNDLE_TIMEOUT_SECONDS = 35.0;
    static constexpr double MANIFEST_PROGRESS_SECONDS = 2.5;
    static constexpr double SIZES_PROGRESS_SECONDS = 3.5;
    static constexpr double DOWNLOAD_POLL_SECONDS = 0.1;
    static constexpr std::int64_t SECONDS_PER_DAY = 86'400;

    // The board id and hash of a bundle file name "<board id>_<hash>" of the
    // strict form (see AssetBundleCache); none for any other name.
    static std::optional<std::pair<std::string, std::string>> SplitFileName(std::string_view fileName);
    // The bundle's assets as sprites by asset path (an empty sprite when absent or unreadable).
    static decltype(AssetInfo::assetBundle) SpritesOf(std::shared_ptr<backend::AssetBundle> bundle);

    using DataFetcher::DataFetcher;

    engine::Routine Fetch() override;
    std::string_view Name() const override { return "AssetDataFetcher"; }
    // Sends a HEAD request for the bundle and hands over its size, or -1.
    engine::Routine GetSizeOfUrl(AssetInfo& assetInfo, std::int64_t& response);

    std::int64_t totalBytes = 0;

private:
    std::int64_t ManifestStamp(bool& storedInUse) const;
    engine::Routine SizeNewBundles();
    engine::Routine DownloadAll();
    void UpdateText();

    bool noDownload = true;
    std::int64_t downloaded = 0;
    std::int64_t finishedBytes = 0;
};
