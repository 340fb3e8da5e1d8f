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

    static std::string Encrypt(std::string_view plainText);
    // Throws std::invalid_argument for text that is not Base64 of whole blocks
    // or does not decrypt to UTF-8.
    static std::string Decrypt(std::string_view encryptedText);
    // The same, with none instead of an exception.
    static std::optional<std::string> TryDecrypt(std::string_view encryptedText);
};
