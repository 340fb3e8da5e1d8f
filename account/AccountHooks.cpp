// Filling and clearing the lower layers' hooks.
#include "account/AccountHooks.h"

#include <chrono>

#include "account/MatchMakerHooks.h"
#include "account/PlayerInfoPanel.h"
#include "account/UltimateAccountManager.h"
#include "account/UserInfoLoader.h"
#include "core/Backgammon.h"
#include "core/CoreHooks.h"
#include "core/LevelUpManager.h"
#include "match/GameMatch.h"
#include "match/GameMatchHooks.h"
#include "match/MatchResult.h"

namespace {

// How long a picture download may take.
constexpr std::chrono::milliseconds PICTURE_TIMEOUT{ 10000 };

} // namespace

// Hooks that need the account hold a reference to it, so Clear must run before the account is
// destroyed. They ask it when called, not when installed, so a later sign-in or a new match shows
// up without another Fill.
void AccountHooks::Fill(UltimateAccountManager& account)
{
    // Gives three answers: no value without a current match, false while one is being played, true
    // once SetMatchResult has marked it finished.
    CoreHooks::currentMatchFinished = [&account]() -> std::optional<bool> {
        const auto match = account.currentMatch();
        return match ? std::optional<bool>(match->gameFinished) : std::nullopt;
    };
    CoreHooks::isFriendDuelSession = [] { return MatchMakerHooks::IsFriendRequestSession(); };
    LevelUpManager::resultUserXP = &MatchResult::UserXPOf;
    LevelUpManager::accountProfile
        = [&account]() -> std::shared_ptr<const DatabaseEntities::Profile> { return account.Profile(); };

    Backgammon::userCountryCode = [&account] {
        const auto profile = account.Profile();
        // Without a profile the country is an empty string, so callers need no null check but must
        // accept empty text.
        return profile ? profile->CountryCode : std::string();
    };
    Backgammon::getAssetByBoardId
        = [&account](std::string_view boardId) -> std::optional<Backgammon::BoardAsset> {
        const AssetInfo* asset = account.GetAssetByBoardId(boardId);
        // A board id without an asset yields no value. Otherwise the first part is a readable
        // label, such as "name: oak, hash: 1f", and the second is the bundle itself.
        if (asset == nullptr) {
            return std::nullopt;
        }
        return Backgammon::BoardAsset{ "name: " + asset->name + ", hash: " + asset->hash,
            asset->assetBundle };
    };
    Backgammon::facebookGlobalAccessToken = [&account] { return account.facebookGlobalAccessToken(); };
    Backgammon::httpGet = [&account](const std::string& url, Backgammon::HttpCompletion done) {
        account.Backend().Http().Get(url, PICTURE_TIMEOUT, std::move(done));
    };
    // A client id that is already set wins over the configured one. Clear leaves this text alone,
    // as it holds no reference to the account.
    if (Backgammon::googleWebClientId.empty()) {
        Backgammon::googleWebClientId = account.Backend().Configuration().identityClientId;
    }

    GameMatchHooks::userId = [&account] { return account.UserId(); };
    GameMatchHooks::defaultDice = [] { return UltimateAccountManager::DefaultDice(); };
    GameMatchHooks::profile = [&account] { return account.Profile(); };
    GameMatchHooks::selectedBoard = [&account] { return account.selectedBoard; };
    GameMatchHooks::currentMatch = [&account] { return account.currentMatch(); };
    // The gameplay screen's two panels share one loader on their canvas.
    GameMatchHooks::createPlayerPanel
        = [](engine::SceneObject& canvas, const std::string& name, float left, float top, bool user) {
              // The first panel adds the loader and the second finds it. Adding one without
              // looking would give each panel a loader of its own.
              auto* loader = canvas.GetComponent<UserInfoLoader>();
              if (loader == nullptr) {
                  loader = &canvas.AddComponent<UserInfoLoader>();
              }
              const PlayerInfoPanel::Parts parts = PlayerInfoPanel::Create(canvas, name, { left, top },
                  user ? PlayerInfoPanel::Side::User : PlayerInfoPanel::Side::Opponent);
              PlayerInfoPanel::Bind(*loader, parts);
              return parts.root;
          };
    GameMatchHooks::defaultDatabase = [&account] { return account.DefaultDatabase(); };
    GameMatchHooks::currentMatchesDatabase = [&account] { return account.currentMatchesDatabase(); };
}

// Undoes Fill. The core's hooks go together through Reset, while the others are emptied one by
// one, so a hook added to Fill outside CoreHooks also needs its line here, or it would keep a
// reference to an account that is gone.
void AccountHooks::Clear()
{
    CoreHooks::Reset();
    LevelUpManager::resultUserXP = nullptr;
    LevelUpManager::accountProfile = nullptr;
    Backgammon::userCountryCode = nullptr;
    Backgammon::getAssetByBoardId = nullptr;
    Backgammon::facebookGlobalAccessToken = nullptr;
    Backgammon::httpGet = nullptr;
    GameMatchHooks::userId = nullptr;
    GameMatchHooks::defaultDice = nullptr;
    GameMatchHooks::profile = nullptr;
    GameMatchHooks::selectedBoard = nullptr;
    GameMatchHooks::currentMatch = nullptr;
    GameMatchHooks::createPlayerPanel = nullptr;
    GameMatchHooks::defaultDatabase = nullptr;
    GameMatchHooks::currentMatchesDatabase = nullptr;
}
