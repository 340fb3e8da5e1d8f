// A loaded asset bundle: its named assets (the bytes of each, by asset path)
// held in memory until it is unloaded. The process keeps a list of the loaded
// bundles, as the engine does, so a later start-up run can unload those of an
// earlier one.
//
//     auto bundle = backend::AssetBundle::Load("b-01", bytes);
//     if (const std::string* png = bundle->LoadAsset("assets/backgammon_resources/b-01/icon.png")) { ... }
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend/AssetBundleArchive.h"

namespace backend {

class AssetBundle {
public:
    // Parses an archive (AssetBundleArchive) and adds it to the loaded list;
    // null when the bytes are not one.
    static std::shared_ptr<AssetBundle> Load(std::string name, std::string_view bytes);

    static std::vector<std::shared_ptr<AssetBundle>> GetAllLoadedAssetBundles();
    // Unloads every loaded bundle.
    static void UnloadAllAssetBundles();

    const std::string& Name() const { return name; }
    bool IsLoaded() const { return loaded; }
    // The asset paths in the order they were packed.
    std::vector<std::string> GetAllAssetNames() const;
    // An asset's bytes; null when there is no such asset or the bundle was unloaded.
    const std::string* LoadAsset(std::string_view path) const;
    // Drops the bundle's data and takes it off the loaded list. Objects made
    // from its assets (textures) are their owners' and stay valid.
    void Unload();

private:
    AssetBundle() = default;

    std::string name;
    std::vector<AssetBundleArchive::Entry> entries;
    bool loaded = false;
};

} // namespace backend
