// The player's preference store and its file.
#include "platform/engine/PlayerPreferences.h"

#include <nlohmann/json.hpp>

#include "platform/engine/AtomicFile.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace engine {

PlayerPreferences::PlayerPreferences(std::filesystem::path file)
    : file(std::move(file))
{
    Load();
}

PlayerPreferences& PlayerPreferences::Get()
{
    return Engine::Instance().GetPreferences();
}

void PlayerPreferences::Load()
{
    const auto content = AtomicFile::Read(file);
    if (!content) {
        return;
    }
    std::map<std::string, std::string, std::less<>> loaded;
    std::string problem;
    try {
        const auto document = nlohmann::json::parse(*content);
        if (!document.is_object()) {
            problem = "not a JSON object";
        }
        for (auto it = document.begin(); problem.empty() && it != document.end(); ++it) {
            if (!it.value().is_string()) {
                problem = "the value of '" + it.key() + "' is not text";
            } else {
                loaded.emplace(it.key(), it.value().get<std::string>());
            }
        }
    } catch (const nlohmann::json::exception& error) {
        problem = error.what();
    }
    if (problem.empty()) {
        entries = std::move(loaded);
        return;
    }
    // Keep the bad file for inspection, start empty, and never fail the game over it.
    const auto aside = AtomicFile::SetAside(file);
    Log::Warning("PlayerPreferences: unreadable file " + file.string() + " (" + problem + ") set aside as "
        + (aside.empty() ? std::string("<rename failed>") : aside.string()) + "; starting empty");
}

std::string PlayerPreferences::GetString(std::string_view key, std::string_view fallback) const
{
    const std::lock_guard lock(mutex);
    const auto it = entries.find(key);
    return it != entries.end() ? it->second : std::string(fallback);
}

std::optional<std::string> PlayerPreferences::Find(std::string_view key) const
{
    const std::lock_guard lock(mutex);
    const auto it = entries.find(key);
    if (it == entries.end()) {
        return std::nullopt;
    }
    return it->second;
}

void PlayerPreferences::SetString(std::string_view key, std::string value)
{
    const std::lock_guard lock(mutex);
    const auto it = entries.find(key);
    if (it == entries.end()) {
        entries.emplace(std::string(key), std::move(value));
    } else {
        it->second = std::move(value);
    }
    dirty = true;
}

bool PlayerPreferences::HasKey(std::string_view key) const
{
    const std::lock_guard lock(mutex);
    return entries.find(key) != entries.end();
}

void PlayerPreferences::DeleteKey(std::string_view key)
{
    const std::lock_guard lock(mutex);
    const auto it = entries.find(key);
    if (it != entries.end()) {
        entries.erase(it);
        dirty = true;
    }
}

void PlayerPreferences::DeleteAll()
{
    const std::lock_guard lock(mutex);
    entries.clear();
    dirty = true;
}

std::vector<std::string> PlayerPreferences::Keys() const
{
    const std::lock_guard lock(mutex);
    std::vector<std::string> keys;
    keys.reserve(entries.size());
    for (const auto& [key, value] : entries) {
        keys.push_back(key);
    }
    return keys;
}

bool PlayerPreferences::Save()
{
    const std::lock_guard lock(mutex);
    nlohmann::json document = nlohmann::json::object();
    for (const auto& [key, value] : entries) {
        document[key] = value;
    }
    // Invalid UTF-8 in a value is written as replacement characters rather than failing the save.
    const std::string text = document.dump(1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (!AtomicFile::Write(file, text)) {
        return false;
    }
    dirty = false;
    return true;
}

bool PlayerPreferences::HasUnsavedChanges() const
{
    const std::lock_guard lock(mutex);
    return dirty;
}

} // namespace engine
