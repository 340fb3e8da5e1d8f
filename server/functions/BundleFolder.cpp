// The set is copied beside the old one and swapped in with renames, so the
// folder always holds a whole set, the old or the new.
#include "server/functions/BundleFolder.h"

#include <optional>
#include <string>
#include <system_error>

#include "platform/engine/AtomicFile.h"
#include "platform/engine/Log.h"

namespace server {
namespace {

namespace fs = std::filesystem;

// Brings a folder's asset set up to date with the shipped one, using the manifest's content as the
// identity of a set. Install compares up to three manifests (shipped, current and the installed
// mark) to choose between leaving the folder alone and calling Swap. Swap replaces the platform
// folder and then records the manifest it installed, which the next Install relies on.
std::optional<std::string> Manifest(const fs::path& folder)
{
    return engine::AtomicFile::Read(folder / BundleFolder::PLATFORM / BundleFolder::PLATFORM);
}

// Copies the shipped platform folder in place of the folder's own.
bool Swap(const fs::path& folder, const fs::path& shipped, const std::string& manifest)
{
    const fs::path target = folder / BundleFolder::PLATFORM;
    const fs::path incoming = folder / (std::string(BundleFolder::PLATFORM) + ".incoming");
    const fs::path outgoing = folder / (std::string(BundleFolder::PLATFORM) + ".outgoing");
    std::error_code error;
    // An interrupted run may have left these behind; stale files would get in the way of the copy
    // and the rename.
    fs::remove_all(incoming, error);
    fs::remove_all(outgoing, error);
    fs::create_directories(folder, error);
    fs::copy(shipped / BundleFolder::PLATFORM, incoming, fs::copy_options::recursive, error);
    // Each filesystem call resets error, so this judges the copy alone; a folder that could not be
    // created shows up here as a failed copy.
    if (error) {
        engine::Log::Error(
            "bundles: cannot copy the shipped set into " + folder.string() + ": " + error.message());
        fs::remove_all(incoming, error);
        return false;
    }
    // On a first install there is nothing to move aside, and error is still clear from the copy.
    if (fs::exists(target)) {
        fs::rename(target, outgoing, error);
    }
    if (!error) {
        fs::rename(incoming, target, error);
    }
    if (error) {
        engine::Log::Error(
            "bundles: cannot put the shipped set in place in " + folder.string() + ": " + error.message());
        return false;
    }
    fs::remove_all(outgoing, error);
    return engine::AtomicFile::Write(folder / BundleFolder::INSTALLED_MARK, manifest);
}

} // namespace

BundleFolder::Outcome BundleFolder::Install(const fs::path& folder, const fs::path& shipped)
{
    // Without the test for an empty path, the manifest would be looked up relative to the working
    // directory.
    const auto shippedManifest = shipped.empty() ? std::nullopt : Manifest(shipped);
    if (!shippedManifest) {
        engine::Log::Info("bundles: no shipped set; serving what " + folder.string() + " holds");
        return Outcome::NoShippedSet;
    }
    const auto current = Manifest(folder);
    if (!current) {
        if (!Swap(folder, shipped, *shippedManifest)) {
            return Outcome::Failed;
        }
        engine::Log::Info("bundles: installed the shipped set in " + folder.string());
        return Outcome::Installed;
    }
    if (*current == *shippedManifest) {
        return Outcome::Current;
    }
    // A missing mark reads as empty and so differs from the manifest, which counts as an
    // operator's set. With B shipped and a mark of A, a folder holding A is updated, while one
    // holding C is left alone.
    if (engine::AtomicFile::Read(folder / INSTALLED_MARK) != current) {
        engine::Log::Info("bundles: serving the operator's set in " + folder.string());
        return Outcome::OperatorsSet;
    }
    if (!Swap(folder, shipped, *shippedManifest)) {
        return Outcome::Failed;
    }
    engine::Log::Info("bundles: updated the shipped set in " + folder.string());
    return Outcome::Updated;
}

} // namespace server
