// The versioned sync of the board catalogue.
#include "account/BoardCatalogue.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <set>
#include <stdexcept>

#include "account/UltimateAccountManager.h"
#include "core/AppPreferences.h"
#include "core/Events.h"
#include "core/Logger.h"
#include "platform/engine/Time.h"
#include "platform/engine/Wait.h"

using DatabaseEntities::Board;

namespace {

using BoardList = std::vector<std::shared_ptr<Board>>;

bool Contains(const BoardList& boards, const std::string& id)
{
    return std::any_of(boards.begin(), boards.end(), [&](const auto& board) { return board->ID == id; });
}

void RaiseLoaded(UltimateAccountManager& account)
{
    Events::ariseHandlers<Events::BOARD_LOAD_RESULT>(&account, account.cachedData->boards);
}

// The local day of the year, 1 to 366.
int LocalDayOfYear()
{
    using namespace std::chrono;
    // Whole days since 1 January, plus one: 1 January gives 0 + 1 = 1, 1 February gives 31 + 1 =
    // 32.
    const auto today = floor<days>(engine::Time::LocalNow());
    const year_month_day date{ today };
    return static_cast<int>((today - local_days{ date.year() / January / 1 }).count()) + 1;
}

std::string ErrorText(const backend::Task<backend::DataSnapshot>& task)
{
    if (!task.IsCompleted()) {
        return "timed out";
    }
    if (task.IsCompletedSuccessfully()) {
        return "absent";
    }
    const auto error = task.Error();
    return error ? error->ToString() : std::string();
}

} // namespace

std::string BoardCatalogue::VersionKey(const std::string& boardId)
{
    return boardId + VERSION_KEY_SUFFIX;
}

// Splits text of the form id:version;id:version, keeping its order. Example: "a:1;b:;a:2;c:3:4"
// gives a with 1 and c with 3:4, because b has no version, the second a is a repeat, and only the
// first colon separates. One closing semicolon adds no entry, and empty text gives an empty list.
BoardCatalogue::Versions BoardCatalogue::ParseVersions(const std::string& text)
{
    Versions entries;
    std::set<std::string> seen;
    std::string_view rest = text;
    while (!rest.empty()) {
        const auto end = rest.find(';');
        const std::string_view entry = rest.substr(0, end);
        // Without the npos test, end + 1 would wrap to 0 and the loop would never get past the
        // last entry.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        const auto colon = entry.find(':');
        if (colon == std::string_view::npos || colon == 0 || colon + 1 == entry.size()) {
            Logger::LogInconsistency("Board: Malformed entry skipped: " + std::string(entry));
            continue;
        }
        std::string id(entry.substr(0, colon));
        if (!seen.insert(id).second) {
            Logger::LogInconsistency("Board: Entry listed again skipped: " + std::string(entry));
            continue;
        }
        entries.emplace_back(std::move(id), std::string(entry.substr(colon + 1)));
    }
    return entries;
}

engine::Routine BoardCatalogue::boardsUpdated(
    UltimateAccountManager& account, std::optional<backend::DataSnapshot> snapshot)
{
    Logger::Log("Board: LoadingBoards");
    // No snapshot at all ends the sync with an exception, unlike an absent or non-text value,
    // which is handled below with the cached boards kept.
    if (!snapshot) {
        throw std::runtime_error("Board load error");
    }
    const bool hasLocal = AppPreferences::HasKey(LOCAL_VERSIONS_KEY);
    const std::string local = hasLocal ? AppPreferences::GetString(LOCAL_VERSIONS_KEY) : std::string();
    Logger::Log("Board: LocalBoards: " + (hasLocal ? local : std::string("null")));
    const BoardList& cached = account.cachedData->boards;
    if (!snapshot->Exists() || snapshot->Kind() != backend::ValueKind::Text) {
        // A list the server lost must not empty the lobby.
        Logger::LogInconsistency(
            "Board: settings/bup is not a list of boards: " + snapshot->GetRawJsonValue());
        if (!cached.empty()) {
            RaiseLoaded(account);
        }
        co_return;
    }
    const std::string remote = snapshot->GetValue().AsText();
    const Versions entries = ParseVersions(remote);
    // hasLocal tells a list that was never stored from an empty one, as both leave local empty.
    // The whole text is compared, so a mere change of order counts as changed.
    const bool unchanged = hasLocal && local == remote;
    const bool allCached = std::all_of(
        entries.begin(), entries.end(), [&](const auto& entry) { return Contains(cached, entry.first); });
    // Equal text is not enough: a board missing from the cache must still be fetched.
    if (unchanged && allCached) {
        if (!cached.empty()) {
            RaiseLoaded(account);
        }
        co_return;
    }
    if (!unchanged) {
        Logger::Log(
            "Board: BoardsChanged: old: " + (hasLocal ? local : std::string("null")) + ", new: " + remote);
    }

    std::vector<std::string> removed;
    for (const auto& board : cached) {
        const bool listed = std::any_of(
            entries.begin(), entries.end(), [&](const auto& entry) { return entry.first == board->ID; });
        if (!listed) {
            Logger::Log("Board: Removed " + board->ID);
            removed.push_back(board->ID);
        }
    }
    Versions toFetch;
    for (const auto& [id, version] : entries) {
        Logger::Log("Board: " + id);
        // Example: for the entry a:2, a stored version of 1 or none makes it stale; a stored 2
        // skips the read, unless a is missing from the cache.
        const bool stale
            = !AppPreferences::HasKey(VersionKey(id)) || AppPreferences::GetString(VersionKey(id)) != version;
        if (stale || !Contains(cached, id)) {
            toFetch.emplace_back(id, version);
        }
    }

    // The list is taken as applied only once every board of it is in the
    // catalogue; the per-board versions keep the good ones from being read again.
    const auto storeList = [remote](bool allFetched) {
        // After a failed fetch the old list text stays, so a changed list still differs at the
        // next sync.
        if (!allFetched) {
            return;
        }
        AppPreferences::SetString(UPDATE_DATE_KEY, std::to_string(LocalDayOfYear()));
        AppPreferences::SetString(LOCAL_VERSIONS_KEY, remote);
        AppPreferences::Save();
    };
    if (!toFetch.empty() || !removed.empty()) {
        co_await updateAndSaveBoardsWithVersions(account, std::move(toFetch), std::move(removed), storeList);
    } else {
        // Reached when the text differs but no board does, for example after a reorder; only the
        // day and the list text are written.
        storeList(true);
    }
}

// The lists and endAction are taken by value, so the coroutine owns them across its waits; account
// is a reference and must outlive the routine. Boards are fetched one after another, so each may
// take its own full timeout.
engine::Routine BoardCatalogue::updateAndSaveBoardsWithVersions(UltimateAccountManager& account,
    Versions toFetch, std::vector<std::string> removed, std::function<void(bool allFetched)> endAction)
{
    BoardList& boards = account.cachedData->boards;
    std::vector<std::string> removing;
    for (const auto& board : boards) {
        if (std::find(removed.begin(), removed.end(), board->ID) != removed.end()) {
            removing.push_back(board->ID);
        }
    }
    if (!removing.empty()) {
        std::string list;
        for (const auto& id : removing) {
            list += (list.empty() ? "" : ", ") + id;
        }
        Logger::Log("Board: RemovingBoard " + std::to_string(removing.size()) + " boards: " + list);
        for (const auto& id : removing) {
            Logger::Log("Board: Remove " + id);
            // Without its version key, a board that is listed again later counts as stale and is
            // fetched.
            AppPreferences::DeleteKey(VersionKey(id));
            std::erase_if(boards, [&](const auto& board) { return board->ID == id; });
            std::erase_if(toFetch, [&](const auto& entry) { return entry.first == id; });
        }
    }
    if (toFetch.empty()) {
        endAction(true);
        co_return;
    }

    bool allFetched = true;
    for (const auto& [id, version] : toFetch) {
        const auto read = account.DefaultDatabase().GetReference("boards").Child(id).GetValueAsync();
        // The deadline is set per board and checked only between poll waits, so a read can overrun
        // it by about one poll.
        const double giveUpAt = engine::Time::RealtimeSinceStartup() + FETCH_TIMEOUT_SECONDS;
        while (!read.IsCompleted() && engine::Time::RealtimeSinceStartup() < giveUpAt) {
            co_await engine::WaitSeconds(FETCH_POLL_SECONDS);
        }
        std::shared_ptr<Board> fetched;
        std::string failure;
        // Result is read only once success is known, and a record that does not parse costs just
        // this board, not the sync.
        if (read.IsCompletedSuccessfully() && read.Result().Exists()) {
            try {
                fetched = std::make_shared<Board>(read.Result());
            } catch (const DatabaseEntities::RecordFormatError& error) {
                failure = error.what();
            }
        } else {
            failure = ErrorText(read);
        }
        // A failed board keeps its old cached copy and stored version, and the remaining boards
        // are still fetched.
        if (!fetched) {
            Logger::LogError("Board: FetchBoardError: " + id + ", " + failure);
            Logger::Log("UAM: Board: FetchBoarderror: " + failure);
            allFetched = false;
            continue;
        }
        // Lookups and removals compare ID with the id in the list, so the list's id overrides
        // whatever the record gave.
        fetched->ID = id;
        const auto at
            = std::find_if(boards.begin(), boards.end(), [&](const auto& board) { return board->ID == id; });
        if (at != boards.end()) {
            *at = fetched;
        } else {
            boards.push_back(fetched);
        }
        // Set only after the new board is in the list; a version stored for a failed fetch would
        // make the old copy look current.
        AppPreferences::SetString(VersionKey(id), version);
    }

    const auto save = account.cachedData->Save();
    // Named: a capturing temporary inside a co_await expression is not safe with our compiler.
    auto saving = engine::WaitWhile([save] { return save.IsRunning(); });
    // Listeners are told and preferences saved only after the catalogue save has ended;
    // preferences saved first could name a version whose board was not yet stored.
    co_await saving;
    RaiseLoaded(account);
    AppPreferences::Save();
    endAction(allFetched);
}
