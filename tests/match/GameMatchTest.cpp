// The match record read into a match: sides, the roll with its tied openings,
// the dice skins, and the records that cannot start a match.
#include "match/GameMatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Logger.h"
#include "match/GameMatchHooks.h"
#include "match/MatchRecord.h"
#include "match/MatchRecordError.h"
#include "match/PeerIds.h"
#include "platform/engine/LogCapture.h"
#include "tests/match/MatchTestScene.h"

namespace match::test {
namespace {

using Pair = GameMatch::Dice::Pair;

// The order matters: the first id is the host and the second the guest, and GameMatch tells the
// user's side by comparing the user's id with these halves.
const std::string MATCH_ID = std::string(MatchTestScene::HOST_ID) + "_" + MatchTestScene::GUEST_ID;

// A record that reads without error, built anew on each call so a test can spoil its own copy. The
// time has 13 digits and needs more than 32 bits. Nested lists of key and value pairs become JSON
// objects.
nlohmann::json GoodRecord()
{
    return {
        { "roll", { { "1", 5 }, { "2", 3 }, { "t", "h" }, { "ts", 1700000000123 } } },
        { "dice", { { MatchTestScene::HOST_ID, "d-04" }, { MatchTestScene::GUEST_ID, "d-07" } } },
        { "stat", { { "b", 500 }, { "w", "" } } },
    };
}

// Copies the rerolls without using them up, so NextReroll still starts at the first. A missing
// list and an empty one both come back empty; tests that care about the difference ask has_value.
std::vector<Pair> Rerolls(const GameMatch& match)
{
    std::vector<Pair> pairs;
    if (match.dice.rerolls) {
        pairs.assign(match.dice.rerolls->begin(), match.dice.rerolls->end());
    }
    return pairs;
}

// Turns JSON records into GameMatch objects through Read, with the scene supplying the current
// user. A test sets the user id and the hooks first and then reads, because sides and skins are
// settled during construction. Bot matches skip Read and use the other constructor.
class GameMatchTest : public ::testing::Test {
protected:
    // The id is a separate argument so that a bad id can be paired with a good record.
    GameMatch Read(const nlohmann::json& record, const std::string& id = MATCH_ID)
    {
        return GameMatch(id, Snapshot(id, record));
    }

    MatchTestScene scene;
};

// A human record read on each side's device: which colour (the host plays
// white), who the opponent is, and which skins each side shows.
TEST_F(GameMatchTest, HumanRecordOfEachColour)
{
    struct Row {
        const char* viewer;
        bool isHost;
        const char* opponent;
        const char* opponentDice;
    };
    for (const Row& row : { Row{ MatchTestScene::HOST_ID, true, MatchTestScene::GUEST_ID, "d-07" },
             Row{ MatchTestScene::GUEST_ID, false, MatchTestScene::HOST_ID, "d-04" } }) {
        SCOPED_TRACE(row.viewer);
        // The same record is read from both devices, so what changes between rows comes from this
        // id alone.
        scene.userId = row.viewer;
        // Set before Read, which takes the user's skin while constructing the match.
        GameMatchHooks::defaultDice = [] { return std::string("d-09"); };
        const GameMatch match = Read(GoodRecord());
        EXPECT_EQ(match.matchId, MATCH_ID);
        EXPECT_EQ(
            match.peers, (std::vector<std::string>{ MatchTestScene::HOST_ID, MatchTestScene::GUEST_ID }));
        EXPECT_EQ(match.isHost, row.isHost);
        EXPECT_EQ(match.GetOpponentId(), row.opponent);
        EXPECT_FALSE(match.isBot);
        EXPECT_EQ(match.dice.numbers, (Pair{ 5, 3 }));
        EXPECT_EQ(match.dice.turn, "h");
        EXPECT_TRUE(match.dice.isHostTurn());
        EXPECT_EQ(match.rollTimestamp, 1700000000123);
        EXPECT_FALSE(match.dice.rerolls.has_value());
        // The user's own skin comes from the local hook, not from the record: the host sees d-09
        // although the record lists d-04 for that id. The opponent's skin does come from the
        // record.
        EXPECT_EQ(match.userDice, "d-09");
        EXPECT_EQ(match.opponentDice, row.opponentDice);
        // The rolls of a human match come from the record, so there is no generator.
        EXPECT_FALSE(match.diceGenerator);
    }
}

TEST_F(GameMatchTest, TiedOpeningsReplayInKeyOrderAndSkipWhatIsNoDie)
{
    auto record = GoodRecord();
    // Inserted out of order; the database hands them back by key.
    record["roll"]["rr"] = { { "r03", 6 }, { "r01", 4 }, { "r02", "2" }, { "r04", 7 }, { "r05", 1.0 } };
    GameMatch match = Read(record);
    // Each reroll is one number, because a tie shows the same die twice: 4 becomes 4-4. The text
    // "2" and the real 1.0 are accepted, while 7 is on no die and is dropped without failing the
    // record.
    EXPECT_EQ(Rerolls(match), (std::vector<Pair>{ { 4, 4 }, { 2, 2 }, { 6, 6 }, { 1, 1 } }));
    EXPECT_EQ(match.dice.NextReroll(), (Pair{ 4, 4 }));
    EXPECT_EQ(match.dice.NextReroll(), (Pair{ 2, 2 }));
    EXPECT_EQ(match.dice.NextReroll(), (Pair{ 6, 6 }));
    EXPECT_EQ(match.dice.NextReroll(), (Pair{ 1, 1 }));
    // Each call moves one pair on, and past the last there is no value. The opening roll in
    // numbers stays as it was.
    EXPECT_FALSE(match.dice.NextReroll().has_value());
    EXPECT_EQ(match.dice.numbers, (Pair{ 5, 3 }));

    record["roll"]["rr"] = { { "a", 9 } };
    // A list with no usable die is present but empty, which differs from a record that has no list
    // at all.
    EXPECT_TRUE(Read(record).dice.rerolls.has_value());
    EXPECT_TRUE(Rerolls(Read(record)).empty());
}

TEST_F(GameMatchTest, NumbersStoredAsRealsOrTextsReadAlike)
{
    auto record = GoodRecord();
    // Replaces the whole roll: one die as text, one as a real, and the time as text, which must
    // keep all 13 digits.
    record["roll"] = { { "1", "6" }, { "2", 2.0 }, { "t", "g" }, { "ts", "1700000000999" } };
    const GameMatch match = Read(record);
    EXPECT_EQ(match.dice.numbers, (Pair{ 6, 2 }));
    EXPECT_FALSE(match.dice.isHostTurn());
    EXPECT_EQ(match.rollTimestamp, 1700000000999);
}

// Every record that cannot be played fails the construction at once, with its reason.
TEST_F(GameMatchTest, UnplayableRecordsFailWithTheirReason)
{
    struct Row {
        const char* name;
        std::string id;
        nlohmann::json record;
        const char* reason;
    };
    // Returns a good record with one roll field removed, so each such row fails for that field
    // alone.
    const auto without = [](const char* key) {
        auto record = GoodRecord();
        record["roll"].erase(key);
        return record;
    };
    auto noRoll = GoodRecord();
    noRoll.erase("roll");
    auto noOpponentDice = GoodRecord();
    noOpponentDice["dice"].erase(MatchTestScene::GUEST_ID);
    auto badDie = GoodRecord();
    badDie["roll"]["1"] = 7;
    auto badSide = GoodRecord();
    badSide["roll"]["t"] = "x";
    auto textDie = GoodRecord();
    textDie["roll"]["2"] = "three";
    auto rollNotAMap = GoodRecord();
    rollNotAMap["roll"] = "5-3";

    // The reason is matched as a part of the message. A missing field and one out of range share a
    // wording: both the absent first die and a 7 give "unreadable 1". The last three rows carry a
    // good record, so what fails there is the id: no separator, path characters, or nothing after
    // the separator.
    const std::vector<Row> rows = {
        { "no roll", MATCH_ID, noRoll, "no roll" },
        { "no first die", MATCH_ID, without("1"), "roll: unreadable 1" },
        { "no second die", MATCH_ID, without("2"), "roll: unreadable 2" },
        { "no time", MATCH_ID, without("ts"), "roll: unreadable ts" },
        { "no side", MATCH_ID, without("t"), "roll: unreadable t" },
        { "die off the die", MATCH_ID, badDie, "roll: unreadable 1" },
        { "side of nobody", MATCH_ID, badSide, "roll: unreadable t" },
        { "die as a word", MATCH_ID, textDie, "roll: unreadable 2" },
        { "roll not a map", MATCH_ID, rollNotAMap, "roll: not a map" },
        { "no opponent dice", MATCH_ID, noOpponentDice, "dice entry" },
        { "no record", MATCH_ID, nullptr, "no record" },
        { "one id", "HostUser1", GoodRecord(), "two user ids" },
        { "path in an id", "HostUser1_../x", GoodRecord(), "two user ids" },
        { "empty guest", "HostUser1_", GoodRecord(), "two user ids" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        try {
            Read(row.record, row.id);
            // Marks the row as failed but lets the remaining rows run.
            ADD_FAILURE() << "read without an error";
        } catch (const DatabaseEntities::RecordFormatError& error) {
            // Caught by the base type and then narrowed, which shows that a handler for the
            // general record error also gets this one. An exception of another type would escape
            // and fail the test.
            const auto* refused = dynamic_cast<const MatchRecordError*>(&error);
            // ASSERT leaves the test on null, so the pointer is not used below.
            ASSERT_NE(refused, nullptr);
            EXPECT_EQ(refused->MatchId(), row.id);
            EXPECT_NE(std::string(error.what()).find(row.reason), std::string::npos) << error.what();
        }
    }
}

TEST_F(GameMatchTest, TheReasonIsLogged)
{
    auto record = GoodRecord();
    record["roll"].erase("ts");
    // The capture must be in place before the read, since the lines are written while the
    // constructor fails.
    engine::LogCapture log;
    Logger::LOG_ENABLED = true;
    // EXPECT_THROW swallows the exception, so the next line still runs and switches logging off.
    EXPECT_THROW(Read(record), MatchRecordError);
    Logger::LOG_ENABLED = false;
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error,
        "GM: MatchRecordError: match record HostUser1_GuestUser2: roll: unreadable ts"));
    // One failure leaves two lines: the field reader names the missing field, and the match names
    // the record it belongs to.
    EXPECT_TRUE(log.Contains("DE: roll.ts: missing"));
}

TEST_F(GameMatchTest, AnUnknownKeyIsNoFault)
{
    auto record = GoodRecord();
    record["roll"]["extra"] = "x";
    record["other"] = 3;
    EXPECT_NO_THROW(Read(record));
    // The settlement is match-making's and the winner's; an unreadable one does not stop the match.
    record["stat"] = { { "w", "h" } };
    // This settlement has a winner field but no "b", so it cannot be read. The match is still
    // built, and MatchRecord reports the settlement as absent rather than throwing.
    EXPECT_NO_THROW(Read(record));
    EXPECT_FALSE(MatchRecord(Snapshot(MATCH_ID, record)).stat.has_value());
}

TEST_F(GameMatchTest, PeerIdsAreConfinedBeforeUse)
{
    auto record = GoodRecord();
    record["dice"][MatchTestScene::GUEST_ID] = "../../etc/passwd";
    // An unusable skin id falls back to the default, whereas a missing dice entry refuses the
    // record.
    EXPECT_EQ(Read(record).opponentDice, PeerIds::DEFAULT_DICE);

    GameMatch match = Read(GoodRecord());
    auto opponent = std::make_shared<DatabaseEntities::Profile>();
    opponent->AvatarId = "avatar_03/../../secret";
    // Two characters, as a country code should have, so a check of length alone would let it
    // through.
    opponent->CountryCode = "..";
    opponent->CoinBalance = 1200;
    match.SetOpponentProfile(opponent);
    // The fields are cleaned one by one: the avatar becomes empty and the country falls back to
    // "us", while the coins pass unchanged.
    EXPECT_EQ(match.profile->AvatarId, "");
    EXPECT_EQ(match.profile->CountryCode, "us");
    EXPECT_EQ(match.profile->CoinBalance, 1200);

    // The same profile object, now with good values, is set again and replaces the earlier result.
    // The country keeps its capitals.
    opponent->AvatarId = "07";
    opponent->CountryCode = "TR";
    match.SetOpponentProfile(opponent);
    EXPECT_EQ(match.profile->AvatarId, "07");
    EXPECT_EQ(match.profile->CountryCode, "TR");

    EXPECT_TRUE(PeerIds::IsSafeId("d-12"));
    EXPECT_FALSE(PeerIds::IsSafeId(""));
    EXPECT_FALSE(PeerIds::IsSafeId("d 12"));
    // One character over the limit, though each character is allowed.
    EXPECT_FALSE(PeerIds::IsSafeId(std::string(PeerIds::MAX_ID_LENGTH + 1, 'a')));
    // An emoji id has no fallback: a bad one becomes empty rather than being cut down to "smile".
    EXPECT_EQ(PeerIds::EmojiId("smile/../../x"), "");
    EXPECT_EQ(PeerIds::EmojiId("smile_2"), "smile_2");
}

TEST_F(GameMatchTest, OpponentIdWhenTheUserIsOnBothSidesOrNeither)
{
    scene.userId = "Same1";
    auto record = GoodRecord();
    // The opponent is also Same1 here, so the record needs a dice entry under that id or the read
    // would fail.
    record["dice"]["Same1"] = "d-02";
    const GameMatch same = Read(record, "Same1_Same1");
    // The first half is compared first, so a user on both sides counts as the host.
    EXPECT_TRUE(same.isHost);
    EXPECT_EQ(same.GetOpponentId(), "Same1");

    scene.userId = "Stranger3";
    const GameMatch neither = Read(GoodRecord());
    EXPECT_FALSE(neither.isHost);
    // A user who is in neither half is not the host, and the opponent is then the first id.
    EXPECT_EQ(neither.GetOpponentId(), MatchTestScene::HOST_ID);
}

TEST_F(GameMatchTest, RollOnAHumanMatchChangesNothing)
{
    GameMatch match = Read(GoodRecord());
    // Without a generator, Roll has nothing to draw from and must leave the recorded dice and time
    // alone.
    match.Roll();
    EXPECT_EQ(match.dice.numbers, (Pair{ 5, 3 }));
    EXPECT_EQ(match.rollTimestamp, 1700000000123);
}

// A fake generator that counts its draws and writes a fixed roll.
class CountingDice : public GameMatch::DiceSource {
public:
    // Keeps references to the match and the counter, so both must outlive the generator.
    explicit CountingDice(GameMatch& match, int& draws)
        : match(match)
        , draws(draws)
    {
    }
    void GenerateDiceNumbers() override
    {
        // Counted before writing, so the first die tells which draw made the roll: the first gives
        // 1-6, the second 2-6.
        ++draws;
        match.dice.numbers = { draws, 6 };
    }

private:
    GameMatch& match;
    int& draws;
};

// A bot record: no id, a side drawn with even odds, the default skins, and the
// generator drawing the opening at once and each roll after it.
TEST_F(GameMatchTest, BotRecord)
{
    int draws = 0;
    // Installed before a bot match is built, because the constructor draws the opening roll
    // through it. The counter is shared by reference, so draws add up across matches.
    GameMatch::makeDiceGenerator
        = [&draws](GameMatch& match) { return std::make_unique<CountingDice>(match, draws); };
    std::vector<std::string> pictures;
    GameMatchHooks::loadOpponentPicture
        = [&pictures](const DatabaseEntities::Profile& profile) { pictures.push_back(profile.Name); };
    GameMatchHooks::defaultDice = [] { return std::string("d-05"); };
    auto bot = std::make_shared<DatabaseEntities::Profile>();
    bot->Name = "Deniz";
    int hosts = 0;
    // The side is random, so 40 matches are built to see both outcomes.
    for (int i = 0; i < 40; ++i) {
        const GameMatch match(GameMatch::OpponentKind::Bot, bot);
        hosts += match.isHost ? 1 : 0;
        EXPECT_TRUE(match.isBot);
        EXPECT_TRUE(match.matchId.empty());
        EXPECT_TRUE(match.peers.empty());
        EXPECT_EQ(match.userDice, "d-05");
        EXPECT_EQ(match.opponentDice, "d-01");
        EXPECT_EQ(match.profile->Name, "Deniz");
    }
    // With even odds, 40 matches fall outside 6 to 34 hosts less than once in half a million runs,
    // so a failure points to the draw and not to chance.
    EXPECT_GT(hosts, 5);
    EXPECT_LT(hosts, 35);
    // One draw per match, made by the constructor, as Roll has not been called yet.
    EXPECT_EQ(draws, 40);
    EXPECT_EQ(pictures.size(), 40U);

    // Back to 0, so the next match opens with 1-6 instead of 41-6.
    draws = 0;
    GameMatch match(GameMatch::OpponentKind::Bot, bot);
    EXPECT_EQ(match.dice.numbers, (Pair{ 1, 6 }));
    // An explicit Roll asks the same generator again, which turns 1-6 into 2-6.
    match.Roll();
    EXPECT_EQ(match.dice.numbers, (Pair{ 2, 6 }));
}

TEST_F(GameMatchTest, RecordPaths)
{
    // The paths are built from the ids alone. Reader and writer must agree on them, so a change
    // here moves where match data is stored.
    EXPECT_EQ(MatchRecord::Path("A_B"), "matches/A_B");
    EXPECT_EQ(MatchRecord::ConfirmationPath("A_B"), "matches/A_B/roll/c");
    EXPECT_EQ(MatchRecord::DicePath("A_B", "A"), "matches/A_B/dice/A");
    EXPECT_EQ(MatchRecord::ChatPath("A_B", "B"), "matches/A_B/chat/B");
    EXPECT_EQ(MatchRecord::EventsPath("A_B"), "matches/A_B/events");
    EXPECT_EQ(MatchRecord::StatPath("A_B"), "matches/A_B/stat");

    auto record = GoodRecord();
    // The two flags differ so that swapped users would be noticed.
    record["chat"] = { { MatchTestScene::HOST_ID, false }, { MatchTestScene::GUEST_ID, true } };
    const MatchRecord node(Snapshot(MATCH_ID, record));
    EXPECT_FALSE(node.chat.at(MatchTestScene::HOST_ID));
    EXPECT_TRUE(node.chat.at(MatchTestScene::GUEST_ID));
    // ASSERT stops the test when the settlement is absent, before the optional is dereferenced.
    ASSERT_TRUE(node.stat.has_value());
    EXPECT_EQ(node.stat->b, 500);
    EXPECT_EQ(node.stat->w, "");
}

} // namespace
} // namespace match::test
