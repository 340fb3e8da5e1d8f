// Profile record: reading snapshot maps, malformed nodes that fail the read,
// the twin and its JSON form, and the birth date.
#include "core/DatabaseEntities/Profile.h"

#include <gtest/gtest.h>

#include "core/DatabaseEntities/RecordErrorOf.h"
#include "core/InconsistencyWatch.h"
#include "core/TimestampResolver.h"
#include "platform/engine/TestDriver.h"

using DatabaseEntities::Profile;
using DatabaseEntities::RecordFormatError;
using nlohmann::json;
using nlohmann::ordered_json;

namespace {

// All twenty keys carry distinct values, so a key read into the wrong field shows up in the field
// checks. Tests take a copy and then erase or overwrite single keys in it.
json FullProfileMap()
{
    return { { "bC", 1500 }, { "Ab", "b-02:b-05" }, { "aId", "07" }, { "n", "Ayla" }, { "cc", "tr" },
        { "bG", 40 }, { "xp", 45399880999 }, { "cFc", 3 }, { "rate", 5 }, { "rf", 1 },
        { "jTs", 1700000000000 }, { "lFc", 1700000100000 }, { "nFc", 1700014500000 },
        { "llt", 1700000200000 }, { "cm", "aaa_bbb" }, { "uid", "5123417000" }, { "fcm", "token-1" },
        { "d", "Pixel 7" }, { "fb", "123:on" }, { "bd", "3-10-2003" } };
}

// Going through printed text instead of handing the JSON object straight over means number kinds
// and digits have to survive both the printer and the parser.
Profile RoundTripThroughJsonText(const Profile& profile)
{
    const std::string text = profile.ToSerializable().ToJson().dump();
    return Profile(Profile::SerializableProfile::FromJson(ordered_json::parse(text)));
}

} // namespace

// Faults are reported to the crash log, which needs a running engine.
class ProfileTest : public ::testing::Test {
protected:
    // As a fixture member the engine is built before each test body runs and is torn down after
    // it, so no state is carried from one test to the next.
    engine::TestDriver driver;
};

// Fields are compared with literals and not with a second Profile, which is what ties each short
// key to its field. A swap of two keys inside the constructor would cancel out in a round trip but
// fails here.
TEST_F(ProfileTest, ReadsEveryKeyOfAFullMap)
{
    const Profile profile(FullProfileMap());
    EXPECT_EQ(profile.CoinBalance, 1500);
    EXPECT_EQ(profile.ActiveBoards, "b-02:b-05");
    EXPECT_EQ(profile.AvatarId, "07");
    EXPECT_EQ(profile.Name, "Ayla");
    EXPECT_EQ(profile.CountryCode, "tr");
    EXPECT_EQ(profile.GemBalance, 40);
    // The value does not fit in 32 bits, so a narrower field or conversion on the way would be
    // noticed.
    EXPECT_EQ(profile.XP, 45399880999);
    EXPECT_EQ(profile.CurrentFreeCoin, 3);
    EXPECT_EQ(profile.rate, 5);
    EXPECT_EQ(profile.rateForce, 1);
    EXPECT_EQ(profile.JoinTimeStamp, 1700000000000);
    EXPECT_EQ(profile.LastFreeCoinTimeStamp, 1700000100000);
    EXPECT_EQ(profile.NextFreeCoinTimeStamp, 1700014500000);
    EXPECT_EQ(profile.LastLogonTime, 1700000200000);
    EXPECT_EQ(profile.currentMatch, "aaa_bbb");
    EXPECT_EQ(profile.uid, "5123417000");
    EXPECT_EQ(profile.fcmToken, "token-1");
    EXPECT_EQ(profile.deviceModel, "Pixel 7");
    EXPECT_EQ(profile.fb, "123:on");
    EXPECT_EQ(profile.BirthDate, "3-10-2003");
}

TEST_F(ProfileTest, OptionalKeysMissingLeaveDefaults)
{
    json map = FullProfileMap();
    // All nine go in one read. Because a bad read throws, a single required key among them would
    // end the test at the constructor.
    for (const char* key : { "cm", "uid", "fcm", "rf", "d", "fb", "bd", "llt", "rate" }) {
        map.erase(key);
    }
    const Profile profile(map);
    EXPECT_EQ(profile.currentMatch, "");
    EXPECT_EQ(profile.uid, "");
    EXPECT_EQ(profile.fcmToken, "");
    EXPECT_EQ(profile.rateForce, 0);
    EXPECT_EQ(profile.deviceModel, "");
    EXPECT_EQ(profile.fb, "");
    EXPECT_EQ(profile.BirthDate, "");
    EXPECT_EQ(profile.LastLogonTime, 0);
    EXPECT_EQ(profile.rate, 0);
}

// The bC key stands in for the lenient number fields. Time stamps follow a stricter rule: jTs
// refuses text and reals, as the table of failing reads shows.
TEST_F(ProfileTest, WholeNumbersAreConvertedFromAnyNumericValue)
{
    struct Case {
        json value;
        std::int32_t coins;
    };
    // Halfway reals go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
    // Truncation would turn 3.5 into 3, and rounding away from zero would turn 2.5 into 3. Text
    // may carry outer spaces and a sign, and the last case is the largest 32-bit value.
    const Case cases[] = { { "12", 12 }, { " -7 ", -7 }, { "+9", 9 }, { 2.5, 2 }, { 3.5, 4 }, { -2.5, -2 },
        { true, 1 }, { 2147483647, 2147483647 } };
    for (const auto& c : cases) {
        json map = FullProfileMap();
        map["bC"] = c.value;
        const Profile profile(map);
        EXPECT_EQ(profile.CoinBalance, c.coins) << c.value.dump();
    }
}

TEST_F(ProfileTest, LargeXpKeepsEveryDigit)
{
    json map = FullProfileMap();
    map["xp"] = 9007199254740993; // 2^53 + 1: a double would lose the last digit
    EXPECT_EQ(Profile(map).XP, 9007199254740993);
    // This is the largest signed 64-bit number, given as text. Parsing it by way of a double would
    // round it up to 2^63, which no longer fits.
    map["xp"] = "9223372036854775807";
    EXPECT_EQ(Profile(map).XP, 9223372036854775807);
}

// One key is spoiled per case in an otherwise full map, so the error has to name that key and no
// other.
TEST_F(ProfileTest, AMissingRequiredKeyOrAWrongKindFailsTheReadWithALoggedLine)
{
    struct Case {
        const char* key;
        json value; // null: the key is removed
    };
    // Limits are probed one step outside: 2147483648 is one above the 32-bit maximum and
    // 9223372036854775808 one above the 64-bit one. Text is held to more than numbers are: 2.5 is
    // accepted for bC as a number, while "1.5" for bG is refused, and so is text with trailing
    // words.
    const Case cases[] = {
        { "bC", nullptr },
        { "bC", "12 coins" },
        { "bC", 3e10 },
        { "bC", 2147483648 },
        { "bC", json::object({ { "x", 1 } }) },
        { "Ab", nullptr },
        { "bG", "1.5" },
        { "xp", nullptr },
        { "xp", 9223372036854775808ULL },
        { "xp", 1e300 },
        { "aId", 7 },
        { "n", nullptr },
        { "cc", true },
        { "cFc", nullptr },
        { "Ab", json::array({ 1, 2 }) },
        { "jTs", 1700000000000.0 },
        { "jTs", "1700000000000" },
        { "lFc", true },
        { "nFc", nullptr },
        // Optional keys may be absent, but not of the wrong kind.
        { "llt", "soon" },
        { "rate", "five" },
        { "cm", json::object({ { "a", 1 } }) },
        { "bd", json::array({ 3, 10 }) },
    };
    for (const auto& c : cases) {
        json map = FullProfileMap();
        // Since null in the table means removal, a key that is present with a null value is not
        // exercised by these cases.
        if (c.value.is_null()) {
            map.erase(c.key);
        } else {
            map[c.key] = c.value;
        }
        // The watch is created before the read, so it is in place when the fault is logged, and
        // anew per case.
        InconsistencyWatch log;
        // The braces matter: the statement Profile(map); would declare a new variable called map,
        // default-constructed, and the captured map would not be read at all.
        const auto error = RecordErrorOf([&] { Profile{ map }; });
        ASSERT_TRUE(error.has_value()) << c.key << " " << c.value.dump();
        EXPECT_EQ(error->Record(), "profile");
        EXPECT_EQ(error->Keys(), std::vector<std::string>{ c.key }) << c.key << " " << c.value.dump();
        EXPECT_TRUE(log.Contains(std::string("InconsistencyDetected: DE: profile.") + c.key)) << c.key;
    }
}

// A read does not stop at its first fault. It goes through the remaining keys and throws once,
// with the whole list.
TEST_F(ProfileTest, EveryBadKeyIsLoggedAndNamedInTheError)
{
    json map = FullProfileMap();
    map.erase("xp");
    map.erase("bC");
    map["jTs"] = 1.5;
    InconsistencyWatch log;
    const auto error = RecordErrorOf([&] { Profile{ map }; });
    ASSERT_TRUE(error.has_value());
    // The plain json type sorts its keys, which would give bC, jTs, xp, and the keys were erased
    // as xp, bC. The expected list matches neither, so it must come from the constructor's own
    // sequence.
    EXPECT_EQ(error->Keys(), (std::vector<std::string>{ "bC", "xp", "jTs" })); // reading order
    EXPECT_STREQ(error->what(), "profile: unreadable bC, xp, jTs");
    EXPECT_TRUE(log.Contains("DE: profile.bC: missing"));
    EXPECT_TRUE(log.Contains("DE: profile.xp: missing"));
    EXPECT_TRUE(log.Contains("DE: profile.jTs: stored as real"));
}

TEST_F(ProfileTest, ANodeThatIsNotAMapFailsTheRead)
{
    // A default json() is null and is reported as absent, not as a wrong kind. Without a map there
    // is no key to blame, so the key list stays empty and the logged line alone tells the cases
    // apart.
    const std::pair<json, const char*> cases[] = { { json("just text"), "profile: not a map but string" },
        { json(), "profile: absent" }, { json::array({ 1 }), "profile: not a map but array" } };
    for (const auto& [node, line] : cases) {
        InconsistencyWatch log;
        const auto error = RecordErrorOf([&] { Profile{ node }; });
        ASSERT_TRUE(error.has_value()) << line;
        EXPECT_TRUE(error->Keys().empty());
        EXPECT_TRUE(log.Contains(line)) << line;
    }
}

TEST_F(ProfileTest, TwinWritesExactlyItsKeysInOrder)
{
    const auto object = Profile(FullProfileMap()).ToSerializable().ToJson();
    std::vector<std::string> keys;
    for (const auto& item : object.items()) {
        keys.push_back(item.key());
    }
    // Twenty keys come from the profile and v is added by the twin. The sequence differs from that
    // of the source map, where d follows fcm.
    const std::vector<std::string> expected = { "bC", "Ab", "aId", "d", "n", "cc", "bG", "xp", "cFc", "rf",
        "jTs", "lFc", "nFc", "cm", "llt", "rate", "uid", "fcm", "fb", "bd", "v" };
    EXPECT_EQ(keys, expected);
    // The source map holds no v, so the version has to be supplied by the twin itself.
    EXPECT_EQ(object["v"], "3.9");
    EXPECT_EQ(object["xp"], 45399880999);
    // Were jTs written as a real, the next read of the stored record would fail, because that key
    // refuses reals even when they are whole.
    EXPECT_TRUE(object["jTs"].is_number_integer());
}

TEST_F(ProfileTest, UploadLeavesTheCurrentMatchToTheServer)
{
    const auto twin = Profile(FullProfileMap()).ToSerializable();
    auto expected = twin.ToJson();
    expected.erase("cm");
    EXPECT_EQ(twin.ToUploadJson(), expected);
    // The twin's twenty-one keys less cm.
    EXPECT_EQ(twin.ToUploadJson().size(), 20U);
    EXPECT_FALSE(twin.ToUploadJson().contains("cm"));
}

TEST_F(ProfileTest, RoundTripsThroughItsTwin)
{
    const Profile full(FullProfileMap());
    EXPECT_EQ(RoundTripThroughJsonText(full), full);
    // A missing cm or bd becomes empty text in the twin, and empty text reads back as the same
    // default. After a round trip an absent key can therefore not be told from an empty one.
    json sparse = FullProfileMap();
    sparse.erase("cm");
    sparse.erase("bd");
    const Profile partial(sparse);
    EXPECT_EQ(RoundTripThroughJsonText(partial), partial);
    const auto twin = partial.ToSerializable().ToJson();
    EXPECT_EQ(twin["cm"], "");
    EXPECT_EQ(twin["bd"], "");
}

// Reading a twin tolerates missing members, bC among them, whereas the same gap in a snapshot map
// makes the Profile constructor throw.
TEST_F(ProfileTest, TwinReadingKeepsDefaultsForMissingMembers)
{
    const auto twin = Profile::SerializableProfile::FromJson(ordered_json::parse(R"({"bC": 5, "v": "3.8"})"));
    EXPECT_EQ(twin.bC, 5);
    EXPECT_EQ(twin.v, "3.8");
    EXPECT_EQ(twin.n, "");
    // An object without v yields the current version, so its absence cannot be used to recognise
    // an older twin.
    EXPECT_EQ(Profile::SerializableProfile::FromJson(ordered_json::object()).v, "3.9");
    Profile profile(twin);
    EXPECT_EQ(profile.ToSerializable().v, "3.9"); // the version is not part of the profile
}

TEST_F(ProfileTest, TwinOfTheWrongShapeIsRejected)
{
    using DatabaseEntities::TwinFormatError;
    // No conversion is applied here: bC refuses the text "5" and the real 2.5, both of which the
    // map constructor would take. The last number is the largest unsigned 64-bit value and would
    // turn into -1 if cast to a signed field.
    for (const char* text : { R"({"bC": "5"})", R"({"bC": 2.5})", R"({"bC": 2147483648})", R"({"xp": "1"})",
             R"({"n": 3})", R"([1, 2])", R"({"jTs": 18446744073709551615})" }) {
        EXPECT_THROW(Profile::SerializableProfile::FromJson(ordered_json::parse(text)), TwinFormatError)
            << text;
    }
}

TEST_F(ProfileTest, BirthDateIsReadAsMonthDayYear)
{
    struct Case {
        const char* text;
        bool valid;
        int month, day, year;
        bool logged;
    };
    // There are three outcomes: a date, silence without a date, and no date with a logged line.
    // Empty text and "12" are the silent ones, while "2000", also a lone number, is logged. Year 0
    // is refused even though std::chrono itself accepts it.
    const Case cases[] = {
        { "3-10-2003", true, 3, 10, 2003, false },
        { "2-29-2004", true, 2, 29, 2004, false },
        { "12-31-1999", true, 12, 31, 1999, false },
        { "", false, 0, 0, 0, false },
        { "12", false, 0, 0, 0, false },
        { "2-29-2003", false, 0, 0, 0, true },
        { "2-30-2004", false, 0, 0, 0, true },
        { "13-1-2000", false, 0, 0, 0, true },
        { "0-1-2000", false, 0, 0, 0, true },
        { "1-0-2000", false, 0, 0, 0, true },
        { "1-1-0", false, 0, 0, 0, true },
        { "a-b-c", false, 0, 0, 0, true },
        { "1-2-2000-4", false, 0, 0, 0, true },
        { "1--2000", false, 0, 0, 0, true },
        { "2000", false, 0, 0, 0, true },
        { "4-31-2001", false, 0, 0, 0, true },
    };
    for (const auto& c : cases) {
        Profile profile;
        profile.BirthDate = c.text;
        InconsistencyWatch log;
        const auto date = profile.ParseBirthDate();
        ASSERT_EQ(date.has_value(), c.valid) << c.text;
        if (date) {
            // Giving the first operand its chrono type is enough; the plain ints after it are then
            // taken as month and day.
            EXPECT_EQ(*date, std::chrono::year(c.year) / c.month / c.day) << c.text;
        }
        EXPECT_EQ(log.Contains("profile.bd"), c.logged) << c.text;
    }
}

TEST_F(ProfileTest, AgeOnTheServerDate)
{
    // Pinning the server date keeps the expected ages from changing as real time passes.
    TimestampResolver::ResetTo(1709985600000); // 2024-03-09 12:00 UTC
    // The year difference drops by one until the birthday is reached: 3-10-2003 gives 21 - 1 = 20
    // on March 9, while 3-9-2003 already gives 21. A birth date of today gives 0, and -1 covers
    // both future and unreadable dates.
    const std::pair<const char*, std::int32_t> cases[]
        = { { "3-10-2003", 20 }, { "3-9-2003", 21 }, { "2-29-2004", 20 }, { "3-9-2024", 0 },
              { "3-10-2024", -1 }, { "12", -1 }, { "", -1 }, { "2-30-2003", -1 }, { "x-y-z", -1 } };
    for (const auto& [birthDate, age] : cases) {
        Profile profile;
        profile.BirthDate = birthDate;
        InconsistencyWatch log;
        EXPECT_EQ(profile.Age(), age) << birthDate;
    }
}
