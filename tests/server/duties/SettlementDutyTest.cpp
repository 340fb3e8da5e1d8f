// Crediting the winner of a human match: once, only for a completion its
// winner wrote on the board the server paired, capped and clamped; and coins
// are neither made nor lost however searches, cancellations and settlements
// interleave.
#include "server/duties/SettlementDuty.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>

#include "DutiesFixture.h"
#include "server/duties/MatchCleanup.h"

namespace server::testing {
namespace {

using nlohmann::json;

constexpr std::int64_t PRICE = 50; // b-01
// Equal to the balance a new user gets, so tests can state expected coins as START plus a credit.
constexpr std::int64_t START = 2000;

class SettlementDutyTest : public DutiesFixture {
protected:
    // Each test begins with alice as host, side "h", and bob as guest, side "g", in the match
    // alice_bob.
    void SetUp() override
    {
        DutiesFixture::SetUp();
        Pair("alice", "bob");
    }

    // The host's request is written and flushed first, which makes the first name the host.
    // Pairing takes no coins: the stake is paid by the device, so both balances are still START
    // afterwards.
    void Pair(const std::string& host, const std::string& guest)
    {
        for (const auto& user : { host, guest }) {
            duties->OnUserCreated(user);
            ASSERT_EQ(Connect(user).Set("requests/b-01/" + user, true), 0);
            service->Flush();
        }
    }

    // Writes the whole settlement of alice_bob as the given user and returns the code of that
    // write. The flush lets the credit arrive before balances are read.
    int Complete(const std::string& user, const json& settlement)
    {
        const int code = Connect(user, "random-matches").Set("matches/alice_bob/stat", settlement);
        service->Flush();
        return code;
    }
    std::int64_t Coins(const std::string& user) { return Stored("users/" + user + "/profile/bC"); }
};

TEST_F(SettlementDutyTest, TheWinnersCompletionIsCreditedOnce)
{
    // An empty winner only opens the settlement, so it credits nobody and leaves room for the
    // completion that follows.
    EXPECT_EQ(Complete("bob", { { "b", PRICE }, { "w", "" } }), 0) << "the opening";
    // The amount under the winner's side is credited as it stands: alice gets 135, with no stake
    // subtracted.
    const json won{ { "b", PRICE }, { "w", "h" }, { "h", 135 }, { "g", PRICE } };
    EXPECT_EQ(Complete("alice", won), 0);
    // The identical write is accepted, so the single credit is the duty's doing and not that of a
    // refusal.
    EXPECT_EQ(Complete("alice", won), 0) << "the same completion again";
    EXPECT_EQ(Coins("alice"), START + 135);
    EXPECT_EQ(Coins("bob"), START) << "the loser paid on its device";
    // A start looks for completions still to be credited, and this one must be recognised as
    // settled.
    Restart();
    EXPECT_EQ(Coins("alice"), START + 135) << "not again after a restart";
}

// The code tells the two lines of defence apart: -3 is a write the rules refused, 0 one that was
// stored and left to the duty. The gains are relative to START.
struct SettlementCase {
    const char* what;
    const char* writer;
    json completion;
    int code; // of the write
    std::int64_t aliceGets;
    std::int64_t bobGets;
};

TEST_F(SettlementDutyTest, HostileAndMalformedCompletionsCreditNothingOrTheCap)
{
    // The most the duty credits at this price, used below for a claim of 1000000. That claim is
    // cut down to the cap, while completions that contradict the match are not paid at all: a
    // price of 100 on a board of 50, or a loss of 150 where two stakes make 100.
    const std::int64_t cap = SettlementDuty::MaxWin(PRICE, 6);
    const SettlementCase cases[] = {
        { "a loser naming the other winner", "bob",
            { { "b", PRICE }, { "w", "h" }, { "h", 0 }, { "g", 900 } }, -3, 0, 0 },
        { "a doubled price", "alice", { { "b", 2 * PRICE }, { "w", "h" }, { "h", 270 }, { "g", 2 * PRICE } },
            0, 0, 0 },
        { "more than the board can pay", "alice",
            { { "b", PRICE }, { "w", "h" }, { "h", 1000000 }, { "g", PRICE } }, 0, cap, 0 },
        { "a loss above two stakes", "alice",
            { { "b", PRICE }, { "w", "h" }, { "h", 135 }, { "g", 3 * PRICE } }, 0, 0, 0 },
        { "no amounts", "alice", { { "b", PRICE }, { "w", "h" } }, 0, 0, 0 },
        { "a stranger", "carol", { { "b", PRICE }, { "w", "h" }, { "h", 135 }, { "g", PRICE } }, -3, 0, 0 },
    };
    for (const auto& c : cases) {
        // A completion that was stored blocks a different one for the same match, so each case
        // needs a new pair.
        Wipe();
        Pair("alice", "bob");
        EXPECT_EQ(Complete(c.writer, c.completion), c.code) << c.what;
        EXPECT_EQ(Coins("alice"), START + c.aliceGets) << c.what;
        EXPECT_EQ(Coins("bob"), START + c.bobGets) << c.what;
    }
}

TEST_F(SettlementDutyTest, APlayerWhoResignedIsNotPaid)
{
    auto& bob = Connect("bob", "random-matches");
    // Bob's event has to be in the match before his completion, because the duty judges the
    // completion by the events it finds.
    ASSERT_EQ(bob.Set("matches/alice_bob/events/g1", { { "ac", 1 } }), 0);
    // The rules accept this write, since bob names himself; it is the duty that withholds the 135.
    EXPECT_EQ(Complete("bob", { { "b", PRICE }, { "w", "g" }, { "h", PRICE }, { "g", 135 } }), 0);
    EXPECT_EQ(Coins("bob"), START);
    EXPECT_EQ(Complete("alice", { { "b", PRICE }, { "w", "h" }, { "h", 135 }, { "g", PRICE } }), -3)
        << "the first completion stands";
}

TEST_F(SettlementDutyTest, TheBalanceStaysWithin32Bits)
{
    // Leaves room for 647 more coins. The completion claims 5000, which would give 2147488000, so
    // the balance stops at 2147483647, the largest signed 32-bit value, instead of wrapping to a
    // negative one.
    service->Set("default", "users/alice/profile/bC", realtime::Node::Integer(2147483000)).get();
    EXPECT_EQ(Complete("alice", { { "b", PRICE }, { "w", "h" }, { "h", 5000 }, { "g", PRICE } }), 0);
    EXPECT_EQ(Coins("alice"), 2147483647);
}

TEST_F(SettlementDutyTest, ACompletionLeftWaitingByARestartIsCreditedOnceAfterIt)
{
    dutiesState = DutiesState::Off;
    Restart();
    // The write is stored but nothing credits it while the duties are off, so the next start has
    // to find it.
    EXPECT_EQ(Complete("alice", { { "b", PRICE }, { "w", "h" }, { "h", 135 }, { "g", PRICE } }), 0);
    dutiesState = DutiesState::On;
    Restart();
    EXPECT_EQ(Coins("alice"), START + 135);
    // The credit from the start before must have been noted in the store, or this one would pay
    // another 135.
    Restart();
    EXPECT_EQ(Coins("alice"), START + 135);
}

TEST_F(SettlementDutyTest, AMatchGoesADayAfterItWasMade)
{
    EXPECT_EQ(Complete("alice", { { "b", PRICE }, { "w", "h" }, { "h", 135 }, { "g", PRICE } }), 0);
    // At exactly the keeping time the match is still there; it is gone after one more cleanup
    // period.
    Advance(MatchCleanup::KEEP_MS);
    EXPECT_TRUE(Stored("matches/alice_bob", "random-matches").is_object());
    Advance(MatchCleanup::PERIOD_MS);
    EXPECT_TRUE(Stored("matches", "random-matches").is_null());
    // The server's own notes on the match go with the record, so they do not pile up either.
    EXPECT_TRUE(Stored("server/matches").is_null());
    EXPECT_EQ(Coins("alice"), START + 135) << "the credit stays";
}

// Repeats the setup without access rules, so that the duty alone stands between a false completion
// and the balance.
class OpenSettlementDutyTest : public SettlementDutyTest {
protected:
    DatabaseServiceOptions ServiceOptions() override { return {}; }
};

TEST_F(OpenSettlementDutyTest, ACompletionNamingAnotherWinnerThanItsWriterIsNotCredited)
{
    // The base fixture's rules answer this kind of write with -3. Here it is stored, and alice
    // still gets nothing because bob wrote it.
    EXPECT_EQ(Complete("bob", { { "b", PRICE }, { "w", "h" }, { "h", 135 }, { "g", PRICE } }), 0);
    EXPECT_EQ(Coins("alice"), START);
}

TEST_F(SettlementDutyTest, CoinsAreNeitherMadeNorLostAcrossSearchesCancellationsAndSettlements)
{
    // Players search, give up (refund) or play; the host of each match wins and
    // completes it, sometimes twice. Stake and refund are transactions, as on the devices.
    constexpr int PLAYERS = 12;
    constexpr int ROUNDS = 6;
    std::vector<std::string> names;
    for (int i = 0; i < PLAYERS; ++i) {
        names.push_back("p" + std::to_string(i));
        duties->OnUserCreated(names.back());
    }
    // The player threads update these totals at the same time, so they are atomic.
    std::atomic<std::int64_t> taken{ 0 };
    std::atomic<std::int64_t> refunded{ 0 };
    // Every credit the server makes, also of a pair that meets again and gets a new note.
    std::atomic<std::int64_t> credits{ 0 };
    service->AddWriteTrigger("default", "server/matches/*/*/settled", [&](const WriteEvent& event) {
        // Removing a note also fires the trigger, with no after value, and must not be counted.
        // Reading the credit from the note counts what the server really paid, whatever the
        // players claimed.
        if (event.after) {
            credits += event.after->Child("credit")->AsInteger();
        }
    });
    std::vector<std::thread> threads;
    for (int i = 0; i < PLAYERS; ++i) {
        // The loop variable is captured by value because it changes while the thread runs. The
        // rest is captured by reference and lives until the joins below.
        threads.emplace_back([&, i] {
            RawClient me(*service, "default", names[i]);
            RawClient matches(*service, "random-matches", names[i]);
            const std::string profile = "users/" + names[i] + "/profile";
            // Seeding with the player's number repeats the same choices on each run; how the
            // threads interleave still varies.
            std::mt19937 random(static_cast<unsigned>(i));
            for (int round = 0; round < ROUNDS; ++round) {
                // Clears the match id of the last round. Otherwise the wait below would take it
                // for a new match at once.
                me.Update(profile, { { "cm", nullptr } });
                // An atomic addition, because the server may credit the same balance at this
                // moment; reading and writing back could lose that credit.
                me.AddTo(profile + "/bC", -PRICE);
                taken += PRICE;
                me.Set("requests/b-01/" + names[i], true);
                std::string matchId;
                // Looks up to 20 times with pauses of 0 to 2 ms and then gives up, so both
                // outcomes can occur.
                for (int wait = 0; wait < 20 && matchId.empty(); ++wait) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(random() % 3));
                    const auto cm = me.Get(profile + "/cm")["value"];
                    matchId = cm.is_string() ? cm.get<std::string>() : "";
                }
                me.Remove("requests/b-01/" + names[i]);
                // A pairing can still land between the last look and the removal of the request.
                // The refund is added to the balance and to the total alike, so the sum at the end
                // holds in that case too.
                if (matchId.empty()) {
                    me.AddTo(profile + "/bC", PRICE);
                    refunded += PRICE;
                    continue;
                }
                // The host's name comes first in the id. The underscore keeps p1 from taking
                // p10_p3 for its own match.
                if (matchId.rfind(names[i] + "_", 0) == 0) {
                    const json won{ { "b", PRICE }, { "w", "h" }, { "h", 2 * PRICE }, { "g", PRICE } };
                    for (unsigned times = 1 + random() % 2; times > 0; --times) {
                        matches.Set("matches/" + matchId + "/stat", won);
                    }
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // Credits for the last completions may still be on their way when the threads end.
    service->Flush();
    std::int64_t balances = 0;
    for (const auto& name : names) {
        balances += Coins(name);
    }
    // With no match settled the equation below would hold without testing a single credit.
    EXPECT_GT(credits.load(), 0);
    // Stakes lower the sum of balances, refunds and credits raise it. A pair that plays once pays
    // two stakes of 50 and its host is credited 100, which leaves the sum at 24000; a double or
    // lost credit would break the balance.
    EXPECT_EQ(balances, PLAYERS * START - taken + refunded + credits);
}

} // namespace
} // namespace server::testing
