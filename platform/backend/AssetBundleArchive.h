// The file format of our asset bundles: named byte blobs (an asset path such
// as "assets/backgammon_resources/b-01/icon.png" and its PNG) packed one after
// another, the content hash that versions and checks a bundle, and the text
// of the manifest that lists the bundles. The art generator writes bundles
// with this code and the client reads them with it, so both agree on it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace backend {

class AssetBundleArchive {
public:
    // An asset path and its bytes.
    using Entry = std::pair<std::string, std::string>;
    // A bundle file's name in a manifest and its content hash.
    using Listing = std::pair<std::string, std::string>;

    static constexpr std::string_view MAGIC = "BGBUNDLE1\n";
    // The manifest bundle holds one asset of this name: the listing as JSON.
    static constexpr std::string_view MANIFEST_ASSET = "assetbundlemanifest";
    static constexpr std::string_view MANIFEST_KEY = "AssetBundles";
    // Sizes the reader accepts, far above what the game ships.
    static constexpr std::size_t MAX_ENTRIES = 4096;
    static constexpr std::size_t MAX_NAME_BYTES = 512;

    // MAGIC, then per entry: the name's length (4 bytes), the name, the data's
    // length (8 bytes) and the data; numbers little-endian.
    static std::string Pack(const std::vector<Entry>& entries);
    // None for bytes that are not exactly one archive: a foreign or truncated
    // file, bytes after the last entry, an empty or repeated name.
    static std::optional<std::vector<Entry>> Unpack(std::string_view bytes);

    // 32 lowercase hexadecimal digits: the first 128 bits of the SHA-256 of the bytes.
    static std::string ContentHash(std::string_view bytes);

    // {"AssetBundles":[{"name":...,"hash":...},...]} in the order given. The
    // names are bundle file names of the strict form, so nothing needs escaping.
    static std::string ManifestText(const std::vector<Listing>& bundles);
};

} // namespace backend
