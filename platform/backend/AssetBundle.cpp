// The loaded list is touched on the main thread only, like the engine's.
#include "platform/backend/AssetBundle.h"

#include <algorithm>

namespace backend {
namespace {

// Built on first use and returned by reference, so Load and Unload change the same list. Its
// shared pointers keep a bundle alive even when the caller of Load drops its own.
std::vector<std::shared_ptr<AssetBundle>>& LoadedBundles()
{
    static std::vector<std::shared_ptr<AssetBundle>> loaded;
    return loaded;
}

} // namespace

std::shared_ptr<AssetBundle> AssetBundle::Load(std::string name, std::string_view bytes)
{
    auto entries = AssetBundleArchive::Unpack(bytes);
    if (!entries) {
        return nullptr;
    }
    // The constructor is private, which rules out std::make_shared.
    std::shared_ptr<AssetBundle> bundle(new AssetBundle());
    bundle->name = std::move(name);
    bundle->entries = std::move(*entries);
    bundle->loaded = true;
    LoadedBundles().push_back(bundle);
    return bundle;
}

std::vector<std::shared_ptr<AssetBundle>> AssetBundle::GetAllLoadedAssetBundles()
{
    return LoadedBundles();
}

void AssetBundle::UnloadAllAssetBundles()
{
    // Walks a copy of the list, because Unload erases from the real one and would invalidate the
    // loop's iterators.
    for (const auto& bundle : GetAllLoadedAssetBundles()) {
        bundle->Unload();
    }
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const
{
    std::vector<std::string> names;
    for (const auto& entry : entries) {
        names.push_back(entry.first);
    }
    return names;
}

// Compares the whole path, case included. The pointer leads into `entries`, so it dangles once
// Unload clears them; copy the bytes to keep them longer.
const std::string* AssetBundle::LoadAsset(std::string_view path) const
{
    const auto found = std::find_if(
        entries.begin(), entries.end(), [&](const auto& entry) { return entry.first == path; });
    return found == entries.end() ? nullptr : &found->second;
}

void AssetBundle::Unload()
{
    entries.clear();
    loaded = false;
    auto& list = LoadedBundles();
    // Matched by address, not name: loading one name twice gives two separate entries. A second
    // Unload finds nothing and changes nothing.
    const auto found
        = std::find_if(list.begin(), list.end(), [this](const auto& bundle) { return bundle.get() == this; });
    if (found != list.end()) {
        // The list may hold the last reference: this object ends with `keep`, after its last use.
        const auto keep = *found;
        list.erase(found);
    }
}

} // namespace backend
