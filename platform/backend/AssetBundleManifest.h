// The manifest of a set of bundles, read from the manifest bundle's asset
// "assetbundlemanifest": the bundle file names in order, each with its content
// hash, which is the version the bundle cache keeps it under.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace backend {

class AssetBundle;

class AssetBundleManifest {
public:
    // None when the bundle holds no manifest asset or it is not the listing's JSON.
    static std::optional<AssetBundleManifest> FromBundle(const AssetBundle& bundle);
    static std::optional<AssetBundleManifest> FromText(std::string_view json);

    std::vector<std::string> GetAllAssetBundles() const;
    // The hash listed for the file name; none when it is not listed.
    std::optional<std::string> GetAssetBundleHash(std::string_view fileName) const;

private:
    std::vector<std::pair<std::string, std::string>> bundles;
};

} // namespace backend
