// Linking the anonymous account to an identity of the provider, and switching
// to the account that already holds it, against a real server.
#include <gtest/gtest.h>

#include "AccountFixture.h"
#include "account/AndroidLoginHelper.h"
#include "core/AppPreferences.h"
#include "core/DatabaseEntities/Profile.h"
#include "platform/engine/CrashReporter.h"
#include "server/auth/IdentityService.h"

namespace account::testing {
namespace {

using Kestrune::AndroidLoginHelper;

// Each test starts with an initialised anonymous account, and the server already knows the
// identity alice. An attempt to link can end in three ways, recorded apart: linked, failed, or a
// raised switchAsked when the identity belongs to another player.
class AccountLinkingTest : public AccountFixture {
protected:
    AccountLinkingTest()
    {
        server->Identity().CreateAccount("alice", "alice-password");
        Choose("alice", "alice-password");
        RunInitialize();
        Settle();
    }
    // The prompt is static and outlives the test, so a choice left in it would answer for the next
    // one.
    ~AccountLinkingTest() override { AndroidLoginHelper::accountPrompt = nullptr; }

    static void Choose(std::string name, std::string password)
    {
        // Captured by value because the prompt is called after this function has returned. It
        // answers within the call, so no dialog or user is needed.
        AndroidLoginHelper::accountPrompt = [name, password](const AndroidLoginHelper::ChoiceDone& done) {
            done(AndroidLoginHelper::AccountChoice{ name, password });
        };
    }

    // Links and waits for either answer; true on success.
    bool Link()
    {
        linked = false;
        failed.reset();
        account->LinkWithGoogle(
            [this] { linked = true; }, [this](const backend::HostedServiceError& error) { failed = error; });
        // An offered switch calls neither callback, so the wait has to watch switchAsked too. In
        // that case the result is false while failed stays empty.
        EXPECT_TRUE(Pump([&] { return linked || failed || switchAsked > 0; }));
        return linked;
    }

    // A second device: a fresh data folder, a new anonymous player.
    void StartOnAnotherDevice()
    {
        // The client stops before its folder goes, so nothing running still uses the files. The
        // server keeps its data, which is how alice stays linked to the first player.
        StopClient();
        std::filesystem::remove_all(clientFolder);
        StartClient();
        RunInitialize();
        Settle();
    }

    bool linked = false;
    std::optional<backend::HostedServiceError> failed;
    int switchAsked = 0;
};

TEST_F(AccountLinkingTest, AnAnonymousAccountLinksToTheChosenIdentity)
{
    const std::string userId = account->UserId();
    EventLog events;
    ASSERT_TRUE(Link()) << (failed ? failed->ToString() : "");
    EXPECT_EQ(events.Count(Events::ACCOUNT_LINKED), 1);
    EXPECT_TRUE(UltimateAccountManager::IsAccountPermanent());
    EXPECT_EQ(account->UserId(), userId);
    EXPECT_FALSE(account->Backend().Auth().CurrentUser()->anonymous);

    // Permanent now: a second attempt does nothing at all.
    bool called = false;
    account->LinkWithGoogle([&] { called = true; }, [&](const auto&) { called = true; });
    PumpFor(0.5);
    EXPECT_FALSE(called);
}

TEST_F(AccountLinkingTest, AnIdentityOfAnotherPlayerOffersTheSwitchAndTheSwitchLoadsThatPlayer)
{
    ASSERT_TRUE(Link());
    const std::string first = account->UserId();
    // Written while the first player is signed in; the name later proves whose record was loaded.
    ServerSet(UserPath("profile/n"), "Alice");
    PumpFor(0.3);

    StartOnAnotherDevice();
    const std::string second = account->UserId();
    ASSERT_NE(first, second);
    EventSubscription asked(
        Events::localEventHandlers, EventHandler(this, this, [this](EventSender, int id, const std::any&) {
            switchAsked += id == Events::SHOULD_CONFIRM_ACCOUNT_SWITCH ? 1 : 0;
        }));
    EXPECT_FALSE(Link());
    ASSERT_EQ(switchAsked, 1);
    EXPECT_FALSE(failed);

    account->ConfirmAccountSwitch(true);
    // The switch finishes later, and the stored flag marks that moment. No time may pass before
    // the checks below: more pumping could load the record and end the state they look at.
    ASSERT_TRUE(
        Pump([&] { return AppPreferences::GetInt(UltimateAccountManager::ACCOUNT_SWITCHED_KEY) == 1; }));
    EXPECT_EQ(account->UserId(), first);
    EXPECT_EQ(AppPreferences::GetInt(UltimateAccountManager::ACCOUNT_LINKED_KEY), 1);
    // Until the other player's record is read the cache holds no player at all.
    EXPECT_EQ(account->Profile(), nullptr);
    EXPECT_EQ(account->OwnedDices()->size(), 0U);
    // The boards belong to the game rather than to a player, so they survive the switch that
    // empties the dice.
    EXPECT_EQ(account->Boards()->size(), 3U);
    ASSERT_TRUE(Pump([&] { return account->Profile() != nullptr; }));
    EXPECT_EQ(account->Profile()->Name, "Alice");
    EXPECT_EQ(account->OwnedDices()->size(), 1U);

    // The watchers follow the player switched to, not the one left behind.
    PumpFor(1.0);
    // The player left behind gets 11 first. A watcher still on that record would bring 11 into the
    // cache, and the second look after 0.3 seconds catches one that arrives late.
    server->Database()->Set("default", "users/" + second + "/profile/bC", realtime::Node::Integer(11)).get();
    ServerSet(UserPath("profile/bC"), 4321);
    ASSERT_TRUE(Pump([&] { return account->Profile()->CoinBalance == 4321; }));
    PumpFor(0.3);
    EXPECT_EQ(account->Profile()->CoinBalance, 4321);
}

TEST_F(AccountLinkingTest, ASwitchDeclinedThenAcceptedHasNoCredentialLeft)
{
    ASSERT_TRUE(Link());
    StartOnAnotherDevice();
    const std::string second = account->UserId();
    EventSubscription asked(
        Events::localEventHandlers, EventHandler(this, this, [this](EventSender, int id, const std::any&) {
            switchAsked += id == Events::SHOULD_CONFIRM_ACCOUNT_SWITCH ? 1 : 0;
        }));
    Link();
    ASSERT_EQ(switchAsked, 1);
    // Declining drops the credential kept from the link attempt. The acceptance that follows has
    // nothing to sign in with, so it reports a failure and the second player stays.
    account->ConfirmAccountSwitch(false);
    account->ConfirmAccountSwitch(true);
    ASSERT_TRUE(Pump([&] { return failed.has_value(); }));
    EXPECT_EQ(account->UserId(), second);
    EXPECT_TRUE(account->IsValidProfile()) << "the anonymous player keeps its cache";
    EXPECT_FALSE(UltimateAccountManager::IsAccountPermanent());
}

TEST_F(AccountLinkingTest, TheServerRefusesIdentityTokensItDidNotIssueForTheGame)
{
    // A wrong password gets no token at all.
    Choose("alice", "wrong");
    EXPECT_FALSE(Link());
    ASSERT_TRUE(failed);

    // A token made up on the device, and one issued for another client, are refused by the server.
    for (const std::string& token : { std::string("forged.token.value"), std::string() }) {
        bool done = false;
        std::optional<backend::HostedServiceError> refused;
        std::string idToken = token;
        if (idToken.empty()) {
            // This round signs alice in through a client configured under another name: the token
            // is genuine, but issued for the wrong client.
            backend::IdentityClient other(BaseUrl(), account->Backend().Http());
            other.Configure("some-other-client");
            bool issued = false;
            other.SignIn("alice", "alice-password", [&](const auto& result) {
                idToken = result.Ok() ? *result.value : "";
                issued = true;
            });
            ASSERT_TRUE(Pump([&] { return issued; }));
            ASSERT_FALSE(idToken.empty());
        }
        // Handed straight to the auth service, past the prompt and the login helper, so the
        // refusal is the server's own.
        account->Backend().Auth().LinkWithIdentity(idToken, [&](const auto& result) {
            refused = result.error;
            done = true;
        });
        ASSERT_TRUE(Pump([&] { return done; }));
        EXPECT_TRUE(refused) << "a token the server did not issue for this client links nothing";
    }
    EXPECT_TRUE(account->Backend().Auth().CurrentUser()->anonymous);
}

TEST_F(AccountLinkingTest, ACancelledChoiceFailsAndAppleSignInDoesNothing)
{
    AndroidLoginHelper::accountPrompt
        = [](const AndroidLoginHelper::ChoiceDone& done) { done(std::nullopt); };
    engine::LogCapture log;
    EXPECT_FALSE(Link());
    ASSERT_TRUE(failed);
    EXPECT_TRUE(log.Contains("ANLH: GoogleLoginError: "));
    EXPECT_TRUE(log.Contains("UAM: LoginFailed: "));

    bool called = false;
    account->LinkWithApple([&] { called = true; }, [&](const auto&) { called = true; });
    PumpFor(0.2);
    EXPECT_FALSE(called);
}

TEST(AndroidLoginHelperTest, OnlyAConflictOrTheInUseCodeOffersASwitch)
{
    using Kind = backend::HostedServiceErrorKind;
    struct Case {
        Kind kind;
        int code;
        bool conflict;
    };
    // CredentialInUse is a conflict with code 10 and 1 alike. Failed counts with 10 but not with
    // 11, and 10 means nothing for UserInvalid or Network.
    for (const auto& [kind, code, conflict] : std::vector<Case>{ { Kind::CredentialInUse, 10, true },
             { Kind::CredentialInUse, 1, true }, { Kind::Failed, 10, true }, { Kind::Failed, 11, false },
             { Kind::UserInvalid, 10, false }, { Kind::Network, 10, false } }) {
        EXPECT_EQ(AndroidLoginHelper::IsCredentialConflict({ kind, code, "x" }), conflict) << code;
    }
}

} // namespace
} // namespace account::testing

namespace account::testing {
namespace {

TEST_F(AccountLinkingTest, NoTokenReachesALogLineOrTheCrashReport)
{
    // Opened before the restart, so the lines of start, link and second initialisation are all
    // captured.
    engine::LogCapture log;
    RestartClient();
    RunInitialize();
    ASSERT_TRUE(Link());
    RunInitialize(true);
    auto& auth = account->Backend().Auth();
    std::string idToken;
    // A failed sign-in yields a dash: it ends the wait, then fails the length check below.
    account->Backend().Identity().SignIn(
        "alice", "alice-password", [&](const auto& result) { idToken = result.Ok() ? *result.value : "-"; });
    ASSERT_TRUE(Pump([&] { return !idToken.empty(); }));
    const std::vector<std::string> secrets{ auth.Token(), idToken, "alice-password" };
    auto& crash = engine::CrashReporter::Get();
    for (const auto& secret : secrets) {
        // A very short text could turn up in a line by chance and an empty one is found in every
        // line, so the search would prove nothing.
        ASSERT_GT(secret.size(), 8U);
        EXPECT_FALSE(log.Contains(secret));
        for (const auto& line : crash.Lines()) {
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
        }
        EXPECT_NE(crash.CustomKey("CurrentScene").value_or(""), secret);
        EXPECT_NE(crash.UserId(), secret);
    }
}

} // namespace
} // namespace account::testing
