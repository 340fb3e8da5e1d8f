// The reset, its cups and the week it was for are one write.
#include "server/duties/WeeklyReset.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/Log.h"
#include "server/database/DatabaseService.h"
#include "server/duties/GameKeys.h"
#include "server/duties/ValueCheck.h"

namespace server {
namespace {

using namespace GameKeys;
using realtime::Node;
using realtime::NodePtr;

// 1970-01-01 was a Thursday: the first Monday began four days later.
constexpr std::int64_t FIRST_MONDAY_MS = 4LL * 24 * 3600 * 1000;

// Sorts the best first: more points, then more coins, then the smaller user id. The id makes the
// order total, so equal scores rank the same way on every run.
struct Placed {
    std::int64_t points;
    std::int64_t coins;
    std::string userId;
    bool operator<(const Placed& other) const
    {
        if (points != other.points) {
            return points > other.points;
        }
        return coins != other.coins ? coins > other.coins : userId < other.userId;
    }
};

// Places count from 0: 0 gives "c1", 2 gives "c3", and 3 onwards gives "c4".
std::string CupOf(std::size_t place)
{
    return place < 3 ? "c" + std::to_string(place + 1) : "c4";
}

// The cups text with cup added: "c1" to "c4" joined by ":", or "zero" for none.
std::string WithCup(const std::string& cups, const std::string& cup)
{
    // The set drops a cup already held and sorts the rest: "c4:c1" with "c1" added becomes
    // "c1:c4".
    std::set<std::string> held;
    std::size_t start = 0;
    while (start <= cups.size() && cups != NO_CUP && !cups.empty()) {
        // With no further ":" find returns npos; taking the size instead moves start past the end
        // and stops the loop, where npos + 1 would wrap to 0 and begin again.
        const auto end = std::min(cups.find(':', start), cups.size());
        held.insert(cups.substr(start, end - start));
        start = end + 1;
    }
    held.insert(cup);
    std::string text;
    for (const auto& each : held) {
        text += (text.empty() ? "" : ":") + each;
    }
    return text;
}

} // namespace

WeeklyReset::WeeklyReset(DatabaseService& database, const Clock& clock)
    : database(database)
    , clock(clock)
{
}

// Rounds down to a whole week, also before the first Monday, where plain division would round
// towards zero. For ms 0, since is minus four days, weeks becomes -1, and the result is three days
// before 1970.
std::int64_t WeeklyReset::WeekStart(std::int64_t ms)
{
    const std::int64_t since = ms - FIRST_MONDAY_MS;
    const std::int64_t weeks = since >= 0 ? since / WEEK_MS : -((-since + WEEK_MS - 1) / WEEK_MS);
    return FIRST_MONDAY_MS + weeks * WEEK_MS;
}

void WeeklyReset::CheckDue()
{
    const std::int64_t week = WeekStart(clock.NowMs());
    const auto last = database.Read(DEFAULT, SERVER_WEEKLY_RESET);
    if (!last) {
        // A new server: this week's records are this week's.
        database.Set(DEFAULT, SERVER_WEEKLY_RESET, Node::Integer(week));
        return;
    }
    // A stored value that is no integer counts as this week, so nothing is reset. Several missed
    // weeks lead to a single reset.
    if (ValueCheck::IntegerOr(last, week) >= week) {
        return;
    }
    std::vector<std::pair<std::string, NodePtr>> changes;
    std::vector<Placed> placed;
    const auto board = database.Read(DEFAULT, LEADERBOARD);
    if (board && board->IsMap()) {
        for (const auto& [userId, record] : board->Children()) {
            const auto points = ValueCheck::IntegerOr(record->Child(WEEKLY_POINTS), 0);
            // Players without points get no rank, yet their record is still cleared below.
            if (points > 0) {
                placed.push_back(
                    Placed{ points, ValueCheck::IntegerOr(record->Child(WEEKLY_COINS), 0), userId });
            }
            if (record->IsMap()) {
                const std::string path = Join(LEADERBOARD, userId);
                changes.emplace_back(Join(path, WEEKLY_POINTS), Node::Integer(0));
                changes.emplace_back(Join(path, WEEKLY_COINS), Node::Integer(0));
            }
        }
    }
    std::sort(placed.begin(), placed.end());
    const auto users = database.Read(DEFAULT, USERS);
    // A ranked player without statistics keeps the place but gets no cup; the cup does not pass to
    // the next player.
    for (std::size_t place = 0; place < placed.size() && place < CUP_PLACES; ++place) {
        const auto& userId = placed[place].userId;
        const auto stat = ValueCheck::At(users, { userId, STAT });
        if (stat) {
            changes.emplace_back(Join(Join(USERS, userId), STAT) + "/" + CUPS,
                Node::Text(WithCup(ValueCheck::TextOr(stat->Child(CUPS)), CupOf(place))));
        }
    }
    // Added even when the leaderboard is empty, so the week counts as done and the next check
    // returns early.
    changes.emplace_back(SERVER_WEEKLY_RESET, Node::Integer(week));
    database.Update(DEFAULT, "", changes);
    engine::Log::Info(
        "duties: weekly leaderboard reset, " + std::to_string(placed.size()) + " players ranked");
}

} // namespace server
