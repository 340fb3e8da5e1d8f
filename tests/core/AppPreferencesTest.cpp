// The encrypted store on the engine's player preferences: numbers as text,
// defaults for absent keys, unreadable entries read as absent.
#include "core/AppPreferences.h"

#include <gtest/gtest.h>

#include "core/Logger.h"
#include "platform/engine/LogCapture.h"
#include "platform/engine/PlayerPreferences.h"
#include "platform/engine/TestDriver.h"

namespace {

// The raw reference reaches the engine's store beneath the encryption, so tests can see what is
// really stored and plant entries that the encrypting setters would not produce. The driver is
// declared first so that the engine is up before the store is fetched.
class AppPreferencesTest : public ::testing::Test {
protected:
    engine::TestDriver driver;
    engine::PlayerPreferences& raw = engine::PlayerPreferences::Get();
};

TEST_F(AppPreferencesTest, KeysAndValuesAreStoredEncrypted)
{
    AppPreferences::SetString("sets-music", "1");
    // The key's name is encrypted as well as its value, and the plain name appears nowhere in the
    // store.
    EXPECT_EQ(raw.Keys(), std::vector<std::string>{ "xaA/N1xoFZ6SExKUx+BR9A==" });
    EXPECT_EQ(raw.GetString("xaA/N1xoFZ6SExKUx+BR9A=="), "WRvGDgYYS4oCGLQBXI81+A==");
    EXPECT_EQ(AppPreferences::GetString("sets-music"), "1");
    AppPreferences::SetString("sets-music", "0");
    // Writing again replaces the entry, which works only because a name encrypts to the same text
    // each time.
    EXPECT_EQ(raw.Keys().size(), 1U);
}

TEST_F(AppPreferencesTest, NumbersReadBackAcrossTheirKinds)
{
    AppPreferences::SetInt("ad-wc", 5);
    // This value does not fit in 32 bits, so it shows that nothing on the way narrows it to an
    // int.
    AppPreferences::SetLong("ad-wdt", 1'735'000'000'123);
    EXPECT_EQ(AppPreferences::GetInt("ad-wc"), 5);
    // The number is stored as text without its kind, so a value written as an int can be read as a
    // long or a float.
    EXPECT_EQ(AppPreferences::GetLong("ad-wc"), 5);
    EXPECT_FLOAT_EQ(AppPreferences::GetFloat("ad-wc"), 5.0F);
    EXPECT_EQ(AppPreferences::GetLong("ad-wdt"), 1'735'000'000'123);
    EXPECT_EQ(AppPreferences::GetString("ad-wdt"), "1735000000123");
}

TEST_F(AppPreferencesTest, AbsentKeyGivesTheDefaultAndCreatesNothing)
{
    EXPECT_EQ(AppPreferences::GetInt("mega-status", 7), 7);
    EXPECT_EQ(AppPreferences::GetString("ip", "none"), "none");
    EXPECT_FALSE(AppPreferences::HasKey("mega-status"));
    // Reading with a default must not write that default back.
    EXPECT_TRUE(raw.Keys().empty());
}

TEST_F(AppPreferencesTest, UnreadableEntriesReadAsAbsent)
{
    struct Case {
        const char* name;
        std::function<void()> store;
    };
    // The first two entries go in through the raw store and fail to decrypt. The other three
    // decrypt well but are not an int: 5000000000 is above the int maximum of 2147483647, and
    // "1.5" is refused, not cut to 1.
    const std::vector<Case> cases = {
        { "not base64", [this] { raw.SetString(AppPreferences::Encrypt("cc"), "%%%"); } },
        { "not whole blocks", [this] { raw.SetString(AppPreferences::Encrypt("cc"), "AAAA"); } },
        { "not a number", [] { AppPreferences::SetString("cc", "twelve"); } },
        { "too large for an int", [] { AppPreferences::SetLong("cc", 5'000'000'000); } },
        { "a fraction", [] { AppPreferences::SetString("cc", "1.5"); } },
    };
    Logger::LOG_ENABLED = true;
    for (const auto& [name, store] : cases) {
        // Captured afresh for each case, so an error from an earlier case cannot satisfy this one.
        const engine::LogCapture log;
        store();
        EXPECT_EQ(AppPreferences::GetInt("cc", -1), -1) << name;
        // The entry counts as present although its value cannot be read: a failed read does not
        // delete it, and callers cannot use HasKey to tell whether a value is readable.
        EXPECT_TRUE(AppPreferences::HasKey("cc")) << name;
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "AppPreferences: entry \"cc\"")) << name;
        // The log names the key but must not reveal the stored value.
        EXPECT_FALSE(log.Contains("twelve")) << name;
    }
    Logger::LOG_ENABLED = false;
    // Text and float reads fall back to the default in the same way as int reads.
    raw.SetString(AppPreferences::Encrypt("ip"), "%%%");
    EXPECT_EQ(AppPreferences::GetString("ip", "fallback"), "fallback");
    EXPECT_FLOAT_EQ(AppPreferences::GetFloat("ip", 2.5F), 2.5F);
}

TEST_F(AppPreferencesTest, DeleteKeyAndDeleteAll)
{
    AppPreferences::SetInt("user-rate", 4);
    AppPreferences::SetInt("did-accepted-rules", 1);
    // Written past the encryption to show that DeleteAll empties the whole store, including
    // entries this class did not write.
    raw.SetString("written-elsewhere", "plain");
    AppPreferences::DeleteKey("user-rate");
    EXPECT_FALSE(AppPreferences::HasKey("user-rate"));
    EXPECT_TRUE(AppPreferences::HasKey("did-accepted-rules"));
    AppPreferences::DeleteAll();
    EXPECT_TRUE(raw.Keys().empty());
}

TEST_F(AppPreferencesTest, SaveWritesTheStoreToItsFile)
{
    AppPreferences::SetString("cached-data", "{}");
    AppPreferences::Save();
    EXPECT_FALSE(raw.HasUnsavedChanges());
    // A second store is loaded from the same file, so the value must have reached the disk and not
    // just memory.
    engine::PlayerPreferences reloaded(raw.FilePath());
    EXPECT_EQ(reloaded.GetString(AppPreferences::Encrypt("cached-data")), AppPreferences::Encrypt("{}"));
}

} // namespace
