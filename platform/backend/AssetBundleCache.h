// The device's versioned bundle cache: each bundle kept under its name and the
// content hash of the version stored, in the user's data folder. A version is
// only ever handed out when its bytes still match its hash, and paths are made
// only from names and hashes of the strict forms below, so nothing a manifest
// says can reach a file outside the cache.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace backend {

class AssetBundleCache {
public:
    static constexpr std::size_t MAX_NAME_LENGTH = 64;
    static constexpr std::string_view FOLDER = "bundle-cache";

    // The cache of the running engine's data folder.
    static AssetBundleCache ForEngine();
    explicit AssetBundleCache(std::filesystem::path folder);

    // Letters, digits and "-", 1 to 64 of them.
    static bool IsValidName(std::string_view name);
    // 32 lowercase hexadecimal digits (AssetBundleArchive::ContentHash).
    static bool IsValidHash(std::string_view hash);

    // Whether that version is stored (without reading it).
    bool Has(std::string_view name, std::string_view hash) const;
    // The stored bytes of that version; none when absent, invalid, or damaged
    // (a damaged copy is deleted).
    std::optional<std::string> Find(std::string_view name, std::string_view hash) const;
    // Stores the bytes as that version of the name, in place of any other
    // version; false (logged) when the bytes do not match the hash, a name or
    // hash is invalid, or the disk refused.
    bool Store(std::string_view name, std::string_view hash, std::string_view bytes) const;
    // Deletes every stored bundle; false when the folder could not be removed.
    bool ClearCache() const;

    const std::filesystem::path& Folder() const { return folder; }

private:
    std::filesystem::path PathOf(std::string_view name, std::string_view hash) const;

    std::filesystem::path folder;
};

} // namespace backend
