// The check for an existing record and the writes happen in one step of the
// database, so a repeated or concurrent call counts the user once.
#include "server/duties/NewUserDuty.h"

#include "platform/realtime/InvalidInput.h"
#include "platform/realtime/Path.h"
#include "platform/realtime/Tree.h"
#include "server/database/DatabaseService.h"
#include "server/duties/GameKeys.h"
#include "server/duties/PublicIdAllocator.h"
#include "server/duties/UserRecord.h"

namespace server {

using namespace GameKeys;

// Creates a user's records in two stages. A plain read answers the common case of a known user
// without using up a public id. For the others an id is allocated and a transform over three paths
// looks for the profile again, because another call may have created it since the first read.
NewUserDuty::NewUserDuty(DatabaseService& database, const Clock& clock, PublicIdAllocator& ids)
    : database(database)
    , clock(clock)
    , ids(ids)
{
}

NewUserDuty::Outcome NewUserDuty::Create(const std::string& userId)
{
    // Must come before the id is joined into a path, where a malformed key could point at a
    // different record.
    realtime::Path::ValidateKey(userId);
    const std::string recordPath = Join(USERS, userId);
    if (database.Read(DEFAULT, Join(recordPath, PROFILE))) {
        return Outcome::Existed;
    }
    const std::int64_t now = clock.NowMs();
    // If the transform then finds a profile, this id goes unused but stays taken in the allocator.
    const std::string publicId = ids.Allocate(now);
    // Changes only when the callback reaches its write, so stopping early reports Existed.
    Outcome outcome = Outcome::Existed;
    database.TransformMany(DEFAULT, { recordPath, Join(PUBLIC, userId), TOTAL_USERS },
        [&](const DatabaseService::Values& current) -> std::optional<DatabaseService::Values> {
            if (realtime::Tree::GetIn(current[0], realtime::Path::Parse(PROFILE))) {
                return std::nullopt;
            }
            const auto& total = current[2];
            // A missing or non-integer total counts as 0, which makes this user number 1.
            const std::int64_t count
                = total && total->Kind() == realtime::NodeKind::Integer ? total->AsInteger() : 0;
            outcome = Outcome::Created;
            // The values must stand in the order of the paths given above: record, public mirror,
            // total.
            return DatabaseService::Values{ UserRecord::Record(publicId, now),
                UserRecord::Public(publicId, now), realtime::Node::Integer(count + 1) };
        });
    return outcome;
}

} // namespace server
