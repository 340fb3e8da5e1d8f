// <folder>/<name>/<hash>: one version per name is kept.
#include "platform/backend/AssetBundleCache.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "platform/backend/AssetBundleArchive.h"
#include "platform/engine/AtomicFile.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace backend {

namespace fs = std::filesystem;

AssetBundleCache AssetBundleCache::ForEngine()
{
    return AssetBundleCache(engine::Engine::Instance().DataFolder() / FOLDER);
}

AssetBundleCache::AssetBundleCache(fs::path folder)
    : folder(std::move(folder))
{
}

// With no dots or slashes allowed, names such as ".." or "a/b" fail, and a valid one is a single
// folder name. The cast is needed because std::isalnum is undefined for negative values.
bool AssetBundleCache::IsValidName(std::string_view name)
{
    return !name.empty() && name.size() <= MAX_NAME_LENGTH
        && std::all_of(name.begin(), name.end(),
            [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-'; });
}

// Capitals are refused because ContentHash writes lowercase and the hashes are compared as text.
bool AssetBundleCache::IsValidHash(std::string_view hash)
{
    return hash.size() == 32 && std::all_of(hash.begin(), hash.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    });
}

fs::path AssetBundleCache::PathOf(std::string_view name, std::string_view hash) const
{
    return folder / std::string(name) / std::string(hash);
}

bool AssetBundleCache::Has(std::string_view name, std::string_view hash) const
{
    std::error_code error;
    // The checks run first, so no path is built from an invalid name or hash. With the error code,
    // a file that cannot be examined counts as absent instead of throwing.
    return IsValidName(name) && IsValidHash(hash) && fs::is_regular_file(PathOf(name, hash), error);
}

std::optional<std::string> AssetBundleCache::Find(std::string_view name, std::string_view hash) const
{
    if (!Has(name, hash)) {
        return std::nullopt;
    }
    const fs::path file = PathOf(name, hash);
    auto bytes = engine::AtomicFile::Read(file);
    // The hash is the file's name, so hashing the bytes again is enough to detect damage. Deleting
    // the file makes the next Has answer false, and the version can be downloaded afresh.
    if (!bytes || AssetBundleArchive::ContentHash(*bytes) != hash) {
        engine::Log::Warning("bundle cache: dropping a damaged copy of " + std::string(name));
        std::error_code ignored;
        fs::remove(file, ignored);
        return std::nullopt;
    }
    return bytes;
}

bool AssetBundleCache::Store(std::string_view name, std::string_view hash, std::string_view bytes) const
{
    if (!IsValidName(name) || !IsValidHash(hash)) {
        engine::Log::Error("bundle cache: refusing to store a bundle under an invalid name or hash");
        return false;
    }
    // Checked before anything is written, so wrong bytes leave the stored version in place.
    if (AssetBundleArchive::ContentHash(bytes) != hash) {
        engine::Log::Error("bundle cache: the bytes of " + std::string(name) + " do not match their hash");
        return false;
    }
    const fs::path file = PathOf(name, hash);
    if (!engine::AtomicFile::Write(file, bytes)) {
        return false;
    }
    std::error_code error;
    // Other versions go only after the new one is written; a failed write keeps the old copy.
    // Failures to list or delete are ignored, since the new version is already stored and Find
    // picks files by hash.
    for (const auto& entry : fs::directory_iterator(file.parent_path(), error)) {
        if (entry.path() != file) {
            std::error_code ignored;
            fs::remove_all(entry.path(), ignored);
        }
    }
    return true;
}

bool AssetBundleCache::ClearCache() const
{
    std::error_code error;
    // A folder that does not exist is no error for remove_all, so clearing an empty cache
    // succeeds.
    fs::remove_all(folder, error);
    if (error) {
        engine::Log::Error("bundle cache: cannot clear " + folder.string() + ": " + error.message());
        return false;
    }
    return true;
}

} // namespace backend
