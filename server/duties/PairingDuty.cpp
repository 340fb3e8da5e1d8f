// The oldest waiting request is paired first and its player hosts the match.
// Arrivals are kept in memory: writing them down would double the writes of a
// search, and after a restart a request simply counts from the start.
#include "server/duties/PairingDuty.h"

#include <algorithm>
#include <vector>

#include "platform/engine/Log.h"
#include "server/database/DatabaseService.h"
#include "server/database/WriteEvent.h"
#include "server/duties/GameKeys.h"
#include "server/duties/MatchFactory.h"
#include "server/duties/ValueCheck.h"

namespace server {
namespace {

using namespace GameKeys;
using realtime::NodePtr;

// Pairs waiting search requests and clears abandoned ones. The database says who is waiting, while
// two maps in memory hold the times. OnRequest stamps an arrival and tries that board at once,
// CatchUp tries every board, and Sweep removes what has waited too long. TryPair gathers the
// usable requests, sorts them and joins neighbours. Equal arrivals are ordered by user id, so
// requests stamped in the same millisecond still sort in one fixed order.
struct Waiting {
    std::int64_t arrival;
    std::string userId;
    bool operator<(const Waiting& other) const
    {
        return arrival != other.arrival ? arrival < other.arrival : userId < other.userId;
    }
};

} // namespace

PairingDuty::PairingDuty(DatabaseService& database, const Clock& clock, MatchFactory& matches)
    : database(database)
    , clock(clock)
    , matches(matches)
{
}

std::int64_t PairingDuty::SearchMs(const std::string& boardId)
{
    // The client's search time per board; boards it does not list wait 15 s.
    static const std::map<std::string, std::int64_t, std::less<>> SECONDS{ { "b-01", 15 }, { "b-02", 25 },
        { "b-03", 40 }, { "b-04", 50 }, { "b-05", 60 }, { "b-06", 90 }, { "b-07", 90 }, { "b-08", 90 },
        { "b-09", 90 }, { "b-10", 90 }, { "b-11", 120 }, { "b-12", 120 }, { "b-13", 120 }, { "b-14", 120 },
        { "b-15", 120 } };
    constexpr std::int64_t DEFAULT_SECONDS = 15;
    const auto it = SECONDS.find(boardId);
    // Seconds become milliseconds: "b-03" gives 40000, an unlisted board 15000.
    return (it == SECONDS.end() ? DEFAULT_SECONDS : it->second) * 1000;
}

std::int64_t PairingDuty::ArrivalOf(const std::string& boardId, const std::string& userId, std::int64_t now)
{
    // An existing stamp is kept, so looking at a request again does not restart its wait.
    return arrivals[boardId].try_emplace(userId, now).first->second;
}

void PairingDuty::OnRequest(const WriteEvent& event)
{
    const auto& s = event.path.Segments();
    // The path must have all three segments; they are read without a length check.
    const std::string& boardId = s[1];
    const std::string& userId = s[2];
    if (ValueCheck::IsBool(event.after, true)) {
        // Assigned rather than taken through ArrivalOf, so writing the request again restarts the
        // wait and moves it past the player's last pairing.
        arrivals[boardId][userId] = clock.NowMs();
        TryPair(boardId);
    } else if (!event.after) {
        // Without this, a later look at a new request by the same player could find the old time.
        // A value that is neither true nor absent leaves the stamp alone.
        arrivals[boardId].erase(userId);
    }
}

void PairingDuty::CatchUp()
{
    const auto requests = database.Read(DEFAULT, REQUESTS);
    if (!requests || !requests->IsMap()) {
        return;
    }
    for (const auto& [boardId, board] : requests->Children()) {
        TryPair(boardId);
    }
}

void PairingDuty::TryPair(const std::string& boardId)
{
    const auto requests = database.Read(DEFAULT, Join(REQUESTS, boardId));
    if (!requests || !requests->IsMap()) {
        return;
    }
    const std::int64_t now = clock.NowMs();
    // For "b-01" this is 15000 - 1000 = 14000, so a request can still be paired 13999 ms after its
    // arrival but not at 14000.
    const std::int64_t lastUseful = SearchMs(boardId) - LAST_PAIRING_MARGIN_MS;
    std::vector<Waiting> waiting;
    for (const auto& [userId, value] : requests->Children()) {
        if (!ValueCheck::IsBool(value, true) || !ValueCheck::IsUserId(userId)) {
            continue;
        }
        const std::int64_t arrival = ArrivalOf(boardId, userId, now);
        const auto paired = lastPaired.find(userId);
        // Equal times count as spent, so a request stamped in the very millisecond of the pairing
        // is not used for a second match.
        const bool spent = paired != lastPaired.end() && arrival <= paired->second;
        // The profile is asked for last because it costs a database read. It must exist, since
        // Create writes the match id into it.
        if (!spent && now < arrival + lastUseful && matches.HasProfile(userId)) {
            waiting.push_back(Waiting{ arrival, userId });
        }
    }
    if (waiting.size() < 2) {
        return;
    }
    // Read only once two players are ready, so a lone request costs no catalogue lookup.
    const auto board = matches.FindBoard(boardId);
    if (!board) {
        engine::Log::Warning("pairing: no board " + boardId + " in the catalogue");
        return;
    }
    std::sort(waiting.begin(), waiting.end());
    // Five waiting players give the pairs 0-1 and 2-3; the newest, 4, stays for the next attempt.
    for (std::size_t i = 0; i + 1 < waiting.size(); i += 2) {
        const auto& host = waiting[i].userId;
        const auto& guest = waiting[i + 1].userId;
        matches.Create(RANDOM_MATCHES, host, guest, *board);
        // Any request this player has on another board, stamped no later than now, is spent from
        // here on, which keeps one player out of two matches.
        lastPaired[host] = now;
        lastPaired[guest] = now;
        arrivals[boardId].erase(host);
        arrivals[boardId].erase(guest);
        // Null removes a request. Both go in one update, so neither is left behind alone.
        database.Update(DEFAULT, "",
            { { Join(Join(REQUESTS, boardId), host), nullptr },
                { Join(Join(REQUESTS, boardId), guest), nullptr } });
    }
}

void PairingDuty::Sweep()
{
    const auto requests = database.Read(DEFAULT, REQUESTS);
    if (!requests || !requests->IsMap()) {
        return;
    }
    const std::int64_t now = clock.NowMs();
    std::vector<std::pair<std::string, realtime::NodePtr>> drops;
    for (const auto& [boardId, board] : requests->Children()) {
        if (!board->IsMap()) {
            continue;
        }
        // For "b-01" this is 15000 + 2000 = 17000; a request is dropped only when more than that
        // has passed.
        const std::int64_t stale = SearchMs(boardId) + STALE_MARGIN_MS;
        for (const auto& [userId, request] : board->Children()) {
            // A request not seen before is stamped now, so its first sweep never drops it.
            if (ArrivalOf(boardId, userId, now) + stale < now) {
                drops.emplace_back(Join(Join(REQUESTS, boardId), userId), nullptr);
                arrivals[boardId].erase(userId);
            }
        }
    }
    if (!drops.empty()) {
        // Removals are gathered during the walk and sent together, and nothing is written when no
        // request is stale.
        database.Update(DEFAULT, "", drops);
    }
}

} // namespace server
