// The lobby's dialogs on a signed-in client: rating and its reward, the forced
// rating and the rules behind their countdown, the support form against the
// server, the profile editor and the statistics, and the texts they show in
// every language.
#include "LobbyFixture.h"

#include "account/IsoDate.h"
#include "core/DatabaseEntities/Profile.h"
#include "core/DatabaseEntities/Stat.h"
#include "lobby/EmailPattern.h"
#include "lobby/ProfileEditorPanel.h"
#include "lobby/ProfileStatsPanel.h"
#include "lobby/RateCooperateDialog.h"
#include "lobby/RateDialog.h"
#include "lobby/RulesDialog.h"
#include "lobby/SupportDialog.h"
#include "platform/ui/core/Image.h"
#include "platform/ui/widgets/InputField.h"

namespace lobby::testing {
namespace {

using LobbyDialogsTest = LobbyFixture;

// The table pins down a narrow pattern. A numeric IPv4 host and Cyrillic letters before the @
// pass, but a plus sign, a lone digit before the @, a one-letter label inside the host and a
// five-letter ending do not. The last case is not valid UTF-8 and must be refused like any other
// bad address.
TEST(EmailPatternTest, AcceptsTheAddressesTheFormAlwaysHas)
{
    const std::pair<const char*, bool> cases[] = {
        { "first.last@mail.example.com", true },
        { "player@192.168.0.255", true },
        { "имя@mail.ru", true },
        { "a@example.com", true },
        { "player@mail.x.com", false },
        { "player@example.abcde", false },
        { "first+last@example.com", false },
        { "1@example.com", false },
        { "player@256.1.1.1x", false },
        { "no-at-sign.example.com", false },
        { "\xff\xfe@example.com", false },
    };
    for (const auto& [address, valid] : cases) {
        EXPECT_EQ(EmailPattern::Matches(address), valid) << address;
    }
}

// Both values are judged after trimming: spaces around a good address do no harm, while a message
// of spaces alone counts as empty.
TEST(SupportDialogTest, SendsOnlyAMessageWithAWellFormedAddress)
{
    EXPECT_TRUE(SupportDialog::CanSend(" help ", "  player@example.com "));
    EXPECT_FALSE(SupportDialog::CanSend("   ", "player@example.com"));
    EXPECT_FALSE(SupportDialog::CanSend("help", "player@"));
}

TEST(SupportDialogTest, EscapesEveryValueOfTheRequest)
{
    // Left unescaped, "u&x=1" would end the uid at "u" and add a parameter x of its own. A space
    // becomes %20, not a plus sign.
    EXPECT_EQ(SupportDialog::RequestUrl("http://h:1", "a@b.com", "u&x=1", "hi there"),
        "http://h:1/support?email=a%40b.com&uid=u%26x%3D1&message=hi%20there");
}

TEST(SupportDialogTest, ReadsOnlyAJsonObjectWithATextType)
{
    EXPECT_EQ(SupportDialog::ReadResponse(R"({"type":"success"})")->type, "success");
    EXPECT_EQ(SupportDialog::ReadResponse(R"({"type":"error","message":"x"})")->type, "error");
    // An error page, an empty body, a type that is a number, an array and an object without a type
    // all give an empty result, so the form has one failure to handle whatever the server sends.
    for (const char* bad : { "<html>busy</html>", "", R"({"type":3})", "[1]", R"({"kind":"success"})" }) {
        EXPECT_FALSE(SupportDialog::ReadResponse(bad)) << bad;
    }
}

// The form filled in and sent through its button; runs until it is given back.
void SendSupport(SupportDialog& form, const std::string& email, const std::string& message)
{
    form.popup->Show();
    form.EmailText->SetText(email);
    form.MessageText->SetText(message);
    ASSERT_TRUE(form.submitButton->Interactable());
    // Sends by a direct call once the button is known to be enabled. The helper returns while the
    // request is still out, so callers pump until the button is enabled again.
    form.SendEmail();
    // Checked before any frame runs: the button and the back button must be locked by the call
    // itself, or a second press could send the message twice.
    EXPECT_FALSE(form.submitButton->Interactable());
    EXPECT_TRUE(form.popup->IsBackButtonBlocked());
}

TEST_F(LobbyDialogsTest, ASupportMessageTheServerTakesClearsTheFormAndSaysSo)
{
    auto& form = FindComponent<SupportDialog>("LobbyPopupsCanvas/SupportDialog");
    EXPECT_EQ(form.IDText->Text(), "ID: " + account->Profile()->uid);
    EXPECT_FALSE(form.submitButton->Interactable());
    // The spaces around the address show that the form trims it before judging and sending it.
    SendSupport(form, " player@example.com ", "The dice hate me");
    // The enabled button is the sign that the answer has been handled, so the panels are looked at
    // only after this.
    ASSERT_TRUE(Pump([&] { return form.submitButton->Interactable(); }, 15.0));
    EXPECT_TRUE(form.successPanel->IsActiveSelf());
    EXPECT_FALSE(form.errorPanel->IsActiveSelf());
    EXPECT_EQ(form.EmailText->Text(), "");
    EXPECT_FALSE(form.popup->IsBackButtonBlocked());
}

TEST_F(LobbyDialogsTest, AFailedSupportRequestKeepsTheFormAndGivesTheButtonBack)
{
    // A loopback port where no server is expected, so the request fails without an answer.
    LobbyLinks::supportHost = "http://127.0.0.1:1";
    auto& form = FindComponent<SupportDialog>("LobbyPopupsCanvas/SupportDialog");
    SendSupport(form, "player@example.com", "hello");
    ASSERT_TRUE(Pump([&] { return form.submitButton->Interactable(); }, 15.0));
    // A request that gets no answer shows neither panel, and the message stays in its field so
    // that the user can press the button again.
    EXPECT_FALSE(form.successPanel->IsActiveSelf());
    EXPECT_FALSE(form.errorPanel->IsActiveSelf());
    EXPECT_EQ(form.MessageText->Text(), "hello");
    EXPECT_FALSE(form.popup->IsBackButtonBlocked());
}

// What one rating must lead to: with storePage true the store page is opened, with false the
// support dialog comes up instead; coins is the reward to be announced.
struct RatingCase {
    int stars;
    bool storePage;
    int coins;
};

TEST_F(LobbyDialogsTest, RatingPaysItsRewardAndSendsFiveStarsToTheStore)
{
    LobbyLinks::storePage = "https://store.example/backgammon";
    std::vector<int> rewards;
    LobbyHooks::showRatingReward = [&](int coins) { rewards.push_back(coins); };
    auto& rate = FindComponent<RateDialog>("LobbyPopupsCanvas/RateDialog");
    // The reward falls from 300 for five stars to 200 for four and 100 for three or one. Only five
    // stars lead to the store.
    for (const RatingCase c : { RatingCase{ 5, true, 300 }, { 4, false, 200 }, { 3, false, 100 }, { 1, false, 100 } }) {
        SCOPED_TRACE(c.stars);
        // All cases share one lobby, so the opened addresses, the support popup and the rewards of
        // the case before are cleared first; otherwise they would count for this one.
        ui::DeviceActions::ClearRecords();
        PopupAt("SupportDialog").HideImmediately();
        rewards.clear();
        Lobby().rateDialog->Show();
        rate.SetRating(c.stars);
        // The offsets are indexed from zero: five stars read entry 4.
        EXPECT_FLOAT_EQ(rate.rateFilled->FillAmount(), rate.rateOffsets[c.stars - 1]);
        ASSERT_TRUE(rate.submitButton->Interactable());
        rate.Submit();
        EXPECT_EQ(ui::DeviceActions::OpenedUrls().size(), c.storePage ? 1u : 0u);
        EXPECT_EQ(PopupAt("SupportDialog").IsOnShow(), !c.storePage);
        // A list with one element, so a reward announced twice fails as well as a wrong amount.
        EXPECT_EQ(rewards, std::vector<int>{ c.coins });
        EXPECT_EQ(AppPreferences::GetInt("rate-offerred", 0), 1);
        // The stars are kept in two places, the device's preferences and the profile, and both
        // must agree.
        EXPECT_EQ(AppPreferences::GetInt("user-rate", 0), c.stars);
        EXPECT_EQ(account->Profile()->rate, c.stars);
    }
}

TEST_F(LobbyDialogsTest, NotNowStoresARefusalAndItsTimeWithoutAReward)
{
    bool rewarded = false;
    LobbyHooks::showRatingReward = [&](int) { rewarded = true; };
    auto& rate = FindComponent<RateDialog>("LobbyPopupsCanvas/RateDialog");
    // Zero stars means nothing is chosen yet, so there is nothing to submit, though the dialog can
    // still be declined.
    rate.SetRating(0);
    EXPECT_FALSE(rate.submitButton->Interactable());
    rate.Cancel();
    EXPECT_FALSE(rewarded);
    EXPECT_EQ(account->Profile()->rate, 0);
    // The time must be stored in a form that IsoDate can read back; text it cannot parse would
    // give an empty result here.
    EXPECT_TRUE(IsoDate::Parse(AppPreferences::GetString("rate-offerred-time")));
}

TEST_F(LobbyDialogsTest, TheForcedRatingWaitsOutItsCountdownAndStoresTheRatingAsForced)
{
    LobbyHooks::showRatingReward = [](int) {};
    RateCooperateDialog& question = *Lobby().rateCooperateDialog;
    question.ShowDialog();
    EXPECT_EQ(question.countDownTextView->Text(), "75");
    EXPECT_FALSE(question.iLoveBackgammonButton->Interactable());
    // After 74.5 of the 75 seconds half a second is left, and the text still reads "1": the
    // remaining time is rounded up, so the count does not show 0 while the buttons are locked.
    driver->RunFor(74.5);
    EXPECT_EQ(question.countDownTextView->Text(), "1");
    EXPECT_FALSE(question.iDontCareButton->Interactable());
    // 74.5 + 0.6 = 75.1 seconds, just past the end, where the number disappears and the answer can
    // be given.
    driver->RunFor(0.6);
    EXPECT_FALSE(question.countDownTextView->Object().IsActiveSelf());
    ASSERT_TRUE(question.iLoveBackgammonButton->Interactable());
    Tap(question.iLoveBackgammonButton->Object());
    driver->RunFor(0.5);
    auto& rate = FindComponent<RateDialog>("LobbyPopupsCanvas/RateDialog");
    EXPECT_TRUE(Lobby().rateDialog->IsVisible());
    // Reached through the question, the rating dialog is marked as forced and its "not now" button
    // is locked, so it cannot be declined that way.
    EXPECT_TRUE(rate.isForced);
    EXPECT_FALSE(rate.notNowButton->Interactable());
    rate.SetRating(4);
    rate.Submit();
    // The value stored is 1 although four stars were given: it records that the forced rating was
    // done, not its stars.
    EXPECT_EQ(account->Profile()->rateForce, 1);
    // The local profile changes at once, but the write still has to reach the server before it can
    // be read back there.
    Settle();
    EXPECT_EQ(ServerRead(UserPath("profile/rf")), 1);
}

TEST_F(LobbyDialogsTest, TheRulesAreAcceptedOnlyAfterTheirCountdown)
{
    RulesDialog& rules = *Lobby().rulesDialog;
    account->shouldShowRulesDialog = true;
    rules.ShowDialog();
    EXPECT_FALSE(rules.acceptButton->Interactable());
    // The same 75 seconds as the forced rating's question, and a little more to be past the end.
    driver->RunFor(75.1);
    ASSERT_TRUE(rules.acceptButton->Interactable());
    rules.AcceptRules();
    EXPECT_FALSE(account->shouldShowRulesDialog);
    EXPECT_EQ(AppPreferences::GetInt("did-accepted-rules", 0), 1);
}

TEST_F(LobbyDialogsTest, AForcedRatingTakesThePlaceOfTheOrdinaryOneAndTheRulesComeEitherWay)
{
    // The threshold is the XP needed for the forced rating. Zero is met by any player and a
    // million is out of reach here, and as everything else is set alike, the threshold alone
    // decides the case.
    struct Case {
        std::int64_t threshold;
        bool forced;
    };
    for (const Case c : { Case{ 0, true }, Case{ 1'000'000, false } }) {
        SCOPED_TRACE(c.forced);
        account->rateForce = 1;
        account->xpRequiredToRate = c.threshold;
        // The flags are set anew in each round and before the scene loads, because showing the
        // dialogs may use them up and the new lobby decides from them.
        account->shouldShowRateDialog = true;
        account->shouldShowRulesDialog = true;
        driver->Scenes().Load("MainScene");
        driver->RunFrames(3);
        EXPECT_EQ(Lobby().rateCooperateDialog->cooperationDialog->IsOnShow(), c.forced);
        // The forced question is already up after three frames; the ordinary rating and the rules
        // are looked for only after a further 1.6 seconds.
        driver->RunFor(1.6);
        EXPECT_EQ(Lobby().rateDialog->IsOnShow(), !c.forced);
        EXPECT_TRUE(Lobby().rulesDialog->rulesDialog->IsOnShow());
    }
}

// The text is an id followed by ":on" or ":off". Picking an avatar turns "12345:on" into
// "12345:off", no pick leaves it alone, and text without that form, such as "ab", becomes empty.
TEST(ProfileEditorPanelTest, PickingAnAvatarSwitchesTheSocialPictureOff)
{
    EXPECT_EQ(ProfileEditorPanel::NextFb("12345:on", true), "12345:off");
    EXPECT_EQ(ProfileEditorPanel::NextFb("12345:on", false), "12345:on");
    EXPECT_EQ(ProfileEditorPanel::NextFb("ab", true), "");
    EXPECT_EQ(ProfileEditorPanel::NextFb("", true), "");
}

TEST(ProfileEditorPanelTest, ANameIsTrimmedAndCapped)
{
    EXPECT_EQ(ProfileEditorPanel::CleanName("  Ann \t"), "Ann");
    // No-break spaces count as blank too, so a name made only of them is empty.
    EXPECT_EQ(ProfileEditorPanel::CleanName("\u00a0\u00a0"), "");
    EXPECT_EQ(ProfileEditorPanel::CleanName(std::string(30, 'x')), std::string(LobbyLinks::maxNameLength, 'x'));
    // The cap counts letters, not bytes. Ä takes two bytes in UTF-8, so a cap on bytes would keep
    // about half as many letters and could cut one in two.
    EXPECT_EQ(ProfileEditorPanel::CleanName("ÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄ"), "ÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄ");
}

TEST_F(LobbyDialogsTest, TheEditorSavesAPickedAvatarAndACleanName)
{
    auto& editor = FindComponent<ProfileEditorPanel>("LobbyPopupsCanvas/ProfileEditorPanel");
    // The social picture starts switched on, so that picking an avatar has something to switch
    // off.
    account->Profile()->fb = "12345:on";
    editor.OpenDialog();
    driver->RunFor(0.5);
    // Nothing has been changed yet, so there is nothing to save; an emptied name below keeps the
    // button locked as well.
    EXPECT_FALSE(editor.saveButton->Interactable());
    editor.nameInputField->SetText("");
    EXPECT_FALSE(editor.saveButton->Interactable());
    editor.nameInputField->SetText("  <b>Ann</b>  ");
    EXPECT_TRUE(editor.saveButton->Interactable());
    Tap("LobbyPopupsCanvas/ProfileEditorPanel/AvatarsRow2/avatar_07");
    EXPECT_EQ(editor.selectedAvatarId, "avatar_07");
    Tap(editor.saveButton->Object());
    // Only the outer spaces go. The tags are kept in the stored name, so each place that shows it
    // has to treat it as plain text.
    EXPECT_EQ(account->Profile()->Name, "<b>Ann</b>");
    EXPECT_EQ(account->Profile()->AvatarId, "avatar_07");
    EXPECT_EQ(account->Profile()->fb, "12345:off");
    Settle();
    EXPECT_EQ(ServerRead(UserPath("profile/n")), "<b>Ann</b>");
    // The header shows the name as typed, not as markup.
    driver->RunFor(0.2);
    auto& name = FindComponent<ui::Label>("LobbyCanvas/UserPanel/NameBox/Name");
    EXPECT_EQ(name.Mode(), ui::TextMode::Plain);
    EXPECT_EQ(name.Text(), "<b>Ann</b>");
}

TEST(ProfileStatsPanelTest, FiguresReadAsPlayersKnowThem)
{
    // The fraction is cut, not rounded: 2 of 3 is 66.67 and shows 66. 53 of 100 shows 52, which
    // whole-number division (5300 / 100 = 53) would not give, so changing the order or precision
    // of the arithmetic breaks this table. No games at all gives 0% without a division by zero.
    const std::tuple<int, int, const char*> ratios[]
        = { { 7, 3, "70%" }, { 29, 71, "29%" }, { 53, 47, "52%" }, { 2, 1, "66%" }, { 0, 5, "0%" }, { 0, 0, "0%" } };
    for (const auto& [wins, losses, shown] : ratios) {
        EXPECT_EQ(ProfileStatsPanel::WinRatioText(wins, losses), shown) << wins << "/" << losses;
    }
    EXPECT_EQ(ProfileStatsPanel::HighestDoubleText(16), "16/64");
    EXPECT_EQ(ProfileStatsPanel::HighestDoubleText(0), "0");
    // The input is milliseconds since 1970. This moment is 22:13:20 UTC, so a zone two hours ahead
    // would already show the next day.
    EXPECT_EQ(ProfileStatsPanel::JoinDate(1'700'000'000'000), "2023-11-14");
}

TEST_F(LobbyDialogsTest, TheStatisticsLightTheCupsWonAndShowAnotherPlayerAsTyped)
{
    auto& stats = FindComponent<ProfileStatsPanel>("LobbyPopupsCanvas/ProfileStatsPanel");
    DatabaseEntities::Stat stat;
    stat.Wins = 7;
    stat.Loses = 3;
    // The cups won are ids joined by colons: c1 and c3 light up, and c2 between them stays dark.
    stat.cup = "c1:c3";
    // Any of the three sources may be null; here the statistics alone fill their part of the
    // panel.
    stats.RefreshUi(nullptr, &stat, nullptr);
    EXPECT_EQ(stats.winRatio->Text(), "70%");
    EXPECT_FLOAT_EQ(stats.cupImages.c1->GetColor().r, 1.0f);
    EXPECT_FLOAT_EQ(stats.cupImages.c2->GetColor().r, ProfileStatsPanel::CUP_OFF);
    EXPECT_FLOAT_EQ(stats.cupImages.c3->GetColor().r, 1.0f);
    stat.cup = "zero";
    // The second refresh names none of the cups, so it must darken the ones lit before and not
    // just light new ones.
    stats.RefreshUi(nullptr, &stat, nullptr);
    EXPECT_FLOAT_EQ(stats.cupImages.c1->GetColor().r, ProfileStatsPanel::CUP_OFF);

    // From here the panel shows somebody else, whose name comes from outside and must appear
    // letter by letter, not as coloured text.
    stats.isUserPanel = false;
    DatabaseEntities::Profile other;
    other.Name = "<color=red>Bob</color>";
    other.XP = 0;
    other.CountryCode = "de";
    stats.RefreshUi(&other, nullptr, nullptr);
    EXPECT_EQ(stats.playerName->Mode(), ui::TextMode::Plain);
    EXPECT_EQ(stats.playerName->Text(), "<color=red>Bob</color>");
    // Levels count from 1, so a player without any XP is at level 1.
    EXPECT_EQ(stats.playerLevel->Text(), "1");
}

TEST(LobbyTextsTest, EveryTermTheLobbyShowsIsInEveryLanguage)
{
    // These are lookup keys, not shown words. A key that the lobby starts to use belongs in this
    // list, or a missing translation goes unnoticed here.
    const char* terms[] = { "ChooseTable", "UnlockWithGems", "BoardTime", "Settings", "Music", "Sound", "Language",
        "LinkAccount", "VersionText", "SwitchAccountQuestion", "No", "Yes", "AccountName", "Password", "Support",
        "Email", "Message", "Send", "SupportSuccess", "SupportError", "RateTitle", "RateText", "NotNow", "Submit",
        "RateCooperateQuestion", "IDontCare", "ILoveBackgammon", "RulesTitle", "RulesText", "Accept", "TableInfo",
        "MaxWin", "MaxDouble", "MoveTime", "GameTime", "UnlockTable", "UnlockTableText", "Unlock", "NotEnoughGems",
        "TableRestricted", "AccountLinked", "LinkFailed", "NoConnection", "ExitQuestion", "EditProfile",
        "DisplayName", "Save", "Profile", "PlayerSince", "GamesPlayed", "Wins", "Losses", "WinRatio", "HighestBet",
        "BiggestWin", "HighestDouble", "DoublesOffered", "Price", "LevelNumber", "Ok", "Cancel" };
    const ui::Localization& texts = ui::Localization::Shared();
    for (const std::string_view language : MainScene::languageKeys) {
        // A language that is missing altogether ends the test at once, while missing terms below
        // are all reported in one run.
        ASSERT_TRUE(texts.HasLanguage(language)) << language;
        for (const char* term : terms) {
            EXPECT_TRUE(texts.GetTranslation(term, language)) << term << " in " << language;
        }
    }
}

} // namespace
} // namespace lobby::testing
