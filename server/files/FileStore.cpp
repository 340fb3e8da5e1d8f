// Blobs are written to a temporary name and renamed, so a reader never sees half a
// file; what a kill left behind (a partial upload, a blob no path refers to) goes at start-up.
#include "server/files/FileStore.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string_view>

#include "platform/engine/Log.h"
#include "platform/realtime/HostedServiceProtocol.h"
#include "server/Clock.h"
#include "server/SecureRandom.h"
#include "server/ServiceError.h"
#include "server/files/PathRules.h"
#include "server/store/SqliteConnection.h"
#include "server/store/SqliteStatement.h"

namespace server {
namespace {

// Keeps uploaded bytes in one folder under random names, while a SQLite table maps each path to
// its blob and download token. Put, DownloadUrl and Read pass through Check before they touch the
// table; ReadByToken skips it, since knowing the token is the permission. The shared database
// mutex is held for table lookups and updates, while file bytes are written and read outside it.
// Order keeps disk and table in step: a blob is in place before a row names it, and an old blob
// goes only after its row is replaced.
constexpr std::size_t BLOB_NAME_BYTES = 16;
constexpr std::size_t TOKEN_BYTES = 24;
// An upload is written under this suffix and renamed once complete.
constexpr std::string_view PART_SUFFIX = ".part";

// Accepts 32 lowercase hex digits, two for each of the 16 random bytes. It must keep matching the
// names Put generates, or RemoveLeftovers would pass over real leftovers.
bool IsBlobName(std::string_view name)
{
    return name.size() == BLOB_NAME_BYTES * 2 && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    });
}

// Splits at the first "_", which is unambiguous because a valid uid holds no underscore: "ann_bob"
// admits ann and bob. Check has already refused an empty uid, so an id such as "_bob" cannot match
// on its empty half.
bool IsParticipant(const std::string& chatId, const std::string& uid)
{
    const auto separator = chatId.find('_');
    if (separator == std::string::npos) {
        return false;
    }
    return chatId.substr(0, separator) == uid || chatId.substr(separator + 1) == uid;
}

} // namespace

FileStore::FileStore(
    SqliteConnection& db, std::filesystem::path blobDir, std::size_t maxBytes, const Clock& clock)
    : db(db)
    , blobDir(std::move(blobDir))
    , maxBytes(maxBytes)
    , clock(clock)
{
    // The parameter of the same name has been moved from, so the member must be named through
    // this.
    std::filesystem::create_directories(this->blobDir);
    const std::lock_guard lock(db.Mutex());
    db.Exec(
        "CREATE TABLE IF NOT EXISTS files (path TEXT PRIMARY KEY, owner TEXT NOT NULL, blob TEXT NOT NULL, "
        "token TEXT UNIQUE NOT NULL, size INTEGER NOT NULL, created_ms INTEGER NOT NULL)");
    RemoveLeftovers();
}

void FileStore::RemoveLeftovers()
{
    // Called before any request, with the lock held: nothing is being uploaded now.
    std::set<std::string> referenced;
    SqliteStatement select(db, "SELECT blob FROM files");
    while (select.Step()) {
        referenced.insert(select.Text(0));
    }
    int unfinished = 0;
    int unreferenced = 0;
    for (const auto& entry : std::filesystem::directory_iterator(blobDir)) {
        const std::string name = entry.path().filename().string();
        const bool partial = name.ends_with(PART_SUFFIX);
        const std::string blob = partial ? name.substr(0, name.size() - PART_SUFFIX.size()) : name;
        // Only names this store makes; anything else in the folder is not ours to remove.
        if (!entry.is_regular_file() || !IsBlobName(blob) || (!partial && referenced.contains(blob))) {
            continue;
        }
        std::error_code error;
        // With the error_code form, a file that cannot be removed is left uncounted and does not
        // stop start-up.
        if (std::filesystem::remove(entry.path(), error)) {
            ++(partial ? unfinished : unreferenced);
        }
    }
    if (unfinished + unreferenced > 0) {
        engine::Log::Info("files: removed " + std::to_string(unfinished) + " unfinished uploads and "
            + std::to_string(unreferenced) + " unreferenced blobs");
    }
}

void FileStore::Check(const std::string& uid, const std::string& path, Access access) const
{
    const auto segments = PathRules::Split(path);
    if (segments.empty()) {
        throw ServiceError::InvalidArgument("invalid file path");
    }
    if (!PathRules::IsValidUid(uid)) {
        throw ServiceError::Unauthenticated("sign-in required");
    }
    // For "vc/ann/ann_bob/m1" both ann and bob may read, but only ann may write. A sender who is
    // not in the chat is refused too, as the participant test comes first.
    if (segments[0] == "vc" && segments.size() == 4 && IsParticipant(segments[2], uid)) {
        if (access == Access::Read || segments[1] == uid) {
            return;
        }
    }
    // Any valid uid may read here, while writing needs the user's own folder. Three segments are
    // the minimum, so "users/ann" cannot itself be a file.
    if (segments[0] == "users" && segments.size() >= 3 && (access == Access::Read || segments[1] == uid)) {
        return;
    }
    throw ServiceError::PermissionDenied("no access to this file");
}

std::string FileStore::Put(
    const std::string& uid, const std::string& path, const std::string& bytes, const std::string& baseUrl)
{
    Check(uid, path, Access::Write);
    if (bytes.size() > maxBytes) {
        throw ServiceError::TooLarge("the file is larger than " + std::to_string(maxBytes) + " bytes");
    }
    const bool writeOnce = path.rfind("vc/", 0) == 0;
    const std::string blob = SecureRandom::Hex(BLOB_NAME_BYTES);
    const std::string token = SecureRandom::Hex(TOKEN_BYTES);
    // The temporary file sits in the same folder as the final name, so the rename stays within one
    // filesystem and never turns into a copy.
    const auto temporary = blobDir / (blob + std::string(PART_SUFFIX));
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            throw std::runtime_error("cannot write a blob");
        }
    }
    std::filesystem::rename(temporary, blobDir / blob);

    std::optional<std::string> replaced;
    {
        // The lookup and the insert share one lock; otherwise two uploads of the same voice clip
        // could both find no row and the second would overwrite the first.
        const std::lock_guard lock(db.Mutex());
        SqliteStatement existing(db, "SELECT blob FROM files WHERE path = ?");
        existing.Bind(1, path);
        if (existing.Step()) {
            if (writeOnce) {
                // The new blob is already in place but will get no row, so it is removed before
                // the refusal.
                std::filesystem::remove(blobDir / blob);
                throw ServiceError::PermissionDenied("this file exists and cannot be overwritten");
            }
            replaced = existing.Text(0);
        }
        // Replacing the row also replaces the token, so a download address handed out for the
        // previous content stops working.
        SqliteStatement upsert(db,
            "INSERT OR REPLACE INTO files (path, owner, blob, token, size, created_ms) "
            "VALUES (?, ?, ?, ?, ?, ?)");
        upsert.Bind(1, path).Bind(2, uid).Bind(3, blob).Bind(4, token);
        upsert.Bind(5, static_cast<std::int64_t>(bytes.size())).Bind(6, clock.NowMs()).Run();
    }
    if (replaced) {
        std::filesystem::remove(blobDir / *replaced);
    }
    return baseUrl + realtime::HostedServiceProtocol::BLOBS_PREFIX + token;
}

std::string FileStore::DownloadUrl(
    const std::string& uid, const std::string& path, const std::string& baseUrl)
{
    Check(uid, path, Access::Read);
    const std::lock_guard lock(db.Mutex());
    SqliteStatement select(db, "SELECT token FROM files WHERE path = ?");
    select.Bind(1, path);
    if (!select.Step()) {
        throw ServiceError::NotFound("no such file");
    }
    // The stored token is reused, so repeated calls give the same address until the path is
    // overwritten.
    return baseUrl + realtime::HostedServiceProtocol::BLOBS_PREFIX + select.Text(0);
}

std::string FileStore::Read(const std::string& uid, const std::string& path)
{
    Check(uid, path, Access::Read);
    std::string blob;
    {
        const std::lock_guard lock(db.Mutex());
        SqliteStatement select(db, "SELECT blob FROM files WHERE path = ?");
        select.Bind(1, path);
        if (!select.Step()) {
            throw ServiceError::NotFound("no such file");
        }
        blob = select.Text(0);
    }
    return ReadBlob(blob);
}

std::string FileStore::ReadByToken(const std::string& token)
{
    std::string blob;
    {
        const std::lock_guard lock(db.Mutex());
        SqliteStatement select(db, "SELECT blob FROM files WHERE token = ?");
        select.Bind(1, token);
        if (!select.Step()) {
            throw ServiceError::NotFound("no such file");
        }
        blob = select.Text(0);
    }
    return ReadBlob(blob);
}

std::string FileStore::ReadBlob(const std::string& blob) const
{
    std::ifstream in(blobDir / blob, std::ios::binary);
    if (!in) {
        throw ServiceError::NotFound("the file's data is missing");
    }
    std::stringstream bytes;
    // For an empty file this sets the fail state on the string stream, which is harmless: str()
    // still returns an empty string.
    bytes << in.rdbuf();
    return bytes.str();
}

} // namespace server
