// The stored form of encrypted preferences, fixed by known answers.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/AppPreferences.h"

namespace {

TEST(AppPreferencesCipherTest, KnownAnswersFixTheStoredForm)
{
    // The settings are shared by the whole process, so the defaults are put back before comparing
    // with fixed text.
    AppPreferences::ResetSettings();
    // Empty text stays empty. Sixteen characters fill one block and give 16 bytes with no extra
    // block; a seventeenth starts a second block and gives 32. Equal text gives equal output, so a
    // key can be found by its encrypted name.
    const std::vector<std::pair<std::string, std::string>> cases = {
        { "", "" },
        { "1", "WRvGDgYYS4oCGLQBXI81+A==" },
        { "sets-music", "xaA/N1xoFZ6SExKUx+BR9A==" },
        { "cached-data", "5WKiIdJP/YtwPrZjemBVVQ==" },
        { "abcdefghijklmnop", "Gt9sOq/EtwtN069kR/OGHQ==" },
        { "abcdefghijklmnopq", "Gt9sOq/EtwtN069kR/OGHSy4ocmXGEx8pSywGrmgBHU=" },
    };
    for (const auto& [plain, stored] : cases) {
        EXPECT_EQ(AppPreferences::Encrypt(plain), stored) << plain;
        EXPECT_EQ(AppPreferences::Decrypt(stored), plain) << stored;
    }
}

TEST(AppPreferencesCipherTest, NonAsciiTextRoundTrips)
{
    // The 12 characters take 21 bytes in UTF-8, so lengths must be counted in bytes and the text
    // needs two blocks.
    const std::string text = "Größe \xD8\xB3\xD9\x84\xD8\xA7\xD9\x85 \xF0\x9F\x8E\xB2";
    EXPECT_EQ(AppPreferences::Decrypt(AppPreferences::Encrypt(text)), text);
}

TEST(AppPreferencesCipherTest, TextThatDoesNotDecryptIsRefused)
{
    // The entries cover foreign characters, a wrong length, a partial block, data after the
    // padding and padding at the front.
    const std::vector<std::string> cases = {
        "not base64!",
        "WRvGDgYYS4oCGLQBXI81+A=", // length not a multiple of 4
        "AAAA", // 3 bytes: not a whole block
        "WRvGDgYYS4oCGLQBXI81+A==WRvG",
        "=AAA",
    };
    for (const auto& text : cases) {
        EXPECT_FALSE(AppPreferences::TryDecrypt(text).has_value()) << text;
        EXPECT_THROW(AppPreferences::Decrypt(text), std::invalid_argument) << text;
    }
}

TEST(AppPreferencesCipherTest, OtherSettingsGiveOtherStoredForms)
{
    AppPreferences::Settings settings;
    settings.PasswordHash = "another-password";
    AppPreferences::Configure(settings);
    EXPECT_NE(AppPreferences::Encrypt("sets-music"), "xaA/N1xoFZ6SExKUx+BR9A==");
    // Must be undone here, since the changed settings would otherwise carry over into later tests.
    AppPreferences::ResetSettings();
    EXPECT_EQ(AppPreferences::Encrypt("sets-music"), "xaA/N1xoFZ6SExKUx+BR9A==");
}

TEST(AppPreferencesCipherTest, AnIvOfAnotherLengthIsRefused)
{
    AppPreferences::Settings settings;
    settings.VIKey = "short";
    EXPECT_THROW(AppPreferences::Configure(settings), std::invalid_argument);
    // A refused configuration leaves the previous settings in force, with no part of the new ones
    // applied.
    EXPECT_EQ(AppPreferences::Encrypt("sets-music"), "xaA/N1xoFZ6SExKUx+BR9A==");
}

} // namespace
