// The match-maker's random searches: the checks of a board tap, the search
// routine that drives the dialog and waits, and the match routine that takes
// the stake, posts the request and reads the match once the server paired.
#include "online/MatchMaker.h"

#include <algorithm>
#include <chrono>

#include "account/AccountWrites.h"
#include "account/FTUE.h"
#include "account/GameAdManager.h"
#include "account/MatchMakerHooks.h"
#include "account/UltimateAccountManager.h"
#include "bots/Megalytics.h"
#include "core/AppPreferences.h"
#include "core/Backgammon.h"
#include "core/Constants.h"
#include "core/DatabaseEntities/Board.h"
#include "core/DatabaseEntities/Profile.h"
#include "core/Events.h"
#include "core/ExtensionMethods.h"
#include "core/Logger.h"
#include "match/GameController.h"
#include "match/GameMatch.h"
#include "match/GameMatchHooks.h"
#include "online/FindGameDialogs.h"
#include "online/FindGamePanel.h"
#include "online/MatchIdText.h"
#include "online/StakeEscrow.h"
#include "online/UserCoinBoardLimitation.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/popup/Popup.h"
#include "platform/ui/popup/PopupManager.h"

namespace Kestrune {
namespace {

// Returns the holder rather than the object, so HasInstance can look without creating and Release
// can empty it. A later instance() call then builds a new match-maker.
std::unique_ptr<MatchMaker>& Instance()
{
    static std::unique_ptr<MatchMaker> made;
    return made;
}

// An absent error is reported as a timeout, because a database wait that ran out leaves no error
// behind.
std::string ErrorDetails(const std::optional<realtime::DatabaseError>& error)
{
    return error ? error->ToString() : std::string("timed out");
}

std::exception_ptr ErrorOf(const std::optional<realtime::DatabaseError>& error)
{
    return std::make_exception_ptr(std::runtime_error(ErrorDetails(error)));
}

} // namespace

MatchMaker& MatchMaker::instance()
{
    auto& made = Instance();
    if (!made) {
        // The holder is filled only after the constructor has returned, so nothing the constructor
        // runs may call instance(): it would find the holder empty and start building another.
        made = std::make_unique<MatchMaker>();
    }
    return *made;
}

bool MatchMaker::HasInstance()
{
    return Instance() != nullptr;
}

void MatchMaker::Release()
{
    Instance().reset();
}

MatchMaker::MatchMaker()
{
    for (const auto& [id, seconds] : std::initializer_list<std::pair<const char*, float>>{
             { "b-01", 15 }, { "b-02", 25 }, { "b-03", 40 }, { "b-04", 50 }, { "b-05", 60 } }) {
        boardFindMatchTimeouts[id] = seconds;
    }
    // Covers "b-06" to "b-15", with a zero added below 10 to match the stored ids. Boards 6 to 10
    // search for 90 seconds and 11 to 15 for 120.
    for (int board = 6; board <= 15; ++board) {
        const std::string id = board < 10 ? "b-0" + std::to_string(board) : "b-" + std::to_string(board);
        boardFindMatchTimeouts[id] = board <= 10 ? 90.0F : 120.0F;
    }
    BoardLimitations = UserCoinBoardLimitation::Rules();
    localSubscription.Subscribe(Events::localEventHandlers, EventHandler::Of<&MatchMaker::HandleEvent>(this));
    sceneListener = engine::SceneLoader::Get().AddSceneChangedListener(
        [this](const engine::SceneInfo& from, const engine::SceneInfo& to) { OnSceneChanged(from, to); });
    FindGameDialogs::RegisterTemplates();
    FillHooks();
}

// The listener and the hooks capture this object, so they must be gone before it is. The engine
// may already have shut down by then, hence the HasInstance test before the scene loader is used.
MatchMaker::~MatchMaker()
{
    friendRequestListener.Remove();
    if (sceneListener != 0 && engine::Engine::HasInstance()) {
        engine::SceneLoader::Get().RemoveSceneChangedListener(sceneListener);
    }
    ClearHooks();
}

// Gives the account and match code access to the session through function objects. Each one reads
// gameSession when called, so it follows the current session. A new hook set here must also be
// cleared in ClearHooks.
void MatchMaker::FillHooks()
{
    MatchMakerHooks::currentMatch = [this] { return currentMatch(); };
    MatchMakerHooks::isFriendRequestSession = [this] { return gameSession && gameSession->isFriendRequest; };
    MatchMakerHooks::releaseCurrentSession = [this] { ReleaseCurrentSession(); };
    GameMatchHooks::sessionBoardId = [this]() -> std::optional<std::string> {
        if (gameSession && gameSession->board) {
            return gameSession->board->ID;
        }
        return std::nullopt;
    };
    GameMatchHooks::findGame
        = [this](std::shared_ptr<DatabaseEntities::Board> board) { FindGame(std::move(board)); };
    // Returns the popup of the dialog opened last, or an empty handle once that dialog is gone.
    GameMatchHooks::findGameDialog = [this]() -> engine::Handle<ui::Popup> {
        return panel ? panel->findGamePanel : engine::Handle<ui::Popup>();
    };
    GameMatchHooks::sessionFriendId = [this] {
        return gameSession && gameSession->friend_ ? gameSession->friend_->userId : std::string();
    };
    // A rematch goes to the partner of the last session, so that session must still be held after
    // its result.
    GameMatchHooks::requestRematch = [this](GameMatchHooks::RematchAnswers answers) {
        if (!gameSession || !gameSession->friend_) {
            Logger::LogWarning("MM: no duel partner for a rematch");
            return;
        }
        RequestMatchToAFriend(gameSession->friend_, nullptr, nullptr, std::move(answers.poorMeCallback),
            std::move(answers.poorFriendCallback));
    };
    GameMatchHooks::loadTestGame = [this] { SetTestGameSession(); };
}

void MatchMaker::ClearHooks()
{
    MatchMakerHooks::Reset();
    GameMatchHooks::sessionBoardId = nullptr;
    GameMatchHooks::findGame = nullptr;
    GameMatchHooks::findGameDialog = nullptr;
    GameMatchHooks::sessionFriendId = nullptr;
    GameMatchHooks::requestRematch = nullptr;
    GameMatchHooks::loadTestGame = nullptr;
}

std::shared_ptr<GameMatch> MatchMaker::currentMatch() const
{
    return gameSession ? gameSession->match : nullptr;
}

// "b-07" gives 90 seconds. A board not in the table falls back to requestTimeout.
float MatchMaker::SearchTimeOf(const std::string& boardId) const
{
    const auto found = boardFindMatchTimeouts.find(boardId);
    return found == boardFindMatchTimeouts.end() ? requestTimeout : found->second;
}

// One rule that bars the player is enough, and the check stops at the first. With no rules nobody
// is barred.
bool MatchMaker::IsLimited(
    const DatabaseEntities::Profile& profile, const DatabaseEntities::Board& board) const
{
    return std::any_of(BoardLimitations.begin(), BoardLimitations.end(),
        [&](const auto& rule) { return rule->IsLimited(profile, board); });
}

// The waits inside the dialog flow use this clock, which counts from startup. Session ids and the
// pairing deadline come from the local time below, so the two must not be compared with each
// other.
double MatchMaker::RealNow()
{
    return engine::Time::RealtimeSinceStartup();
}

std::int64_t MatchMaker::LocalSeconds()
{
    return ExtensionMethods::ToTimestampSeconds(engine::Time::LocalNow());
}

std::int64_t MatchMaker::LocalMilliseconds()
{
    return ExtensionMethods::ToTimestampMilliseconds(engine::Time::LocalNow());
}

// A routine that ends late calls this with its own session, and a newer session started meanwhile
// is left alone.
void MatchMaker::ClearSession(const std::shared_ptr<GameSession>& session)
{
    if (Owns(session)) {
        gameSession.reset();
    }
}

void MatchMaker::SetResult(const std::shared_ptr<GameSession>& session, MatchMakingResult outcome)
{
    // A routine of an older session never speaks for the current one.
    if (Owns(session)) {
        result = std::move(outcome);
    }
}

// Once the result is in, the session no longer counts as active and FindGame accepts a new tap.
// The object itself stays, because the rematch and board hooks still read its friend and board.
void MatchMaker::HandleEvent(EventSender /*sender*/, int eventId, const std::any& /*data*/)
{
    if (eventId == Events::GAME_RESULT && gameSession) {
        gameSession->mState = GameSession::RESULT_HANDLED;
    }
}

void MatchMaker::OnSceneChanged(const engine::SceneInfo& /*from*/, const engine::SceneInfo& to)
{
    // Back at the splash (a long pause, a ban, a sign-out): a session left from
    // the match before would refuse every later search.
    if (to.buildIndex == Constants::MAIN_SCENE_INDEX) {
        RecoverHeldStake();
    }
    // Only a session still searching gets its stake back; in a matched one the stake already
    // belongs to the match. A search routine still running keeps its own reference to the session
    // and finds that it no longer owns it.
    if (to.buildIndex == Constants::SPLASH_SCENE_INDEX && gameSession) {
        Logger::Log("MM: releasing the session left at the splash");
        if (gameSession->isSearching()) {
            GiveBackStake(gameSession);
        }
        gameSession.reset();
        panel = {};
    }
}

// Keeps the stake of a running search in the preferences, so that it can be returned if the app
// ends before the search does. Zero or less deletes the note. The save is immediate for the same
// reason.
void MatchMaker::NoteHeldStake(std::int64_t amount)
{
    if (amount > 0) {
        AppPreferences::SetLong(HELD_STAKE_KEY, amount);
    } else {
        AppPreferences::DeleteKey(HELD_STAKE_KEY);
    }
    AppPreferences::Save();
}

// Works on the session passed in, not on the current one, so a replaced search can still return
// its own stake. Clearing the note keeps RecoverHeldStake from paying the same stake a second
// time.
void MatchMaker::GiveBackStake(const std::shared_ptr<GameSession>& session)
{
    if (session && session->escrow) {
        session->escrow->Refund();
        NoteHeldStake(0);
    }
}

// Pays back a stake noted by a search that never finished. It does nothing while any session is
// held, because the note may then belong to that session, or before sign-in, when there is no
// account to pay.
void MatchMaker::RecoverHeldStake()
{
    if (gameSession || !AppPreferences::HasKey(HELD_STAKE_KEY) || !UltimateAccountManager::HasInstance()
        || !UltimateAccountManager::instance().IsAuthenticated()) {
        return;
    }
    const std::int64_t held = AppPreferences::GetLong(HELD_STAKE_KEY, 0);
    // The note is removed before the coins are added, so a repeated call cannot pay it twice.
    NoteHeldStake(0);
    if (held > 0) {
        Logger::Log("MM: giving back the stake of an unfinished search: " + std::to_string(held));
        AccountWrites::AddCoins(UltimateAccountManager::instance(), held);
    }
}

// Gives nothing back here. A SearchRoutine still waiting sees that its session is no longer the
// current one and returns the stake itself.
void MatchMaker::ReleaseCurrentSession()
{
    gameSession.reset();
}

// --- The board tap ----------------------------------------------------------------

void MatchMaker::FindGame(
    std::shared_ptr<DatabaseEntities::Board> board, engine::Handle<ui::Popup> unlockBoardPanel)
{
    // One search at a time: a session that is searching or matched refuses the tap, while one that
    // is cancelled or has its result is simply replaced below.
    if (gameSession && gameSession->isActive()) {
        Logger::LogWarning("MM: another matchmaking session is active right now!!!");
        return;
    }
    auto& account = UltimateAccountManager::instance();
    // Without a board from the caller, the one last selected is searched for.
    if (!board) {
        board = account.selectedBoard;
    }
    if (!board) {
        return;
    }
    // Raised before the checks below, so listeners hear of the selection even when the board turns
    // out to be locked or too expensive.
    Events::ariseHandlers<Events::BACKGAMMOM_ITEM_SELECTED>(this, board);
    if (account.IsBoardLocked(board.get())) {
        return;
    }
    // A board not yet bought never starts a search. The unlock panel opens only if gems can
    // activate the board and the caller passed a panel.
    if (!account.IsBoardPurchased(*board)) {
        if (UltimateAccountManager::IsBoardActivateableByGem(*board) && unlockBoardPanel) {
            unlockBoardPanel->Show();
        }
        return;
    }
    const auto profile = account.Profile();
    if (!profile) {
        Logger::LogWarning("MM: no profile to search with");
        return;
    }
    // An early check against the profile held here; TakeStake later tests the stored balance. A
    // balance equal to the price passes, so 500 coins are enough for a stake of 500.
    if (profile->CoinBalance < board->Price) {
        Logger::Log("NoEnoughCoins ...");
        // A shouldHideAdsFromUser function set in dialogs takes precedence over the ad manager;
        // with neither present, ads are not hidden.
        const bool hideAds = dialogs.shouldHideAdsFromUser
            ? dialogs.shouldHideAdsFromUser()
            : GameAdManager::instance != nullptr && GameAdManager::instance->ShouldHideAdsFromUser();
        // A player who sees no ads is sent to the store on the main scene, or back to the main
        // scene from gameplay. Others get the not-enough-money popup.
        if (hideAds) {
            if (Constants::isMainScene() && dialogs.showStoreDialog) {
                dialogs.showStoreDialog();
            } else if (Constants::isGameplayScene()) {
                LeaveGameplayScene();
            }
            return;
        }
        LeaveGameplayScene();
        ShowPopup(NOT_ENOUGH_MONEY_POPUP);
        return;
    }
    if (IsLimited(*profile, *board)) {
        if (Constants::isMainScene() && dialogs.showRestrictUsersDialog) {
            dialogs.showRestrictUsersDialog();
        } else {
            LeaveGameplayScene();
        }
        return;
    }
    // Must come before gameSession is set below, since it does nothing while a session is held.
    // Afterwards the new stake would overwrite the old note.
    RecoverHeldStake();
    incrementalId = LocalSeconds();
    auto session = std::make_shared<GameSession>();
    session->id = incrementalId;
    session->board = board;
    session->mState = GameSession::SEARCHING;
    gameSession = session;
    // The routine shares ownership of the session, so the session outlives a release or
    // replacement until the routine has ended.
    Events::LaunchRoutine(SearchRoutine(session));
}

// Changes only the state. The routines check it at their waits, then close the dialog and return
// any stake. A matched session cannot be cancelled, because its stake is already in play.
void MatchMaker::CancelFindGame()
{
    if (!gameSession) {
        return;
    }
    if (gameSession->state() != GameSession::SEARCHING) {
        Logger::Log("MM: Cannot cancel the game: " + std::to_string(gameSession->state()));
        return;
    }
    Logger::Log("MM: GameCanceled");
    incrementalId = 0;
    gameSession->mState = GameSession::CANCELLED;
}

// Builds a session that is already matched against a generated bot, with no search, dialog or
// stake. Without an escrow, GiveBackStake has nothing to return for it.
void MatchMaker::SetTestGameSession()
{
    auto board = std::make_shared<DatabaseEntities::Board>();
    board->ID = "01";
    board->Name = "Turkey";
    board->Price = 500;
    board->ActionTime = 30;
    board->GlobalTime = 60;
    board->DoubleCount = 4;
    auto session = std::make_shared<GameSession>();
    session->id = 1;
    session->board = board;
    session->mState = GameSession::MATCHED;
    session->match = std::make_shared<GameMatch>(GameMatch::OpponentKind::Bot,
        std::make_shared<DatabaseEntities::Profile>(bots::Megalytics::GenerateProfile(*board)));
    gameSession = session;
    UltimateAccountManager::instance().selectedBoard = board;
}

// --- Dialogs and scenes --------------------------------------------------------------

engine::Handle<FindGamePanel> MatchMaker::OpenDialog(const char* popupName, const char* objectName)
{
    // The handle is remembered for the findGameDialog hook; the caller gets the same one.
    panel = FindGameDialogs::Open(popupName, objectName);
    return panel;
}

void MatchMaker::HideDialog(const engine::Handle<FindGamePanel>& dialog) const
{
    if (dialog) {
        dialog->Hide();
    }
}

// Does nothing outside the gameplay scene, so ending paths can call it without asking where the
// player is.
void MatchMaker::LeaveGameplayScene()
{
    if (Constants::isGameplayScene()) {
        engine::SceneLoader::Get().Load(std::string(Constants::MAIN_SCENE));
    }
}

void MatchMaker::ShowPopup(const char* name)
{
    if (!ui::UiSystem::HasInstance()) {
        return;
    }
    if (ui::Popup* popup = ui::UiSystem::Instance().GetPopups().Fetch(name, FIND_GAME_CANVAS)) {
        popup->Show();
    }
}

// --- The search -------------------------------------------------------------------------

engine::Routine MatchMaker::CancelWindow(
    std::shared_ptr<GameSession> session, engine::Handle<FindGamePanel> dialog, bool& goOn)
{
    // Set to false first, so each early return means stop. The caller awaits this routine
    // directly, which keeps the variable behind the reference alive; the routine must not be
    // launched on its own.
    goOn = false;
    const double opened = RealNow();
    // Ends on the first of three things: the session was replaced, it was cancelled, or
    // findGameDelay has passed. Nothing has been taken from the player up to here.
    auto window = engine::WaitUntil([this, session, opened] {
        return !Owns(session) || !session->isSearching() || RealNow() >= opened + findGameDelay;
    });
    co_await window;
    Logger::Log("MM: not cancelable");
    // From here on the player can no longer press Cancel, as the stake is about to be taken.
    if (dialog && dialog->findGameCancelButton) {
        dialog->findGameCancelButton->SetActive(false);
    }
    if (Owns(session) && session->isSearching()) {
        co_await engine::WaitRealSeconds(PREPARE_SECONDS);
    }
    // Asked again after the pause, because the session may have been cancelled or replaced during
    // it.
    if (!Owns(session) || !session->isSearching()) {
        // Cancelled before anything was taken: the dialog closes, nothing else.
        HideDialog(dialog);
        LeaveGameplayScene();
        ClearSession(session);
        co_return;
    }
    goOn = true;
}

// Drives the dialog while MatchRoutine, launched beside it, does the database work. The two meet
// only in result and in the session's state and match id.
engine::Routine MatchMaker::SearchRoutine(std::shared_ptr<GameSession> session)
{
    // Drops the outcome of an earlier search; otherwise the wait below would end at once with an
    // old match.
    result.reset();
    const auto dialog = OpenDialog(RANDOM_POPUP, RANDOM_DIALOG_NAME);
    if (dialog) {
        dialog->MatchMaking();
        dialog->ShowBoard(*session->board);
    }
    bool goOn = false;
    co_await CancelWindow(session, dialog, goOn);
    if (!goOn) {
        co_return;
    }
    const float searchSeconds = SearchTimeOf(session->board->ID);
    // Launched, not awaited: this routine must stay free to react to a cancel, a replaced session
    // or the guard while the match routine is held up by the database.
    Events::LaunchRoutine(MatchRoutine(session, searchSeconds));
    // The guard covers the wait before pairing only (both database waits, the
    // search time and the grace); once paired, the match routine's reads are
    // bounded by their own limits and its result is awaited.
    const double guard = RealNow() + 2 * DATABASE_WAIT_SECONDS + searchSeconds + LATE_MATCH_ID_SECONDS;
    // A cancel or the guard ends the wait only while there is no match id. Once one has arrived,
    // the wait lasts until a result is set or the session is replaced.
    auto searching = engine::WaitUntil([this, session, guard] {
        return !Owns(session) || result.has_value() || (!session->isSearching() && session->matchId.empty())
            || (session->matchId.empty() && RealNow() > guard);
    });
    co_await searching;
    const bool timedOut = !result && RealNow() > guard;
    Logger::Log(timedOut ? "MM: End of MatchMaking due to timeout" : "MM: End of MatchMaking");
    // Success alone is not enough: the session must still be the current one and still searching,
    // or a cancelled player would be put into a match.
    if (result && result->isSuccess && Owns(session) && session->isSearching()) {
        co_await StartMatch(session, result->match, dialog, false);
        co_return;
    }
    // Each ending without a match comes through here: failure, guard, cancel or a replaced
    // session. The stake goes back through the session itself, and ClearSession spares a newer
    // one.
    GiveBackStake(session);
    HideDialog(dialog);
    LeaveGameplayScene();
    ClearSession(session);
    Events::ariseHandlers<Events::FIND_GAME_ERROR>(this);
}

// Turns a found match into a running one: marks the session, plays the countdown, waits for the
// scene, then hides the dialog and announces the start. The countdown must be over before the
// dialog hides.
engine::Routine MatchMaker::StartMatch(std::shared_ptr<GameSession> session, std::shared_ptr<GameMatch> match,
    engine::Handle<FindGamePanel> dialog, bool duelAccepted)
{
    UltimateAccountManager::instance().selectedBoard = session->board;
    NoteHeldStake(0); // the stake is in the match now
    // From here CancelFindGame refuses and FindGame rejects further taps until the result comes
    // in.
    session->mState = GameSession::MATCHED;
    session->match = match;
    float countdown = 0;
    if (dialog) {
        if (duelAccepted) {
            dialog->DuelAccepted();
        }
        countdown = dialog->MatchFound(*match);
    } else {
        // No dialog to load the scene (no screen): load it as the dialog would.
        countdown = 3.0F + 2.0F;
        ExtensionMethods::DoAfter(FindGamePanel::SCENE_LOAD_DELAY,
            [] { engine::SceneLoader::Get().LoadInBackground(std::string(Constants::GAMEPLAY_SCENE)); });
    }
    Events::ariseHandlers<Events::GAME_FOUND>(this);
    co_await engine::WaitRealSeconds(countdown);
    // The match starts only from a loaded scene: its flow waits for this
    // dialog's hiding, and the bot for GAME_STARTS.
    const double sceneLimit = RealNow() + SCENE_WAIT_SECONDS;
    // Needs both the scene and its game controller, as the scene can be current before the
    // controller is there. The limit keeps a failed load from holding the routine for good.
    auto sceneLoaded = engine::WaitUntil([sceneLimit] {
        return (Constants::isGameplayScene() && GameMatchHooks::GameController()) || RealNow() > sceneLimit;
    });
    co_await sceneLoaded;
    if (!Constants::isGameplayScene()) {
        Logger::LogWarning("MM: the gameplay scene did not load in time");
    }
    HideDialog(dialog);
    Events::ariseHandlers<Events::GAME_STARTS>(this);
}

// Sets taken only if the search may go on. On failure it has already stored the result, so the
// caller just returns.
engine::Routine MatchMaker::TakeStake(std::shared_ptr<GameSession> session, const char* logLine, bool& taken)
{
    taken = false;
    auto& account = UltimateAccountManager::instance();
    // The match id of an earlier match goes first: writes apply in order, so
    // the match-id watcher attached later never sees it.
    (void)account.UserReference("profile/cm").RemoveValueAsync();
    // The escrow is stored in the session at once, before its answer is known, so GiveBackStake
    // can reach it however the search ends.
    session->escrow = StakeEscrow::Take(account.UserReference("profile/bC"), session->board->Price);
    Logger::Log(logLine);
    co_await ExtensionMethods::WaitFor(session->escrow->Taking(), DATABASE_WAIT_SECONDS);
    // Failed carries the database error into the result. Short means the stored balance was below
    // the stake and gives a failure without an error.
    switch (session->escrow->GetOutcome()) {
    case StakeEscrow::Outcome::Failed:
        SetResult(session, MatchMakingResult::Failure(ErrorOf(session->escrow->Taking().Error())));
        co_return;
    case StakeEscrow::Outcome::Short:
        Logger::LogWarning("MM: the stored balance does not cover the stake");
        SetResult(session, MatchMakingResult::Failure());
        co_return;
    case StakeEscrow::Outcome::Pending:
        // Not answered in time: taken as done; a late taking is given back on failure.
    case StakeEscrow::Outcome::Taken:
        break;
    }
    // Noted only when the taking is confirmed. A pending one may still turn out not to have
    // happened, and recovery would then pay out coins that never left the balance.
    if (session->escrow->GetOutcome() == StakeEscrow::Outcome::Taken) {
        NoteHeldStake(session->board->Price);
    }
    taken = true;
}

// The caller must remove the returned listener. The callback owns a reference to the session and a
// copy of the user id, so it depends on neither the match-maker nor the caller's locals.
backend::ListenerHandle MatchMaker::WatchMatchId(const std::shared_ptr<GameSession>& session)
{
    auto& account = UltimateAccountManager::instance();
    const std::string userId = account.UserId();
    return account.UserReference("profile/cm")
        .OnValueChanged([session, userId](const backend::DatabaseEvent& event) {
            // The first accepted id stays: later changes of the field must not move a session to
            // another match while OpenMatch is reading it.
            if (event.error || !session->matchId.empty()) {
                return;
            }
            const backend::Value value = event.snapshot.GetValue();
            // The kind is tested before AsText. A missing or empty value is normal here, since
            // TakeStake has just removed the field.
            if (value.Kind() != backend::ValueKind::Text || value.AsText().empty()) {
                return;
            }
            if (const auto matchId = MatchIdText::Accept(value.AsText(), userId)) {
                Logger::Log("MM: CM Changed: " + *matchId);
                session->matchId = *matchId;
            } else {
                Logger::LogWarning("MM: ignored a match id not of this player: " + value.AsText());
            }
        });
}

// goOn true does not mean paired: with an empty match id it means that the deadline passed and the
// caller may turn to a bot. On false the failure is already stored.
engine::Routine MatchMaker::WaitForMatchId(std::shared_ptr<GameSession> session,
    std::function<bool()> pastDeadline, std::function<void()> waitEnded, bool& goOn)
{
    goOn = false;
    auto watcher = WatchMatchId(session);
    auto pairing = engine::WaitUntil([this, session, pastDeadline] {
        return !Owns(session) || !session->isSearching() || !session->matchId.empty() || pastDeadline();
    });
    co_await pairing;
    // Runs as soon as the wait ends and before the grace period, so the request is withdrawn first
    // while an id already on its way can still be taken.
    waitEnded();
    if (!Owns(session) || (!session->isSearching() && session->matchId.empty())) {
        watcher.Remove();
        SetResult(session, MatchMakingResult::Failure());
        co_return;
    }
    if (session->matchId.empty()) {
        // A match id written just after the deadline is still taken.
        co_await engine::WaitRealSeconds(LATE_MATCH_ID_SECONDS);
    }
    watcher.Remove();
    goOn = true;
}

// Runs the steps in a fixed order: stake, request, wait for the server, then the match or a bot.
// An ending without a match stores a failure, and SearchRoutine returns the stake.
engine::Routine MatchMaker::MatchRoutine(std::shared_ptr<GameSession> session, float searchSeconds)
{
    auto& account = UltimateAccountManager::instance();
    const auto board = session->board;
    const std::string userId = account.UserId();
    const auto profile = account.Profile();
    bool taken = false;
    co_await TakeStake(session, "MR: UpdatingProfile", taken);
    if (!taken) {
        Logger::LogError("MR:FindGameError " + ErrorDetails(session->escrow->Taking().Error()));
        co_return;
    }
    // The stake wait may have outlasted the session. Stopping here keeps a cancelled player out of
    // the request queue.
    if (!Owns(session) || !session->isSearching()) {
        SetResult(session, MatchMakingResult::Failure());
        co_return;
    }
    bool forceBot = false;
    try {
        forceBot = profile && FTUE::ForceBot(*profile, account.Stat().get());
    } catch (const std::exception& error) {
        // No server time yet: nothing is forced.
        Logger::LogWarning(std::string("MM: first-days policy unknown: ") + error.what());
    }
    const auto request = account.DefaultDatabase().GetReference("requests/" + board->ID + "/" + userId);
    // A forced bot game posts no request, so the server has nothing to pair, yet the search below
    // still runs its usual time.
    if (!forceBot) {
        const auto write = request.SetValueAsync(true);
        co_await ExtensionMethods::WaitFor(write, DATABASE_WAIT_SECONDS);
        // Only an answered failure ends the search. A write still unanswered after the wait is
        // taken as on its way.
        if (write.IsCompleted() && !write.IsCompletedSuccessfully()) {
            Logger::LogError("MR:CantAddRequestToQueue " + ErrorDetails(write.Error()));
            SetResult(session, MatchMakingResult::Failure(ErrorOf(write.Error())));
            co_return;
        }
    }
    // The request may be written by now, so it has to be removed, or the server could pair a
    // player who has left.
    if (!Owns(session) || !session->isSearching()) {
        (void)request.RemoveValueAsync();
        SetResult(session, MatchMakingResult::Failure());
        co_return;
    }
    // Milliseconds of local time: the 15 seconds of "b-01" add 15000. The cast comes first, so a
    // fraction of a second would be dropped.
    const std::int64_t deadline = LocalMilliseconds() + static_cast<std::int64_t>(searchSeconds) * 1000;
    const std::function<bool()> pastDeadline = [deadline] { return LocalMilliseconds() > deadline; };
    const std::function<void()> waitEnded = [forceBot, request] {
        if (!forceBot) {
            (void)request.RemoveValueAsync();
        }
    };
    bool goOn = false;
    co_await WaitForMatchId(session, pastDeadline, waitEnded, goOn);
    if (!goOn) {
        co_return;
    }
    // A match id wins even over a forced bot, since by then the server has paired the player with
    // somebody.
    if (!session->matchId.empty()) {
        co_await OpenMatch(session);
        co_return;
    }
    Logger::Log("MM: match not generated: going with bot if enabled");
    // With bots disabled for the board, an unpaired search fails and the stake goes back; a forced
    // bot game ignores that setting.
    if (!forceBot && !account.IsMegaEnabled(board->ID)) {
        SetResult(session, MatchMakingResult::Failure());
        co_return;
    }
    auto botProfile = std::make_shared<DatabaseEntities::Profile>(bots::Megalytics::GenerateProfile(*board));
    SetResult(session,
        MatchMakingResult::Success(std::make_shared<GameMatch>(GameMatch::OpponentKind::Bot, botProfile)));
    // Marked only once the bot match has been handed over, so a search that failed earlier does
    // not use up the forced game.
    if (profile) {
        FTUE::MarkAsForceBotPlayed(*profile);
    }
}

// Needs an accepted match id, since the id becomes part of the database path. It reads the match
// first, because only the match tells which opponent profile to load.
engine::Routine MatchMaker::OpenMatch(std::shared_ptr<GameSession> session)
{
    auto& account = UltimateAccountManager::instance();
    const std::string matchId = session->matchId;
    // Duels and random matches are kept in different databases, so the kind of session decides
    // where the id is looked up.
    backend::Database matches
        = session->isFriendRequest ? account.cloudDuelMatchesDB : account.cloudMatchesDB;
    const auto match = matches.GetReference("matches/" + matchId);
    (void)match.Child("stat").SetRawJsonValueAsync(
        R"({"b":)" + std::to_string(session->board->Price) + R"(,"w":""})");
    co_await engine::NextFrame();

    const auto record = match.GetValueAsync();
    co_await ExtensionMethods::WaitFor(record, DATABASE_WAIT_SECONDS);
    // Besides a failed or late read, a read that succeeds but finds no record also counts as a
    // failure.
    if (!record.IsCompletedSuccessfully() || !record.Result().Exists()) {
        Logger::LogError("MM: FetchMatchError: "
            + (record.IsCompletedSuccessfully() ? std::string("no match record")
                                                : ErrorDetails(record.Error())));
        SetResult(session, MatchMakingResult::Failure(ErrorOf(record.Error())));
        co_return;
    }
    std::shared_ptr<GameMatch> game;
    try {
        // Building the match from the record can throw. The exception is caught here and passed on
        // as a failure, so SearchRoutine gets its answer and returns the stake.
        game = std::make_shared<GameMatch>(matchId, record.Result());
    } catch (const std::exception& error) {
        Logger::LogError(std::string("MM: FetchMatchError: ") + error.what());
        SetResult(session, MatchMakingResult::Failure(std::current_exception()));
        co_return;
    }
    const auto opponent = account.DefaultDatabase()
                              .GetReference("users/" + game->GetOpponentId() + "/profile")
                              .GetValueAsync();
    co_await ExtensionMethods::WaitFor(opponent, DATABASE_WAIT_SECONDS);
    // The opponent's profile is required: without it the whole match fails, rather than starting
    // against an unknown player.
    if (!opponent.IsCompletedSuccessfully() || !opponent.Result().Exists()) {
        Logger::LogError("MM: CantFetchOpponentProfile " + ErrorDetails(opponent.Error()));
        SetResult(session, MatchMakingResult::Failure(ErrorOf(opponent.Error())));
        co_return;
    }
    try {
        game->SetOpponentProfile(std::make_shared<DatabaseEntities::Profile>(opponent.Result()));
    } catch (const std::exception& error) {
        Logger::LogError(std::string("MM: CantFetchOpponentProfile ") + error.what());
        SetResult(session, MatchMakingResult::Failure(std::current_exception()));
        co_return;
    }
    Logger::Log("MM: Match successfully created");
    // Stored last, when both the match and its opponent are complete, because SearchRoutine starts
    // the match as soon as it sees a result.
    SetResult(session, MatchMakingResult::Success(game));
}

} // namespace Kestrune
