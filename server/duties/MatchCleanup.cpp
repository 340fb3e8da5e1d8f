// The notes under server/matches/<instance>/<matchId> say when each match was made.
#include "server/duties/MatchCleanup.h"

#include <string>
#include <vector>

#include "server/database/DatabaseService.h"
#include "server/duties/GameKeys.h"
#include "server/duties/MatchFactory.h"
#include "server/duties/ValueCheck.h"

namespace server {

using namespace GameKeys;

// Finds old matches through the server's notes and removes their records and notes. CheckDue can
// be called on every tick, because lastRun holds the work to once an hour; it starts at 0, so the
// first call on a new object goes ahead.
MatchCleanup::MatchCleanup(DatabaseService& database, const Clock& clock)
    : database(database)
    , clock(clock)
{
}

void MatchCleanup::CheckDue()
{
    const std::int64_t now = clock.NowMs();
    if (lastRun != 0 && now < lastRun + PERIOD_MS) {
        return;
    }
    lastRun = now;
    const auto notes = database.Read(DEFAULT, SERVER_MATCHES);
    if (!notes || !notes->IsMap()) {
        return;
    }
    std::vector<std::pair<std::string, realtime::NodePtr>> notesGone;
    for (const auto& [instance, matches] : notes->Children()) {
        if ((instance != RANDOM_MATCHES && instance != FRIEND_MATCHES) || !matches->IsMap()) {
            continue;
        }
        std::vector<std::pair<std::string, realtime::NodePtr>> recordsGone;
        for (const auto& [matchId, note] : matches->Children()) {
            // A note without a time counts as made at 0 and is therefore old.
            if (ValueCheck::IntegerOr(note->Child(ROLLED_AT), 0) + KEEP_MS < now) {
                recordsGone.emplace_back(Join(MATCHES, matchId), nullptr);
                notesGone.emplace_back(MatchFactory::InfoPath(instance, matchId), nullptr);
            }
        }
        if (!recordsGone.empty()) {
            database.Update(instance, "", recordsGone);
        }
    }
    // Notes go last: if removing records throws, the notes remain and a later run finds those
    // matches again.
    if (!notesGone.empty()) {
        database.Update(DEFAULT, "", notesGone);
    }
}

} // namespace server
