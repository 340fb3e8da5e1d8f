// A client's request to the database service, read from its JSON message (see
// DatabaseProtocol) and checked, before the service takes its lock.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/realtime/Path.h"
#include "platform/realtime/QuerySpec.h"
#include "platform/realtime/Tree.h"

namespace server {

struct DatabaseRequest {
    enum class Op { Get, Write, Commit, Listen, Unlisten };
    // Whether a get also answers the hash of the value (for a transaction).
    enum class Hash { Without, With };

    Op op = Op::Get;
    realtime::Path path;
    realtime::QuerySpec query; // get, listen
    Hash hash = Hash::Without; // get
    // write (set, remove, update: sorted, disjoint): the values, null removes;
    // commit: the one value it sets at path.
    realtime::Tree::Changes changes;
    std::string expectedHash; // commit
    std::int64_t listenId = 0; // listen, unlisten

    // Throws InvalidInput (or a JSON error) for a request that is not well formed.
    static DatabaseRequest Parse(const nlohmann::json& message);
};

} // namespace server
