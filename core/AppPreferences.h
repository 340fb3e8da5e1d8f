// The game's local key/value store: every key and value of the engine's player
// preferences is kept encrypted (AES-256-CBC, fixed IV, zero padding, Base64),
// deterministically, so the same key always finds the same stored entry.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class AppPreferences {
public:
    // The texts the key and IV come from. Configuration of the build, never
    // logged or shown; changing them makes earlier entries unreadable.
    struct Settings {
        std::string PasswordHash = "pinwheelry-209";
        std::string SaltKey = "fjordwix";
        std::string VIKey = "-kqwmen-hulvarip";
    };

    // Replaces the settings and derives the key again. Throws
    // std::invalid_argument when the IV text is not 16 ASCII characters.
    static void Configure(const Settings& settings);
    static void ResetSettings() { Configure(Settings{}); }

    // Entries of the engine's player preferences, key and value encrypted.
    // Numbers are stored as their decimal text. A value that does not decrypt or
    // does not parse as the number asked for reads as absent, with a logged line.
    static void SetString(std::string_view key, std::string_view value);
    static void SetInt(std::string_view key, std::int32_t value);
    static void SetLong(std::string_view key, std::int64_t value);
    static std::string GetString(std::string_view key, std::string_view defaultValue = {});
    static std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0);
    static std::int64_t GetLong(std::string_view key, std::int64_t defaultValue = 0);
    // There is no float setter: floats are read from text SetInt or SetLong wrote.
    static float GetFloat(std::string_view key, float defaultValue = 0.0F);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    // Removes every entry of the store, also those not written through this class.
    static void DeleteAll();
    // Writes the store to storage now.
    static void Save();

    static std::string Encrypt(std::string_view plainText);
    // Throws std::invalid_argument for text that is not Base64 of whole blocks
    // or does not decrypt to UTF-8.
    static std::string Decrypt(std::string_view encryptedText);
    // The same, with none instead of an exception.
    static std::optional<std::string> TryDecrypt(std::string_view encryptedText);
};
