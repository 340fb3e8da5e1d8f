// Stored files by path: bytes kept as blobs under generated names, the path to
// blob mapping and each file's unguessable download token in SQLite. Access:
// voice clips "vc/<sender>/<chatId>/<msgId>" for the chat's participants
// (written once, by the sender), "users/<uid>/..." written by that user.
// Opening the store removes what an interrupted upload left behind.
#pragma once

#include <filesystem>
#include <string>

namespace server {

class SqliteConnection;
class Clock;

class FileStore {
public:
    FileStore(SqliteConnection& db, std::filesystem::path blobDir, std::size_t maxBytes, const Clock& clock);

    // Stores the bytes and returns the download address under baseUrl.
    std::string Put(const std::string& uid, const std::string& path, const std::string& bytes,
        const std::string& baseUrl);
    std::string DownloadUrl(const std::string& uid, const std::string& path, const std::string& baseUrl);
    std::string Read(const std::string& uid, const std::string& path);
    std::string ReadByToken(const std::string& token);

private:
    enum class Access { Read, Write };

    // Throws ServiceError unless the user may do this on the path.
    void Check(const std::string& uid, const std::string& path, Access access) const;
    std::string ReadBlob(const std::string& blob) const;
    // Removes partial uploads and blobs that no stored path refers to.
    void RemoveLeftovers();

    SqliteConnection& db;
    std::filesystem::path blobDir;
    std::size_t maxBytes;
    const Clock& clock;
};

} // namespace server
