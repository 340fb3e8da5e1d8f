// The crash-report service as the game sees it: log lines, custom keys (each
// value replaces the last) and the user id, kept in memory and appended to a
// file in the user's data folder. Safe from any thread.
//
//     engine::CrashReporter::Get().SetCustomKey("CurrentScene", "MainScene");
//     engine::CrashReporter::Get().Log("Inconsistency: checker count 16");
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class CrashReporter {
public:
    explicit CrashReporter(std::filesystem::path file);

    static CrashReporter& Get();
    static constexpr const char* FILE_NAME = "crash-reports.log";
    // Lines kept in memory, and the file size at which it starts over in a ".1" file.
    static constexpr std::size_t MAX_LINES = 1000;
    static constexpr std::uintmax_t MAX_FILE_BYTES = 1 << 20;

    void Log(std::string_view line);
    void SetCustomKey(std::string_view key, std::string_view value);
    void SetUserId(std::string_view userId);

    std::vector<std::string> Lines() const;
    std::optional<std::string> CustomKey(std::string_view key) const;
    std::string UserId() const;
    const std::filesystem::path& FilePath() const { return file; }

private:
    void Append(std::string_view kind, std::string_view text);
    bool OpenFile();


    const std::filesystem::path file;
    mutable std::mutex mutex;
    std::deque<std::string> lines;
    std::map<std::string, std::string, std::less<>> keys;
    std::string userId;
    // Kept open between lines: opening the file for each one cost more than
    // the game's frame when a press was refused every frame.
    std::ofstream out;
    std::uintmax_t fileBytes = 0;
    bool fileFailed = false;
};

} // namespace engine
