// The start-up run against a real server on the simulated clock: a new and a
// returning player reaching the lobby with each step in its share of the bar,
// and every way it stops (no network, a server time it cannot read, a forced
// update, a ban, the regional reply, an exception that comes back each run),
// with the dialog each one shows.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/Backgammon.h"
#include "core/Constants.h"
#include "core/DatabaseEntities/Profile.h"
#include "platform/backend/AssetBundleCache.h"
#include "tests/account/SplashFixture.h"

namespace account::testing {
namespace {

class SplashScreenTest : public SplashFixture { };

// Follows one whole run. A log sink tracks which step is running and the wait's condition samples
// the bar, so each value can be held against the share of its step. The stored results of the
// steps are checked afterwards.
TEST_F(SplashScreenTest, ANewPlayerReachesTheLobbyWithEachStepInItsShare)
{
    // The bar as each step runs: [finished shares, finished shares + its own share].
    const std::vector<std::pair<std::string, std::pair<int, int>>> steps{ { "InitialDataFetcher", { 0, 20 } },
        { "AssetDataFetcher", { 20, 80 } }, { "AccountInitializer", { 80, 95 } },
        { "NextLevelLoader", { 95, 100 } } };
    // Stays at -1 until the first step is announced, and no sample is taken before that.
    int step = -1;
    // What the screen shows as the run succeeds, in its last frame before the lobby replaces it.
    float finalBar = -1.0f;
    std::string finalPercent;
    std::string finalId;
    const int sink = engine::Log::AddSink([&](engine::LogLevel, const std::string& line) {
        for (std::size_t i = 0; i < steps.size(); ++i) {
            // The whole line must match, and the index of the name is also the index of its share
            // in the table.
            if (line == "SC:executing " + steps[i].first) {
                step = static_cast<int>(i);
            }
        }
        // Read inside the sink because the scene is gone by the time the wait returns.
        if (line == "InitializedSuccessfully") {
            finalBar = Bar();
            finalPercent = Splash().downloadProgressText->Text();
            finalId = Splash().UIDText->Text();
        }
    });
    StartClient();
    std::vector<std::pair<int, float>> samples;
    // The condition doubles as the sampler: it is evaluated as the clock runs, and the controller
    // check keeps it from reading the bar after the scene has gone.
    ASSERT_TRUE(RunUntil([&] {
        if (SplashScene::Controller() != nullptr && step >= 0) {
            samples.emplace_back(step, Bar());
        }
        return lobbyLoads > 0;
    }));
    // The sink refers to locals of this test, so it is taken out as soon as the run is over.
    engine::Log::RemoveSink(sink);
    EXPECT_EQ(step, 3);
    for (const auto& [index, value] : samples) {
        const auto [low, high] = steps[static_cast<std::size_t>(index)].second;
        EXPECT_GE(value, index == 0 ? 0 : low) << steps[static_cast<std::size_t>(index)].first;
        // A step may not run past its own share: during AssetDataFetcher a bar of 50 passes, while
        // 81 would belong to the next step.
        EXPECT_LE(value, high) << steps[static_cast<std::size_t>(index)].first;
    }
    EXPECT_EQ(finalBar, 100.0f);
    EXPECT_EQ(finalPercent, "100%");
    // One such line for each of the four steps; a fifth would mean that a step ran twice.
    EXPECT_EQ(Count("SC:result null"), 4u);
    EXPECT_TRUE(log.Contains("InitializedSuccessfully"));
    EXPECT_EQ(lobbyLoads, 1);

    // Step 1: the address, country and clock, and the remote settings.
    EXPECT_EQ(AppPreferences::GetString("cc"), "us");
    EXPECT_EQ(AppPreferences::GetString("ip"), "127.0.0.1");
    // The values come from SeedServer, and each is read back in the type it is stored as: the ad
    // reward as a string, the rake as an int, ads_xp as a long.
    EXPECT_EQ(AppPreferences::GetString("s-reward-ad-coins"), "100");
    EXPECT_EQ(AppPreferences::GetInt("s-rake"), 10);
    EXPECT_EQ(AppPreferences::GetInt("s-ads-limit"), 5);
    EXPECT_EQ(AppPreferences::GetInt("dxp-ads-limit"), 5);
    EXPECT_EQ(AppPreferences::GetLong("ads_xp"), 500);
    const std::int64_t serverNow = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch())
                                       .count();
    // The expected value is the machine's real clock while the client runs on simulated time, so
    // the two agree only roughly; a minute is allowed.
    EXPECT_NEAR(static_cast<double>(TimestampResolver::GetServerCurrentTimestamp()),
        static_cast<double>(serverNow), 60'000.0);
    // Step 2: every board of the manifest, loaded and remembered.
    auto& account = UltimateAccountManager::instance();
    ASSERT_EQ(account.assets.size(), 15u);
    // The loaded bundle, the hash in the preferences and the cached copy must all be of one
    // version. The next start relies on this to download nothing.
    for (const AssetInfo& asset : account.assets) {
        EXPECT_NE(asset.assetBundle, nullptr) << asset.name;
        EXPECT_EQ(AppPreferences::GetString(Constants::GetHashStoreKey(asset.name)), asset.hash);
        EXPECT_TRUE(backend::AssetBundleCache::ForEngine().Has(asset.name, asset.hash));
    }
    EXPECT_EQ(account.assets.front().name, "b-01");
    // The resource loader finds each board's art in its bundle.
    const auto sprites = Backgammon::loadBoardSprites("b-07");
    ASSERT_TRUE(sprites.has_value());
    EXPECT_EQ(sprites->back().Size().x, 1080.0f) << "the table";
    EXPECT_EQ(Backgammon::LoadBoardIcon("b-15").Size().x, 256.0f);
    // A board without a bundle gives an empty result and no exception.
    EXPECT_FALSE(Backgammon::loadBoardSprites("b-99").has_value());
    EXPECT_TRUE(AppPreferences::HasKey("manifest-check-ts"));
    // Step 3: the account, its public id on screen and the version stamp.
    ASSERT_TRUE(account.IsValidProfile());
    // The id was captured by the sink, since the label went away with the scene; it is compared
    // with the profile the account holds now.
    EXPECT_EQ(finalId, "ID: " + account.Profile()->uid);
    EXPECT_EQ(
        ServerRead("users/" + account.UserId() + "/profile/v"), DatabaseEntities::Profile::VERSION_NAME);
    // The ad service came with the persistent object and took the new limits.
    ASSERT_TRUE(GameAdManager::instance);
    EXPECT_TRUE(ui::RewardedAdNetwork::Shared().IsInitialized());
    EXPECT_EQ(SplashScene::Controller(), nullptr) << "the splash scene has gone";
    EXPECT_FALSE(log.Contains("UiPopupAnimEvent")) << "no dialog was shown";
}

TEST_F(SplashScreenTest, AReturningPlayerKeepsTheAccountAndDownloadsNothing)
{
    StartClient();
    ASSERT_TRUE(RunToLobby());
    const std::string userId = UltimateAccountManager::instance().UserId();
    RestartClient();
    // Taken after the restart but before any frame has run, so it holds the first run's requests
    // only and any increase comes from the second run.
    const std::size_t sizeRequestsBefore = Count("GetSizeError") + Count("ManifestSizeTime");
    ASSERT_TRUE(RunToLobby());
    EXPECT_EQ(UltimateAccountManager::instance().UserId(), userId);
    // The log covers both runs: the one false is from the first, which had to download, and the
    // one true from the second.
    EXPECT_EQ(Count("noDownload?: false"), 1u);
    EXPECT_EQ(Count("noDownload?: true"), 1u) << "the bundles of the first run are current";
    EXPECT_EQ(Count("GetSizeError") + Count("ManifestSizeTime"), sizeRequestsBefore)
        << "no size is asked for";
    EXPECT_EQ(Count("UsingCachedVersionOfManifest"), 1u);
    // The second run finds the data of the first and must not wipe it, so the count stays at one
    // over both.
    EXPECT_EQ(Count("SC: FirstRunWipe"), 1u) << "only the fresh install is wiped";
    EXPECT_EQ(UltimateAccountManager::instance().assets.size(), 15u);
}

TEST_F(SplashScreenTest, WithoutANetworkTheRetryDialogComesAfterTheFakeProgressAndRetriesAlternateKeys)
{
    server->Stop();
    StartClient();
    // The failure is known early, yet the dialog must wait until the bar has filled the first
    // step's share. The two checks below hold that order.
    ASSERT_TRUE(RunUntil([this] { return log.Contains("Location error"); }));
    EXPECT_FALSE(IsShown(&SplashScreen::noInternetDialog)) << "the bar fills its 5 s first";
    // The limit of 6 s leaves one second beyond the 5 s fill.
    ASSERT_TRUE(RunUntil([this] { return IsShown(&SplashScreen::noInternetDialog); }, 6.0));
    // The first step's share ends at 20, so the bar stops there although the step failed.
    EXPECT_NEAR(Bar(), 20.0f, 1.0f);
    EXPECT_TRUE(log.Contains("SC: Initialize failed: InitialDataFetcher"));
    for (const char* field : { "AbField: 1", "AbField: 0" }) {
        // The dialog must be hidden within this call, as no frame runs before the check. The two
        // retries then log field 1 and field 0 in turn.
        Splash().InitializeAgain();
        EXPECT_FALSE(IsShown(&SplashScreen::noInternetDialog));
        ASSERT_TRUE(RunUntil([this] { return IsShown(&SplashScreen::noInternetDialog); }));
        EXPECT_TRUE(log.Contains(field));
    }
    EXPECT_EQ(lobbyLoads, 0);
}

TEST_F(SplashScreenTest, AGeolocationReplyOfTheWrongShapeStoresNothing)
{
    const struct {
        const char* what;
        std::string body;
    } rows[] = {
        { "a date in a local form", R"({"ip":"1.2.3.4","country_code":"de","time":"27/12/2026 12:00:00"})" },
        { "a time without its zone", R"({"ip":"1.2.3.4","country_code":"de","time":"2026-12-27T12:00:00"})" },
        { "an error body", R"({"error":"internal"})" },
        { "no address", R"({"country_code":"de","time":"2026-12-27T12:00:00Z"})" },
        { "a country of three letters",
            R"({"ip":"1.2.3.4","country_code":"deu","time":"2026-12-27T12:00:00Z"})" },
        { "not JSON", "ok" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // The override lives in the server's router, so each row starts with a new server and then
        // sets its reply.
        RestartServer();
        AnswerGeoLocation(200, row.body);
        // Every row starts as a fresh install, so a country or address found afterwards can only
        // come from this reply. The clock is a static that a new folder does not reset, so it is
        // cleared separately.
        std::filesystem::remove_all(clientFolder);
        TimestampResolver::ServerTime = 0;
        StartClient();
        ASSERT_TRUE(RunUntil([this] { return IsShown(&SplashScreen::noInternetDialog); }));
        // The first row has a well-formed address and country and only its time is wrong, yet
        // neither is stored: the reply counts as a whole or not at all.
        EXPECT_FALSE(AppPreferences::HasKey("cc"));
        EXPECT_FALSE(AppPreferences::HasKey("ip"));
        EXPECT_EQ(TimestampResolver::ServerTime, 0) << "the server clock stays unset";
        StopClient();
    }
    // A well-formed reply with an offset sets the clock to the same instant.
    RestartServer();
    // 14:00:00.250 at +02:00 is 12:00:00.250 UTC, which is 1798372800250 ms since 1970. Leaving
    // out the offset would give a value 7,200,000 higher.
    AnswerGeoLocation(200, R"({"ip":"1.2.3.4","country_code":"de","time":"2026-12-27T14:00:00.250+02:00"})");
    std::filesystem::remove_all(clientFolder);
    StartClient();
    ASSERT_TRUE(RunUntil([this] { return log.Contains("TimeStamp: "); }));
    EXPECT_TRUE(log.Contains("TimeStamp: 1798372800250"));
    EXPECT_EQ(AppPreferences::GetString("cc"), "de");
    EXPECT_EQ(AppPreferences::GetString("ip"), "1.2.3.4");
}

// The local version is 3.9. Of the rows only 4.0 is newer and blocks; 3.10 does not, as it would
// not when read as the decimal 3.1. A version that cannot be parsed is logged and lets the run go
// on.
TEST_F(SplashScreenTest, ANewerRequiredVersionStopsTheGameWithoutARetry)
{
    const struct {
        const char* version;
        bool blocks;
    } rows[]
        = { { "4.0", true }, { "3.10", false }, { "3.9", false }, { "3.8.5", false }, { "beta", false } };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.version);
        ServerSet("settings/v", row.version);
        std::filesystem::remove_all(clientFolder);
        StartClient();
        if (row.blocks) {
            ASSERT_TRUE(RunUntil([this] { return IsShown(&SplashScreen::updateDialog); }));
            // Runs long past the point where a retry could start, to show that the update dialog
            // is final.
            RunFor(30.0);
            EXPECT_FALSE(IsShown(&SplashScreen::noInternetDialog));
            EXPECT_TRUE(log.Contains("SC: preventing retry"));
            EXPECT_EQ(lobbyLoads, 0);
        } else {
            ASSERT_TRUE(RunToLobby());
        }
        StopClient();
    }
    // The log spans all rows, so the line from the last one can be checked after its client has
    // stopped.
    EXPECT_TRUE(log.Contains("InconsistencyDetected: Can'tParseVersionName: beta, LocalVersion: 3.9"));
}

TEST_F(SplashScreenTest, ABannedAccountSeesTheBlockedDialogAndNoRetry)
{
    StartClient();
    ASSERT_TRUE(RunToLobby());
    // The first run creates the user. Its id is needed to ban that account on the server, and the
    // kept client folder signs the same user in again.
    const std::string userId = UltimateAccountManager::instance().UserId();
    StopClient();
    ServerSet("users/" + userId + "/profile/b", "1");
    // An older version is put in place of the first run's stamp. If the banned run stamped the
    // profile again, the final check would no longer find 3.0.
    ServerSet("users/" + userId + "/profile/v", "3.0");
    StartClient();
    ASSERT_TRUE(RunUntil([this] { return IsShown(&SplashScreen::blockedDialog); }));
    RunFor(20.0);
    EXPECT_FALSE(IsShown(&SplashScreen::noInternetDialog));
    EXPECT_EQ(lobbyLoads, 0);
    EXPECT_EQ(ServerRead("users/" + userId + "/profile/v"), "3.0")
        << "a banned account gets no version stamp";
}

class SplashRegionalTest : public SplashFixture {
protected:
    SplashRegionalTest()
    {
        // The two addresses differ only in the trailing slash. AnswerService matches paths
        // exactly, so each service can be given its own reply. SplashFixture's destructor puts the
        // default addresses back.
        SplashScreen::InitialDataFetcher::publicGeolocationServices
            = { BaseUrl() + "/json", BaseUrl() + "/json/" };
    }
    void AnswerService(const std::string& path, int status, const std::string& body)
    {
        server->Router().Add("GET", path, server::HttpRouter::Match::Exact, [=](const server::HttpRequest&) {
            server::HttpResponse reply = server::HttpResponse::Bytes(body, "application/json");
            reply.status = status;
            return reply;
        });
    }
};

// Row one gets " IR " from the second service, which is stored trimmed and in lower case as "ir".
// Row two takes "tr" from the first; the second would have said "ir" and shown the other dialog.
// In row three a 404 and an empty country leave the stored "ir" in charge.
TEST_F(SplashRegionalTest, AWebPageOrARefusalAsksThePublicServicesAndEndsWithoutARetry)
{
    const struct {
        const char* what;
        int status;
        const char* body;
        int firstStatus;
        const char* first;
        int secondStatus;
        const char* second;
        const char* storedCountry; // before the run
        const char* country; // after it
        bool regional;
    } rows[] = {
        { "a web page, found by the second service", 200, "<html><body>blocked</body></html>", 500, "", 200,
            R"({"country_code":" IR "})", nullptr, "ir", true },
        { "a refusal, found by the first", 403, "forbidden", 200, R"({"country_code":"tr"})", 200,
            R"({"country_code":"ir"})", nullptr, "tr", false },
        { "neither service answers: the stored country decides", 403, "Forbidden", 404, "", 200,
            R"({"country_code":""})", "ir", "ir", true },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        RestartServer();
        AnswerGeoLocation(row.status, row.body, "text/html");
        AnswerService("/json", row.firstStatus, row.first);
        AnswerService("/json/", row.secondStatus, row.second);
        std::filesystem::remove_all(clientFolder);
        StartClient();
        // The preferences need a running client, so they are set after StartClient but before its
        // first frame. Without cached-data the run would count as a fresh install and wipe the
        // stored country.
        if (row.storedCountry != nullptr) {
            AppPreferences::SetString("cc", row.storedCountry);
            AppPreferences::SetString("cached-data", "{}");
        }
        const Dialog dialog
            = row.regional ? &SplashScreen::iranWarningDialog : &SplashScreen::noInternetDialog;
        ASSERT_TRUE(RunUntil([&] { return IsShown(dialog); }));
        EXPECT_EQ(AppPreferences::GetString("cc"), row.country);
        EXPECT_FALSE(
            IsShown(row.regional ? &SplashScreen::noInternetDialog : &SplashScreen::iranWarningDialog));
        EXPECT_EQ(TimestampResolver::ServerTime, 0) << "the fallback never sets the server clock";
        // Time enough for a later step to begin if the run had gone on behind the dialog.
        RunFor(20.0);
        EXPECT_FALSE(log.Contains("SC:executing AssetDataFetcher"));
        StopClient();
    }
}

TEST_F(SplashRegionalTest, AVersionCheckUnansweredForThreeSecondsShowsTheRegionalWarning)
{
    // The server is restarted so that it runs with the new table, which places the client's
    // loopback address in the chosen country.
    config.countryTable = { { "127.0.0.1", "ir" } };
    RestartServer();
    // Set before StartClient, because each socket copies the pick when it is made. Only the read
    // of settings/v is lost; the defaults cover requests that have no op or path.
    lose = [](const nlohmann::json& request) {
        return request.value("op", "") == "get" && request.value("path", "") == "settings/v";
    };
    StartClient();
    ASSERT_TRUE(RunUntil([this] { return log.Contains("NeoInitialize..."); }));
    // The wait is measured from the log line that precedes the version check, in simulated time;
    // 0.3 s allows for frames and for the requests before it.
    const double asked = engine::Time::RealtimeSinceStartup();
    ASSERT_TRUE(RunUntil([this] { return IsShown(&SplashScreen::iranWarningDialog); }, 10.0));
    EXPECT_NEAR(engine::Time::RealtimeSinceStartup() - asked,
        SplashScreen::InitialDataFetcher::REGIONAL_WAIT_SECONDS, 0.3);
    EXPECT_EQ(UltimateAccountManager::instance().cachedCC, "ir");
    RunFor(15.0);
    EXPECT_FALSE(IsShown(&SplashScreen::noInternetDialog));
}

TEST_F(SplashScreenTest, AnExceptionEveryRunShowsTheDialogAfterThreeInARow)
{
    // A text where a number is expected makes every run throw at the same place until the setting
    // is mended.
    ServerSet("settings/rake", "ten");
    StartClient();
    ASSERT_TRUE(RunUntil([this] { return IsShown(&SplashScreen::noInternetDialog); }));
    // Three runs fail but only two waits of 2 s lie between them: the third failure opens the
    // dialog and schedules no further run.
    EXPECT_EQ(Count("InitializeError: "), 3u);
    EXPECT_EQ(Count("Retrying after 2 seconds"), 2u);
    RunFor(30.0);
    EXPECT_EQ(Count("InitializeError: "), 3u) << "no restart after the dialog";
    // The retry starts the count again; with the setting mended the run goes through.
    ServerSet("settings/rake", 10);
    Splash().InitializeAgain();
    ASSERT_TRUE(RunToLobby());
    EXPECT_TRUE(log.Contains("InitializedSuccessfully"));
}

TEST_F(SplashScreenTest, TwoStartsInARowLeaveOneRun)
{
    StartClient();
    // The first run has to be under way, so that the two calls below meet a running step and then
    // each other.
    ASSERT_TRUE(RunUntil([this] { return log.Contains("SC:executing InitialDataFetcher"); }));
    Splash().Initialize();
    Splash().Initialize();
    ASSERT_TRUE(RunToLobby());
    // Gives a run that was not stopped time to reach the lobby as well, which the two counts would
    // then show.
    RunFor(5.0);
    EXPECT_EQ(lobbyLoads, 1);
    EXPECT_EQ(Count("SC:executing NextLevelLoader"), 1u);
}

// The same leftover preference is planted twice, and only the second time together with
// cached-data. That key is what tells an installed game from a fresh one, so the leftover is wiped
// in the first pass and kept in the second.
TEST_F(SplashScreenTest, AFreshInstallStartsFromNothingAndALaterStartKeepsItsData)
{
    for (const bool installed : { false, true }) {
        SCOPED_TRACE(installed);
        std::filesystem::remove_all(clientFolder);
        {
            // A driver of its own gives access to the preferences in the client folder. The block
            // ends its life before StartClient makes the next driver on the same folder.
            engine::TestDriver earlier(engine::TestDriverOptions().DataFolder(clientFolder));
            AppPreferences::SetString("left-behind", "x");
            if (installed) {
                AppPreferences::SetString("cached-data", "{}");
            }
            AppPreferences::Save();
        }
        StartClient();
        // The wipe belongs to the very start of the run, so a few frames are enough to see it.
        RunFor(0.1);
        EXPECT_EQ(AppPreferences::HasKey("left-behind"), installed);
        StopClient();
    }
}

} // namespace
} // namespace account::testing
