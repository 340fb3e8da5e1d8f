// Reading the listing; names are taken as text here and checked by whoever
// turns them into keys or paths.
#include "platform/backend/AssetBundleManifest.h"

#include <nlohmann/json.hpp>

#include "platform/backend/AssetBundle.h"
#include "platform/backend/AssetBundleArchive.h"

namespace backend {

std::optional<AssetBundleManifest> AssetBundleManifest::FromBundle(const AssetBundle& bundle)
{
    const std::string* text = bundle.LoadAsset(AssetBundleArchive::MANIFEST_ASSET);
    // A bundle that was unloaded has no assets left, so it also ends here as none.
    return text == nullptr ? std::nullopt : FromText(*text);
}

std::optional<AssetBundleManifest> AssetBundleManifest::FromText(std::string_view text)
{
    // The false turns exceptions off: broken text gives a discarded value, which is not an object
    // and fails the next test.
    const auto json = nlohmann::json::parse(text, nullptr, false);
    // The order matters: on a constant JSON object, [] is undefined for a missing key, so
    // contains() has to come first.
    if (!json.is_object() || !json.contains(AssetBundleArchive::MANIFEST_KEY)
        || !json[AssetBundleArchive::MANIFEST_KEY].is_array()) {
        return std::nullopt;
    }
    AssetBundleManifest manifest;
    for (const auto& entry : json[AssetBundleArchive::MANIFEST_KEY]) {
        if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string()
            || !entry.contains("hash") || !entry["hash"].is_string()) {
            // One malformed entry rejects the whole listing rather than leaving a partial one. An
            // empty array is accepted and gives a manifest without bundles.
            return std::nullopt;
        }
        manifest.bundles.emplace_back(entry["name"].get<std::string>(), entry["hash"].get<std::string>());
    }
    return manifest;
}

std::vector<std::string> AssetBundleManifest::GetAllAssetBundles() const
{
    std::vector<std::string> names;
    for (const auto& bundle : bundles) {
        names.push_back(bundle.first);
    }
    return names;
}

// Names are compared exactly, and if one is listed twice the first hash counts. The result is a
// copy, independent of the manifest.
std::optional<std::string> AssetBundleManifest::GetAssetBundleHash(std::string_view fileName) const
{
    for (const auto& [name, hash] : bundles) {
        if (name == fileName) {
            return hash;
        }
    }
    return std::nullopt;
}

} // namespace backend
