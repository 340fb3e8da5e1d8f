// The player's preference store: a map of strings (any bytes) kept in a file of the user's
// data folder. Changes live in memory until Save, which replaces the file in
// one step (a crash mid-save leaves the old file). A torn or foreign file is
// set aside with a logged line and the store starts empty.
//
//     auto& prefs = engine::PlayerPreferences::Get();
//     prefs.SetString("sets-music", "1");
//     if (prefs.HasKey("cached-data")) { Restore(prefs.GetString("cached-data")); }
//     prefs.Save();
//
// The engine also saves unsaved changes when the app is paused and at shutdown.
#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class PlayerPreferences {
public:
    // Loads the file (a missing file is an empty store).
    explicit PlayerPreferences(std::filesystem::path file);

    // The store of the running engine, in its data folder.
    static PlayerPreferences& Get();
    static constexpr const char* FILE_NAME = "preferences.json";

    std::string GetString(std::string_view key, std::string_view fallback = {}) const;
    std::optional<std::string> Find(std::string_view key) const;
    void SetString(std::string_view key, std::string value);
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();
    std::vector<std::string> Keys() const;

    // Writes the store to its file; false (logged) when the disk refused.
    bool Save();
    bool HasUnsavedChanges() const;
    const std::filesystem::path& FilePath() const { return file; }

private:
    void Load();

    const std::filesystem::path file;
    mutable std::mutex mutex;
    std::map<std::string, std::string, std::less<>> entries;
    bool dirty = false;
};

} // namespace engine
