// Reading the fields of each request; the first fault found is the error.
#include "server/database/DatabaseRequest.h"

#include "platform/realtime/DatabaseProtocol.h"
#include "platform/realtime/InvalidInput.h"
#include "platform/realtime/NodeJson.h"

namespace server {

using realtime::DatabaseProtocol;
using realtime::InvalidInput;
using realtime::NodeJson;
using realtime::Path;

namespace {

// Turns a JSON message into a DatabaseRequest, or throws at the first required field that is
// absent, of the wrong type or malformed. Parse picks a branch by the op text and reads what that
// op needs through small helpers; fields of other ops are not looked at and keep their defaults.
// Set, remove, update and commit all end up as a list of changes, so later code can apply them
// alike. No shared state is touched, so this can run without the service's lock.
Path RequirePath(const nlohmann::json& message)
{
    const auto it = message.find(DatabaseProtocol::PATH);
    if (it == message.end() || !it->is_string()) {
        throw InvalidInput("request needs a text \"path\"");
    }
    return Path::Parse(it->get_ref<const std::string&>());
}

const nlohmann::json& RequireField(const nlohmann::json& message, const char* name)
{
    const auto it = message.find(name);
    if (it == message.end()) {
        throw InvalidInput(std::string("request needs \"") + name + "\"");
    }
    return *it;
}

// The result refers into message, so it is valid only as long as the message is.
const std::string& RequireText(const nlohmann::json& message, const char* name)
{
    const auto& field = RequireField(message, name);
    if (!field.is_string()) {
        throw InvalidInput(std::string("\"") + name + "\" must be a text");
    }
    return field.get_ref<const std::string&>();
}

std::int64_t RequireListenId(const nlohmann::json& message)
{
    const auto& listen = RequireField(message, DatabaseProtocol::LISTEN);
    // The JSON type is checked, not the value: 3 passes, while 3.0 and "3" are refused.
    if (!listen.is_number_integer()) {
        throw InvalidInput("\"listen\" must be an integer");
    }
    return listen.get<std::int64_t>();
}

realtime::QuerySpec OptionalQuery(const nlohmann::json& message)
{
    const auto it = message.find(DatabaseProtocol::QUERY);
    // An absent query and an explicit null mean the same: a default, unfiltered spec.
    if (it == message.end() || it->is_null()) {
        return realtime::QuerySpec{};
    }
    return realtime::QuerySpec::FromJson(*it);
}

DatabaseRequest::Hash OptionalHash(const nlohmann::json& message)
{
    const auto it = message.find(DatabaseProtocol::HASH);
    // Unlike the other fields, a hash of the wrong type is no error here: anything but a JSON true
    // counts as not wanted.
    const bool wanted = it != message.end() && it->is_boolean() && it->get<bool>();
    return wanted ? DatabaseRequest::Hash::With : DatabaseRequest::Hash::Without;
}

// Each key is a path relative to the updated one: at "a", the key "b/c" gives a change at "a/b/c".
// The keys are parsed as paths, so they can reach deeper than direct children.
realtime::Tree::Changes UpdateChanges(const Path& path, const nlohmann::json& value)
{
    if (!value.is_object()) {
        throw InvalidInput("an update's value must be an object of child paths");
    }
    realtime::Tree::Changes changes;
    std::size_t bytes = 0;
    for (const auto& [key, child] : value.items()) {
        const Path relative = Path::Parse(key);
        // An empty child path would name the updated location itself, which would make the update
        // a set.
        if (relative.IsRoot()) {
            throw InvalidInput("an update's child path is empty");
        }
        // The one byte counter is passed along for every child, so it spans the whole update
        // instead of starting again for each.
        changes.emplace_back(path.Concat(relative), NodeJson::FromJson(child, &bytes));
    }
    // Puts the changes in the sorted, disjoint form the request promises; keys such as "b" and
    // "b/c" together are refused, since one would write inside the other.
    realtime::Tree::SortDisjoint(changes);
    return changes;
}

} // namespace

DatabaseRequest DatabaseRequest::Parse(const nlohmann::json& message)
{
    const std::string& op = RequireText(message, DatabaseProtocol::OP);
    DatabaseRequest request;
    if (op == DatabaseProtocol::OP_GET) {
        request.op = Op::Get;
        request.path = RequirePath(message);
        request.query = OptionalQuery(message);
        request.hash = OptionalHash(message);
    } else if (op == DatabaseProtocol::OP_SET || op == DatabaseProtocol::OP_COMMIT) {
        // A commit is a set made only over the value whose hash it names.
        request.op = op == DatabaseProtocol::OP_SET ? Op::Write : Op::Commit;
        request.path = RequirePath(message);
        if (request.op == Op::Commit) {
            // The same field that is an optional flag in a get is a required text here: the hash
            // the client expects.
            request.expectedHash = RequireText(message, DatabaseProtocol::HASH);
        }
        request.changes.emplace_back(
            request.path, NodeJson::FromJson(RequireField(message, DatabaseProtocol::VALUE)));
    } else if (op == DatabaseProtocol::OP_REMOVE) {
        request.op = Op::Write;
        request.path = RequirePath(message);
        // A remove is a write of null, so it needs no op of its own further on.
        request.changes.emplace_back(request.path, nullptr);
    } else if (op == DatabaseProtocol::OP_UPDATE) {
        request.op = Op::Write;
        request.path = RequirePath(message);
        request.changes = UpdateChanges(request.path, RequireField(message, DatabaseProtocol::VALUE));
    } else if (op == DatabaseProtocol::OP_LISTEN) {
        request.op = Op::Listen;
        request.listenId = RequireListenId(message);
        request.path = RequirePath(message);
        request.query = OptionalQuery(message);
    } else if (op == DatabaseProtocol::OP_UNLISTEN) {
        request.op = Op::Unlisten;
        request.listenId = RequireListenId(message);
    } else {
        throw InvalidInput("unknown op \"" + op + "\"");
    }
    return request;
}

} // namespace server
