// The server's note of each entry (server/duels/<board>/<target>/<requester>)
// keeps the request time, which the acceptance overwrites, and when a
// rejection came, so a restart loses neither.
#include "server/duties/DuelDuty.h"

#include <vector>

#include "platform/engine/Log.h"
#include "platform/realtime/NodeJson.h"
#include "server/database/DatabaseService.h"
#include "server/database/WriteEvent.h"
#include "server/duties/GameKeys.h"
#include "server/duties/MatchFactory.h"
#include "server/duties/ValueCheck.h"

namespace server {
namespace {

using namespace GameKeys;
using realtime::Node;
using realtime::NodePtr;

// Turns writes on duel entries into notes, matches and removals. OnEntry handles a single write as
// it happens and CatchUp goes through the entries already stored; both hand an acceptance to
// Accept and a request or rejection to Track, which keeps the note. Sweep starts from the notes,
// compares them with the entries and drops what is over. Accept and Sweep both finish with Remove.
// The class keeps nothing in memory between calls, so what it has to remember must be in the note.
constexpr const char* REQUEST_TIME = "t";
constexpr const char* ANSWERED_AT = "a";

// The lower bound of 10 keeps the answers 1 and -1 from passing as times.
bool IsRequestTime(const NodePtr& value)
{
    return ValueCheck::IsInteger(value, DuelDuty::FIRST_REQUEST_TIME, ValueCheck::INT64_MAX_VALUE);
}

// Calls visit(board, target, requester, value) for each child three levels below node.
template <class Visit> void EachEntry(const NodePtr& node, const Visit& visit)
{
    // A null parent or a plain value where a map is expected is passed over, so an empty tree
    // gives no visits.
    const auto eachChild = [](const NodePtr& parent, const auto& call) {
        if (parent && parent->IsMap()) {
            for (const auto& [key, child] : parent->Children()) {
                call(key, NodePtr(child));
            }
        }
    };
    eachChild(node, [&](const std::string& board, const NodePtr& targets) {
        eachChild(targets, [&](const std::string& target, const NodePtr& requesters) {
            eachChild(requesters, [&](const std::string& requester, const NodePtr& value) {
                visit(board, target, requester, value);
            });
        });
    });
}

} // namespace

DuelDuty::DuelDuty(DatabaseService& database, const Clock& clock, MatchFactory& matches)
    : database(database)
    , clock(clock)
    , matches(matches)
{
}

std::string DuelDuty::EntryPath(const Entry& entry)
{
    return std::string(DUEL_REQUESTS) + "/" + entry.board + "/" + entry.target + "/" + entry.requester;
}

std::string DuelDuty::NotePath(const Entry& entry)
{
    return std::string(SERVER_DUELS) + "/" + entry.board + "/" + entry.target + "/" + entry.requester;
}

void DuelDuty::OnEntry(const WriteEvent& event)
{
    // The pattern this handler is registered with has three wildcards below the top node, so
    // segments 1 to 3 are the board, target and requester.
    const auto& s = event.path.Segments();
    const Entry entry{ s[1], s[2], s[3] };
    const NodePtr& after = event.after;
    if (ValueCheck::IsInteger(after, ACCEPTED)) {
        // Only the target's acceptance counts; the request time is what it overwrote.
        if (event.userId != entry.target) {
            return;
        }
        // When the acceptance replaced something other than a time, such as a rejection, the note
        // still has the time. With neither, -1 goes to Accept, which treats it as expired.
        const auto known = IsRequestTime(event.before)
            ? event.before
            : ValueCheck::At(database.Read(DEFAULT, NotePath(entry)), { REQUEST_TIME });
        Accept(entry, ValueCheck::IntegerOr(known, -1));
        return;
    }
    if (!after) {
        // Without this the note would outlive its entry until the next Sweep.
        database.Set(DEFAULT, NotePath(entry), nullptr);
        return;
    }
    Track(entry, after, database.Read(DEFAULT, NotePath(entry)));
}

void DuelDuty::Track(const Entry& entry, const NodePtr& value, const NodePtr& known)
{
    if (IsRequestTime(value)) {
        // Replaces the whole note, so the answer time of an earlier rejection goes too. If it
        // stayed, Sweep would drop the new request 5 seconds after the old rejection.
        database.Set(
            DEFAULT, NotePath(entry), realtime::NodeJson::FromJson({ { REQUEST_TIME, value->AsInteger() } }));
    } else if (ValueCheck::IsInteger(value, REJECTED) && !ValueCheck::At(known, { ANSWERED_AT })) {
        // Written beside the request time, and only when the note has no answer time yet, so a
        // repeated rejection or a restart does not prolong its stay.
        database.Set(DEFAULT, NotePath(entry) + "/" + ANSWERED_AT, Node::Integer(clock.NowMs()));
    }
}

// Each branch leads to Remove, so an acceptance is used up whether or not it made a match, and a
// later CatchUp does not meet it again.
void DuelDuty::Accept(const Entry& entry, std::int64_t requestTime)
{
    const std::int64_t now = clock.NowMs();
    const auto board = matches.FindBoard(entry.board);
    // The last moment counts: a request at 1000000 can be accepted up to and including 1020000,
    // and 1020001 is late. The first test turns away the -1 that stands for an unknown time.
    const bool inTime = requestTime >= FIRST_REQUEST_TIME && now <= requestTime + DUEL_MS;
    if (!inTime) {
        engine::Log::Info("duels: an acceptance after the request expired creates no match");
    } else if (!board || !ValueCheck::IsUserId(entry.target) || !ValueCheck::IsUserId(entry.requester)
        || !matches.HasProfile(entry.target) || !matches.HasProfile(entry.requester)) {
        engine::Log::Warning("duels: cannot make a match for the duel entry " + EntryPath(entry));
    } else {
        matches.Create(FRIEND_MATCHES, entry.requester, entry.target, *board);
    }
    // The requester waits for the match id, not for this entry.
    Remove(entry);
}

void DuelDuty::Remove(const Entry& entry)
{
    // One update from the root of the instance carries both paths, so entry and note are removed
    // together.
    database.Update(DEFAULT, "", { { EntryPath(entry), nullptr }, { NotePath(entry), nullptr } });
}

void DuelDuty::CatchUp()
{
    // Gathered first and acted on afterwards, so the writes of Accept and Track stay out of the
    // walk over the tree.
    std::vector<std::pair<Entry, NodePtr>> entries;
    EachEntry(database.Read(DEFAULT, DUEL_REQUESTS),
        [&](const std::string& board, const std::string& target, const std::string& requester,
            const NodePtr& value) {
            entries.emplace_back(Entry{ board, target, requester }, value);
        });
    for (const auto& [entry, value] : entries) {
        const auto note = database.Read(DEFAULT, NotePath(entry));
        if (ValueCheck::IsInteger(value, ACCEPTED)) {
            // The entry itself now holds 1, so the request time can come only from the note.
            // Lateness is judged by the clock at start-up: an acceptance left waiting past the 20
            // seconds makes no match.
            Accept(entry, ValueCheck::IntegerOr(ValueCheck::At(note, { REQUEST_TIME }), -1));
        } else {
            Track(entry, value, note);
        }
    }
}

void DuelDuty::Sweep()
{
    const std::int64_t now = clock.NowMs();
    const auto entries = database.Read(DEFAULT, DUEL_REQUESTS);
    std::vector<Entry> expired;
    EachEntry(database.Read(DEFAULT, SERVER_DUELS),
        [&](const std::string& board, const std::string& target, const std::string& requester,
            const NodePtr& note) {
            const Entry entry{ board, target, requester };
            const auto value = ValueCheck::At(entries, { board, target, requester });
            // A note without a request time counts as asked at 0, which makes an unanswered entry
            // long expired.
            const auto requested = ValueCheck::IntegerOr(ValueCheck::At(note, { REQUEST_TIME }), 0);
            const auto answered = ValueCheck::IntegerOr(ValueCheck::At(note, { ANSWERED_AT }), -1);
            const bool gone = !value;
            // A request at 1000000 goes once the clock passes 1022000, 2 seconds after the last
            // moment Accept would take it. A rejected entry is exempt here and is timed by its
            // answer instead.
            const bool unanswered
                = !ValueCheck::IsInteger(value, REJECTED) && now > requested + DUEL_MS + STALE_MARGIN_MS;
            // A rejection noted at 1015000 stays up to 1020000. The -1 for a missing answer time
            // keeps this false.
            const bool seen = answered >= 0 && now > answered + ANSWER_KEEP_MS;
            if (gone || unanswered || seen) {
                expired.push_back(entry);
            }
        });
    for (const auto& entry : expired) {
        Remove(entry);
    }
}

} // namespace server
