// The match-maker's friend duels: the request and its wait on the
// requester's side, the listener for incoming requests, and the receiver's
// acceptance or rejection. A duel is played for the third board's price and
// has no bot; deadlines of a request run on the server's clock.
#include <cctype>

#include "account/UltimateAccountManager.h"
#include "core/Constants.h"
#include "core/DatabaseEntities/Board.h"
#include "core/DatabaseEntities/Profile.h"
#include "core/Events.h"
#include "core/ExtensionMethods.h"
#include "core/LevelUpManager.h"
#include "core/Logger.h"
#include "core/TimestampResolver.h"
#include "match/GameMatch.h"
#include "online/FindGamePanel.h"
#include "online/MatchMaker.h"
#include "online/StakeEscrow.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/ui/popup/Popup.h"

namespace Kestrune {
namespace {

// Letters in the order of the invariant culture: without case, digits first.
int Primary(unsigned char c)
{
    // Letters rank by their lower-case form, so 'b' and 'B' both give 11, after the digits 0 to 9.
    // Other characters start at 100, which keeps them behind the letters: '_' is 95 and gives 195.
    return std::isdigit(c) ? c - '0' : std::isalpha(c) ? 10 + (std::tolower(c) - 'a') : 100 + c;
}

// A friend from the public profile public/<userId>; throws on a record missing a key.
FriendItemModel FriendFrom(const std::string& userId, const backend::DataSnapshot& record)
{
    // A missing key and a value of another kind both throw, so a half-filled model never leaves
    // this function. IncomingRequest catches the exception and drops the request.
    auto text = [&](const char* key) {
        const auto value = record.Child(key).GetValue();
        if (value.Kind() != backend::ValueKind::Text) {
            throw std::invalid_argument(std::string("public profile without ") + key);
        }
        return value.AsText();
    };
    auto number = [&](const char* key) -> std::int64_t {
        const auto value = record.Child(key).GetValue();
        if (value.Kind() != backend::ValueKind::Integer) {
            throw std::invalid_argument(std::string("public profile without ") + key);
        }
        return value.AsInteger();
    };
    FriendItemModel model;
    model.userId = userId;
    model.name = text("n");
    model.avatarId = text("aId");
    model.countryCode = text("cc");
    model.xp = number("xp");
    model.llt = number("llt");
    // The one optional key: a missing or non-text value becomes an empty string instead of
    // rejecting the whole profile.
    const auto fb = record.Child("fb").GetValue();
    model.fb = fb.Kind() == backend::ValueKind::Text ? fb.AsText() : std::string();
    return model;
}

// Besides telling duels from random searches, this guarantees a friend_ that callers may
// dereference.
bool IsDuelWith(const std::shared_ptr<GameSession>& session)
{
    return session && session->isFriendRequest && session->friend_;
}

} // namespace

// Compares in three passes: rank, then length, then case. "Ab" comes before "abc" because length
// decides before case is looked at. Equal strings give false. Each device calls it with its own id
// first, so for two different ids exactly one side gets true.
bool MatchMaker::SortsBefore(const std::string& first, const std::string& second)
{
    const std::size_t common = std::min(first.size(), second.size());
    for (std::size_t i = 0; i < common; ++i) {
        const int a = Primary(static_cast<unsigned char>(first[i]));
        const int b = Primary(static_cast<unsigned char>(second[i]));
        if (a != b) {
            return a < b;
        }
    }
    if (first.size() != second.size()) {
        return first.size() < second.size();
    }
    // Reached with equal length and equal ranks, so the strings can differ in letter case alone.
    // For "ab" and "aB" the second character decides, and "ab" comes first.
    for (std::size_t i = 0; i < common; ++i) {
        const bool lowerA = std::islower(static_cast<unsigned char>(first[i])) != 0;
        const bool lowerB = std::islower(static_cast<unsigned char>(second[i])) != 0;
        if (lowerA != lowerB) {
            return lowerA;
        }
    }
    return false;
}

// The value is in milliseconds, which is why every deadline compared with it adds duelTimeout *
// 1000. Using the server's clock lets both devices judge the same request time even when their
// local clocks disagree.
std::int64_t MatchMaker::ServerNow()
{
    return TimestampResolver::GetServerCurrentTimestamp();
}

std::shared_ptr<DatabaseEntities::Board> MatchMaker::friendMatchRequestBoard() const
{
    const auto boards = UltimateAccountManager::instance().Boards();
    // An unloaded catalogue is treated like a short one. Index 2 needs at least three entries, so
    // a size of 2 is refused.
    if (!boards || boards->size() <= DUEL_BOARD_INDEX) {
        return nullptr;
    }
    return (*boards)[DUEL_BOARD_INDEX];
}

// Both sides address the same entry by swapping the arguments: the requester passes the friend
// first and itself second, the receiver passes itself first. A wrong order would write the answer
// where nobody listens.
std::string MatchMaker::DuelEntryPath(const std::string& target, const std::string& requester) const
{
    const auto board = friendMatchRequestBoard();
    return "requests-friends/" + (board ? board->ID : std::string()) + "/" + target + "/" + requester;
}

// --- The requester ------------------------------------------------------------------

void MatchMaker::RequestMatchToAFriend(std::shared_ptr<FriendItemModel> friendItem,
    std::function<void()> userLowLevelCallback, std::function<void()> friendLowLevelCallback,
    std::function<void()> poorMeCallback, std::function<void()> poorFriendCallback)
{
    auto call = [](const std::function<void()>& callback) {
        if (callback) {
            callback();
        }
    };
    // Any existing session blocks a duel, even one that is no longer active; the state decides
    // just whether a warning is logged.
    if (gameSession) {
        if (gameSession->isActive()) {
            Logger::LogWarning("MM: another matchmaking session is active right now!!!");
        }
        return;
    }
    const auto board = friendMatchRequestBoard();
    if (!board || !friendItem) {
        Logger::LogWarning("MM: duels are off: the catalogue has fewer than three boards");
        return;
    }
    // The checks that need no database access run first, and each ends the request, so at most one
    // of the four callbacks is called. The friend's coins need a read and are left to
    // FriendBalanceCheck.
    const auto profile = UltimateAccountManager::instance().Profile();
    if (!profile || profile->CoinBalance < board->Price) {
        Logger::LogWarning("MM: NoEnoughCoins ...");
        call(poorMeCallback);
        return;
    }
    if (LevelUpManager::instance().level < duelLevelLimit) {
        call(userLowLevelCallback);
        return;
    }
    if (LevelUpManager::XPsToLevel(friendItem->xp) < duelLevelLimit) {
        call(friendLowLevelCallback);
        return;
    }
    Events::LaunchRoutine(FriendBalanceCheck(std::move(friendItem), board, std::move(poorFriendCallback)));
}

// The pointers and the callback are taken by value because the routine outlives its caller across
// the wait.
engine::Routine MatchMaker::FriendBalanceCheck(std::shared_ptr<FriendItemModel> friendItem,
    std::shared_ptr<DatabaseEntities::Board> board, std::function<void()> poorFriendCallback)
{
    const auto read = UltimateAccountManager::instance()
                          .DefaultDatabase()
                          .GetReference("users/" + friendItem->userId + "/profile/bC")
                          .GetValueAsync();
    co_await ExtensionMethods::WaitFor(read, DATABASE_WAIT_SECONDS);
    // A failed or late read ends the request without a callback. The session is tested again
    // because another search or duel may have begun during the wait, and BeginDuelSession would
    // overwrite it.
    if (!read.IsCompletedSuccessfully() || gameSession) {
        co_return;
    }
    const auto balance = read.Result().GetValue();
    // A balance that is absent or not an integer counts as too small, so no duel is offered on an
    // unknown balance.
    if (balance.Kind() != backend::ValueKind::Integer || balance.AsInteger() < board->Price) {
        Logger::Log("MM: friend is poor");
        if (poorFriendCallback) {
            poorFriendCallback();
        }
        co_return;
    }
    Logger::Log("MM: requesting duel");
    Events::LaunchRoutine(
        RequesterRoutine(BeginDuelSession(board, friendItem, LocalSeconds(), GameSession::SEARCHING)));
}

// Replaces gameSession without looking at the old one, so callers must first make sure there is
// none. The id differs by side: local seconds for the requester, the request time in milliseconds
// for the receiver, where AcceptRoutine uses it to compute the expiry.
std::shared_ptr<GameSession> MatchMaker::BeginDuelSession(std::shared_ptr<DatabaseEntities::Board> board,
    std::shared_ptr<FriendItemModel> friendItem, std::int64_t id, int state)
{
    incrementalId = id;
    auto session = std::make_shared<GameSession>();
    session->id = id;
    session->board = std::move(board);
    session->isFriendRequest = true;
    session->friend_ = std::move(friendItem);
    session->mState = state;
    gameSession = session;
    return session;
}

// Drives the dialog side of a request while RequestRoutine does the database work beside it. The
// two meet in the session's state and in result: this routine waits on them, then starts the match
// or refunds and closes.
engine::Routine MatchMaker::RequesterRoutine(std::shared_ptr<GameSession> session)
{
    // The result belongs to the match-maker, not to the session; one left from an earlier search
    // would end the wait below at once.
    result.reset();
    const auto dialog = OpenDialog(DUEL_REQUESTER_POPUP, DUEL_REQUESTER_POPUP);
    if (dialog) {
        dialog->ShowData(*session->friend_, duelTimeout);
        dialog->ShowBoard(*session->board);
        if (dialog->findGamePanel) {
            dialog->findGamePanel->Show();
        }
        dialog->StartDuelTimer(duelTimeout);
    }
    bool goOn = false;
    co_await CancelWindow(session, dialog, goOn);
    if (!goOn) {
        co_return;
    }
    // Launched rather than awaited, so a cancel or a rejection can end the wait here while a
    // database call is still pending.
    Events::LaunchRoutine(RequestRoutine(session));
    // Before the request is written the database waits bound the wait; after,
    // the friend may answer until the request's time plus the duel's life on
    // the server's clock, and the match id may come a little later.
    const double writesEnd = RealNow() + 2 * DATABASE_WAIT_SECONDS;
    // With the default 20 seconds this gives 20,500 ms, half a second more than the deadline in
    // DuelMatchWait, which leaves room for a match id that arrives late.
    const std::int64_t lifeMs = static_cast<std::int64_t>(duelTimeout * 1000) + 500;
    auto waiting = engine::WaitUntil([this, session, writesEnd, lifeMs] {
        if (!Owns(session) || result.has_value()) {
            return true;
        }
        // Tested before the state and the deadline: once an id has arrived, the match is being
        // opened, and only a result or the loss of the session may end the wait.
        if (!session->matchId.empty()) {
            return false;
        }
        if (!session->isSearching()) {
            return true;
        }
        // A requestTime of 0 means the entry is not confirmed yet, so the local limit of 20
        // seconds applies. After that the server's clock takes over.
        return session->requestTime > 0 ? ServerNow() > session->requestTime + lifeMs : RealNow() > writesEnd;
    });
    co_await waiting;
    if (result && result->isSuccess && Owns(session) && session->isSearching()) {
        co_await StartMatch(session, result->match, dialog, false);
        co_return;
    }
    // Both flags must be read before ClearSession, since Owns fails once the session is gone and
    // the ending could no longer be told apart.
    const bool rejected = Owns(session) && session->state() == GameSession::REJECTED;
    const bool cancelled = Owns(session) && session->state() == GameSession::CANCELLED;
    GiveBackStake(session);
    ClearSession(session);
    Events::ariseHandlers<Events::FIND_GAME_ERROR>(this);
    if (cancelled) {
        HideDialog(dialog);
        LeaveGameplayScene();
        co_return;
    }
    // A rejection has already been announced by its own event, so the timeout view is left out.
    // Both endings keep the dialog up for findGameDelay, 2 seconds by default, whereas a cancel
    // closes it immediately.
    if (!rejected && dialog) {
        dialog->DuelTimeout();
    }
    co_await engine::WaitRealSeconds(findGameDelay);
    HideDialog(dialog);
    LeaveGameplayScene();
}

// Takes the stake, writes the request and waits for the match. It reports through SetResult and
// leaves the refund to RequesterRoutine, which ends every unsuccessful duel.
engine::Routine MatchMaker::RequestRoutine(std::shared_ptr<GameSession> session)
{
    bool taken = false;
    // The stake is held before the friend can see the request. On failure TakeStake has already
    // set the result, so returning is enough.
    co_await TakeStake(session, "MM: UpdatingProfile", taken);
    if (!taken) {
        Logger::LogError("MM:SetGameRequestError");
        co_return;
    }
    // The player may have cancelled while the stake was being taken; writing the request now would
    // invite the friend to a dead duel.
    if (!Owns(session) || !session->isSearching()) {
        SetResult(session, MatchMakingResult::Failure());
        co_return;
    }
    auto& account = UltimateAccountManager::instance();
    const auto entry
        = account.DefaultDatabase().GetReference(DuelEntryPath(session->friend_->userId, account.UserId()));
    const std::int64_t requestTime = ServerNow();
    const auto write = entry.SetValueAsync(requestTime);
    co_await ExtensionMethods::WaitFor(write, DATABASE_WAIT_SECONDS);
    if (!write.IsCompletedSuccessfully()) {
        Logger::LogError(
            "MM: duel request not written " + (write.Error() ? write.Error()->ToString() : std::string()));
        SetResult(session, MatchMakingResult::Failure());
        co_return;
    }
    // The same test after the write: the entry already exists here, so it is withdrawn before the
    // failure is reported.
    if (!Owns(session) || !session->isSearching()) {
        (void)entry.RemoveValueAsync();
        SetResult(session, MatchMakingResult::Failure());
        co_return;
    }
    // Set only after the confirmed write, because a value above 0 switches RequesterRoutine from
    // its local limit to the request's own deadline.
    session->requestTime = requestTime;
    // The listener also receives the request time written above and a possible acceptance; both
    // are skipped, since an agreed duel shows itself by the match id. A rejection changes the
    // state, which ends the wait in RequesterRoutine.
    auto answer = entry.OnValueChanged([this, session](const backend::DatabaseEvent& event) {
        const auto value = event.snapshot.GetValue();
        if (value.Kind() != backend::ValueKind::Integer || value.AsInteger() != DUEL_REJECTED) {
            return;
        }
        Logger::Log("MM: user rejected request");
        if (Owns(session) && session->isSearching()) {
            session->mState = GameSession::REJECTED;
            Events::ariseHandlers<Events::DUEL_REJECTED_BY_FRIEND>(this);
        }
    });
    co_await DuelMatchWait(session, requestTime);
    // The handler holds the session and this object, so it is removed as soon as the wait is over.
    answer.Remove();
}

// Serves both sides; a given requestTime marks the requester. Its deadline counts from the
// request, the receiver's from now. For a request at 1,000,000 accepted at 1,012,000, the
// requester waits until 1,020,000 and the receiver until 1,032,000, before the grace.
engine::Routine MatchMaker::DuelMatchWait(
    std::shared_ptr<GameSession> session, std::optional<std::int64_t> requestTime)
{
    const bool requester = requestTime.has_value();
    const std::int64_t deadline
        = requestTime.value_or(ServerNow()) + static_cast<std::int64_t>(duelTimeout * 1000);
    const std::function<bool()> pastDeadline = [deadline] { return ServerNow() > deadline; };
    // The requester owns the entry and deletes it when the wait ends. A friend who accepts
    // afterwards finds nothing in AcceptRoutine and gets the expired view.
    const std::function<void()> waitEnded = [this, requester, session] {
        if (requester) {
            auto& owner = UltimateAccountManager::instance();
            (void)owner.DefaultDatabase()
                .GetReference(DuelEntryPath(session->friend_->userId, owner.UserId()))
                .RemoveValueAsync();
        }
    };
    bool goOn = false;
    co_await WaitForMatchId(session, pastDeadline, waitEnded, goOn);
    // WaitForMatchId has already stored the failure in this case.
    if (!goOn) {
        co_return;
    }
    if (session->matchId.empty()) {
        Logger::Log("MM: match request is not agreed");
        SetResult(session, MatchMakingResult::Failure());
        co_return;
    }
    co_await OpenMatch(session);
}

// --- The receiver ---------------------------------------------------------------------

void MatchMaker::StartListeningForMatchRequests()
{
    const auto board = friendMatchRequestBoard();
    if (!board) {
        Logger::LogWarning("MM: duels are off: the catalogue has fewer than three boards");
        return;
    }
    auto& account = UltimateAccountManager::instance();
    Logger::Log("MM: StartListeningForMatchRequests. oldRoute= "
        + listeningFriendMatchRequestRoute.Path().ToString());
    // Dropping the previous listener first makes repeated calls harmless; otherwise one request
    // would be handled twice.
    friendRequestListener.Remove();
    // Children of this node are keyed by the requester's id, which is where OnIncomingRequest
    // takes the sender from.
    listeningFriendMatchRequestRoute
        = account.DefaultDatabase()
              .GetReference("requests-friends/" + board->ID + "/" + account.UserId())
              .OrderByKey()
              .LimitToLast(1);
    friendRequestListener = listeningFriendMatchRequestRoute.OnChildAdded(
        [this](const backend::DatabaseEvent& event) { OnIncomingRequest(event); });
}

void MatchMaker::OnIncomingRequest(const backend::DatabaseEvent& event)
{
    auto& account = UltimateAccountManager::instance();
    const std::string requester = event.snapshot.Key();
    if (event.error || Constants::isSplashScene() || LevelUpManager::instance().level < duelLevelLimit
        || isBeingRequested || !event.snapshot.Exists() || requester == account.UserId()) {
        return;
    }
    const auto value = event.snapshot.GetValue();
    Logger::Log("MM: duel request status " + event.snapshot.GetRawJsonValue());
    // Answers share the node with requests: 1 and -1 fall below FIRST_REQUEST_TIME and are
    // ignored, so an answer is not mistaken for a new request.
    if (value.Kind() != backend::ValueKind::Integer || value.AsInteger() < FIRST_REQUEST_TIME) {
        return;
    }
    const std::int64_t requestTime = value.AsInteger();
    if (gameSession) {
        if (IsDuelWith(gameSession) && gameSession->isSearching()
            && gameSession->friend_->userId == requester) {
            // Both players have asked each other, so one must answer without a popup. With ids
            // "anna" and "Ben", anna's device gets true and writes the acceptance, while Ben's
            // gets false and keeps waiting. The accepting side already runs its own duel session,
            // so none is begun here.
            const bool userShouldAccept = SortsBefore(account.UserId(), requester);
            Logger::LogWarning(std::string("MM: coincident, rare condition. userShouldAccept? ")
                + (userShouldAccept ? "True" : "False"));
            if (userShouldAccept) {
                (void)account.DefaultDatabase()
                    .GetReference(DuelEntryPath(account.UserId(), requester))
                    .SetValueAsync(DUEL_ACCEPTED);
            }
        } else {
            Logger::LogWarning("MM: friend request ignored due to current game session");
        }
        return;
    }
    const std::int64_t now = ServerNow();
    const std::int64_t lifeMs = static_cast<std::int64_t>(duelTimeout * 1000);
    // With 20 seconds, a request made at 1,000,000 is still taken at 1,020,000 and refused from
    // 1,020,001.
    if (requestTime + lifeMs < now) {
        Logger::LogWarning("MM: duel request is expired");
        return;
    }
    if (requestTime > now + lifeMs) {
        // A time far ahead would never expire.
        Logger::LogWarning("MM: duel request from the future ignored");
        return;
    }
    // Set before the launch because gameSession stays empty until the profile is read; without the
    // flag a second request in that gap would start another popup.
    isBeingRequested = true;
    Logger::Log("MM: FriendMatchRequestFound from " + requester);
    Events::LaunchRoutine(IncomingRequest(requester, requestTime));
}

engine::Routine MatchMaker::IncomingRequest(std::string requester, std::int64_t requestTime)
{
    const auto read = UltimateAccountManager::instance()
                          .DefaultDatabase()
                          .GetReference("public/" + requester)
                          .GetValueAsync();
    co_await ExtensionMethods::WaitFor(read, DATABASE_WAIT_SECONDS);
    // Cleared on every path: a stuck flag would hide every later request.
    isBeingRequested = false;
    if (!read.IsCompletedSuccessfully() || !read.Result().Exists()) {
        Logger::LogError("MM: public error: "
            + (read.IsCompletedSuccessfully()
                    ? std::string("no public profile")
                    : (read.Error() ? read.Error()->ToString() : std::string("timed out"))));
        co_return;
    }
    std::shared_ptr<FriendItemModel> friendItem;
    // Caught here so that an incomplete profile costs just this request and the exception does not
    // leave the routine.
    try {
        friendItem = std::make_shared<FriendItemModel>(FriendFrom(requester, read.Result()));
    } catch (const std::exception& error) {
        Logger::LogError(std::string("MM: public error: ") + error.what());
        co_return;
    }
    const auto board = friendMatchRequestBoard();
    // The player may have started a search during the read, and that session must not be replaced
    // by the popup's.
    if (gameSession || !board) {
        co_return;
    }
    // CREATED means the popup awaits an answer; AcceptMatchRequest and RejectMatchRequest act in
    // that state alone. No stake is taken until the player accepts.
    const auto session = BeginDuelSession(board, friendItem, requestTime, GameSession::CREATED);
    session->requestTime = requestTime;
    const auto dialog = OpenDialog(DUEL_RECEIVER_POPUP, DUEL_RECEIVER_POPUP);
    if (dialog) {
        dialog->ShowData(*friendItem, 0);
        dialog->ShowBoard(*board);
        if (dialog->findGamePanel) {
            dialog->findGamePanel->Show();
        }
    }
    co_await ReceiverExpiry(session, dialog);
}

engine::Routine MatchMaker::ReceiverExpiry(
    std::shared_ptr<GameSession> session, engine::Handle<FindGamePanel> dialog)
{
    const std::int64_t expiry = session->requestTime + static_cast<std::int64_t>(duelTimeout * 1000);
    // Three things end the wait: the session was cleared or replaced, its state moved on, or the
    // time ran out. The test after it picks out the last, so an answered duel keeps its session.
    auto unanswered = engine::WaitUntil([this, session, expiry] {
        return !Owns(session) || session->state() != GameSession::CREATED || ServerNow() > expiry;
    });
    co_await unanswered;
    if (Owns(session) && session->state() == GameSession::CREATED) {
        // Unanswered in time: an open popup would block every later duel.
        Logger::LogWarning("MM: duel request is expired");
        if (dialog) {
            dialog->DuelExpired();
        }
        ClearSession(session);
    }
}

void MatchMaker::AcceptMatchRequest(engine::Handle<FindGamePanel> fgp)
{
    Logger::Log("MM: AcceptMatchRequest " + std::to_string(gameSession ? gameSession->id : 0));
    if (!IsDuelWith(gameSession) || gameSession->state() != GameSession::CREATED) {
        return;
    }
    // The routine gets its own reference to the session, which therefore stays valid after
    // gameSession is cleared.
    Events::LaunchRoutine(AcceptRoutine(gameSession, std::move(fgp)));
}

// The common ending for an acceptance that came too late, after the stake was taken. It also fits
// a session already replaced, because ClearSession then leaves the newer one alone.
void MatchMaker::ExpiryEnding(
    const std::shared_ptr<GameSession>& session, const engine::Handle<FindGamePanel>& dialog)
{
    if (dialog) {
        dialog->DuelExpired();
    }
    ClearSession(session);
    GiveBackStake(session);
}

engine::Routine MatchMaker::AcceptRoutine(
    std::shared_ptr<GameSession> session, engine::Handle<FindGamePanel> dialog)
{
    auto& account = UltimateAccountManager::instance();
    result.reset();
    const auto profile = account.Profile();
    // The balance is tested again because the request carries no promise about the receiver's
    // coins. Nothing has been staked yet, so there is no refund on this path.
    if (!profile || profile->CoinBalance < session->board->Price) {
        HideDialog(dialog);
        ClearSession(session);
        co_return;
    }
    bool taken = false;
    co_await TakeStake(session, "MM: UpdatingProfile", taken);
    if (!taken) {
        Logger::LogError("MR:Duel update balance error");
        HideDialog(dialog);
        ClearSession(session);
        co_return;
    }
    // ReceiverExpiry can clear the session while the stake is being taken; the coins then go back
    // and the dialog is left to whoever ended the session.
    if (!Owns(session)) {
        GiveBackStake(session);
        co_return;
    }
    // On the receiver's side the id is the request time, so this is the same deadline as in
    // ReceiverExpiry, checked again after the time spent on the stake.
    if (session->id + static_cast<std::int64_t>(duelTimeout * 1000) < ServerNow()) {
        Logger::LogWarning("MM:Duel match is expired");
        ExpiryEnding(session, dialog);
        co_return;
    }
    const auto entry
        = account.DefaultDatabase().GetReference(DuelEntryPath(account.UserId(), session->friend_->userId));
    const auto read = entry.GetValueAsync();
    co_await ExtensionMethods::WaitFor(read, DATABASE_WAIT_SECONDS);
    // The entry must still hold a request time. It is gone if the requester gave up, and a value
    // below 10 is an answer already given; a failed read counts as not pending too.
    const bool pending = read.IsCompletedSuccessfully()
        && read.Result().GetValue().Kind() == backend::ValueKind::Integer
        && read.Result().GetValue().AsInteger() >= FIRST_REQUEST_TIME;
    if (!pending || !Owns(session)) {
        Logger::LogWarning("MM:Duel match is expired. duel request does not exist");
        ExpiryEnding(session, dialog);
        co_return;
    }
    (void)entry.SetValueAsync(DUEL_ACCEPTED);
    // Leaving CREATED ends ReceiverExpiry without closing the duel, and the success test below
    // requires a searching session.
    session->mState = GameSession::SEARCHING;
    co_await DuelMatchWait(session, std::nullopt);
    if (result && result->isSuccess && Owns(session) && session->isSearching()) {
        co_await StartMatch(session, result->match, dialog, true);
        co_return;
    }
    // Unlike the requester's ending, this one raises no event and closes the dialog without a
    // pause.
    GiveBackStake(session);
    HideDialog(dialog);
    ClearSession(session);
}

// The -1 written here reaches the listener in the requester's RequestRoutine, which marks that
// side REJECTED.
void MatchMaker::RejectMatchRequest()
{
    Logger::Log("MM: RejectMatchRequest " + std::to_string(gameSession ? gameSession->id : 0));
    // Only a duel popup's session: a stale popup never ends a random search.
    if (!IsDuelWith(gameSession) || gameSession->state() != GameSession::CREATED) {
        return;
    }
    auto& account = UltimateAccountManager::instance();
    (void)account.DefaultDatabase()
        .GetReference(DuelEntryPath(account.UserId(), gameSession->friend_->userId))
        .SetValueAsync(DUEL_REJECTED);
    // Comes last because the entry's path needs friend_. Clearing the session also ends
    // ReceiverExpiry, whose ownership test then fails.
    gameSession.reset();
}

} // namespace Kestrune
