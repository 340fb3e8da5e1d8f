// The player's preference store and its file.
#include "platform/engine/PlayerPreferences.h"

#include <cstdint>
#include <nlohmann/json.hpp>

#include "platform/engine/AtomicFile.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Utf8.h"

namespace engine {
namespace {

// The file: {"entries": {key: value}, "byteEntries": {hex key: hex value}}; the
// second holds the entries that are not valid UTF-8.
constexpr const char* TEXT_ENTRIES = "entries";
// Keeps the preferences in a sorted map, filled from a JSON file once at construction and written
// back whole by Save. Text entries are stored as they are, and entries with other bytes go through
// ToHex and come back through FromHex. Loading accepts the file entirely or not at all. After that
// the mutex guards the map and the dirty flag, which tells whether memory has changes the file
// lacks.
constexpr const char* BYTE_ENTRIES = "byteEntries";

std::string ToHex(std::string_view bytes)
{
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        // char may be signed: without the cast a byte such as 0xE9 would be negative and index
        // outside DIGITS.
        const auto byte = static_cast<unsigned char>(c);
        hex += DIGITS[byte >> 4];
        hex += DIGITS[byte & 0xF];
    }
    return hex;
}

// Reverses ToHex and accepts only what it writes: an odd length, an uppercase letter or any other
// character gives nullopt. Empty input gives an empty string, not a failure.
std::optional<std::string> FromHex(std::string_view hex)
{
    if (hex.size() % 2 != 0) {
        return std::nullopt;
    }
    const auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') {
            return c - '0';
        }
        if (c >= 'a' && c <= 'f') {
            return c - 'a' + 10;
        }
        return -1;
    };
    std::string bytes;
    bytes.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = digit(hex[i]);
        const int low = digit(hex[i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        // For "e9" the digits are 14 and 9, which give 14 * 16 + 9 = 233, the byte 0xE9.
        bytes += static_cast<char>((high << 4) | low);
    }
    return bytes;
}

// Fills entries from a parsed file; returns what is wrong with it, or nothing.
std::string ReadEntries(
    const nlohmann::json& document, std::map<std::string, std::string, std::less<>>& entries)
{
    if (!document.is_object() || !document.contains(TEXT_ENTRIES) || !document[TEXT_ENTRIES].is_object()) {
        return "no entries object";
    }
    // Save writes only the two known members, so accepting a file with others would lose them at
    // the next save.
    for (const auto& [key, value] : document.items()) {
        if (key != TEXT_ENTRIES && key != BYTE_ENTRIES) {
            return "unknown member '" + key + "'";
        }
    }
    for (const auto& [key, value] : document[TEXT_ENTRIES].items()) {
        if (!value.is_string()) {
            return "the value of '" + key + "' is not text";
        }
        entries.emplace(key, value.get<std::string>());
    }
    // Save leaves this member out when there are no such entries, so its absence is normal.
    if (!document.contains(BYTE_ENTRIES)) {
        return {};
    }
    if (!document[BYTE_ENTRIES].is_object()) {
        return "the byte entries are not an object";
    }
    for (const auto& [key, value] : document[BYTE_ENTRIES].items()) {
        const auto rawKey = FromHex(key);
        const auto rawValue = value.is_string() ? FromHex(value.get<std::string>()) : std::nullopt;
        if (!rawKey || !rawValue) {
            return "a byte entry is not hexadecimal";
        }
        // emplace does not overwrite: if the decoded key is already among the text entries, the
        // text value stays.
        entries.emplace(*rawKey, *rawValue);
    }
    return {};
}

} // namespace

PlayerPreferences::PlayerPreferences(std::filesystem::path file)
    : file(std::move(file))
{
    // Load takes no lock, which holds only because no other thread can reach the object during
    // construction.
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
    // Filled apart from entries, so a file that turns out bad halfway leaves nothing of itself in
    // the store.
    std::map<std::string, std::string, std::less<>> loaded;
    std::string problem;
    try {
        const auto document = nlohmann::json::parse(*content);
        problem = ReadEntries(document, loaded);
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
    // Unlike GetString, this lets the caller tell a stored empty value from a missing key.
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
    // Set even when the new value equals the old one.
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
    // Deleting a missing key changes nothing, so it does not call for a save.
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
    // Held through the disk write as well: a change from another thread waits, so clearing dirty
    // below cannot hide a change that was not written.
    const std::lock_guard lock(mutex);
    nlohmann::json text = nlohmann::json::object();
    nlohmann::json bytes = nlohmann::json::object();
    for (const auto& [key, value] : entries) {
        // JSON holds only UTF-8; other bytes are kept exactly, in hexadecimal.
        if (Utf8::IsValid(key) && Utf8::IsValid(value)) {
            text[key] = value;
        } else {
            // One invalid side sends both to hexadecimal, so a plain key with a binary value is
            // found under its hex form in the file.
            bytes[ToHex(key)] = ToHex(value);
        }
    }
    nlohmann::json document = { { TEXT_ENTRIES, std::move(text) } };
    if (!bytes.empty()) {
        document[BYTE_ENTRIES] = std::move(bytes);
    }
    const std::string serialised = document.dump(1);
    if (!AtomicFile::Write(file, serialised)) {
        // dirty stays set, so the changes still count as unsaved and a later Save can try again.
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
