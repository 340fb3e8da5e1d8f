// The JSON messages between a database client and the database service, the
// same in process and over a socket. Helpers build and read the common parts.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/realtime/DatabaseError.h"

namespace realtime {

// Requests (client to service). Every request carries "id", an integer unique on
// its connection, and "op". Paths are texts of "/"-separated keys ("" is the root).
//
//   get      {"id", "op":"get", "path", "query"?, "hash"?:true}
//            reply {"id", "ok":true, "value"} (+ "hash" when asked). With a query the
//            value is the map of the children in the query's window.
//   set      {"id", "op":"set", "path", "value"}            reply {"id", "ok":true}
//   update   {"id", "op":"update", "path", "value":{child path: value or null}}
//            a merge applied atomically; null removes; keys may be nested paths ("a/b").
//   remove   {"id", "op":"remove", "path"}                  reply {"id", "ok":true}
//   commit   {"id", "op":"commit", "path", "hash", "value"}
//            conditional set for transactions: applied only when the hash of the stored
//            value at path still equals "hash" (as a get with "hash" returned it).
//            reply {"id", "ok":true, "committed":true}, or on a mismatch
//            {"id", "ok":true, "committed":false, "value":current, "hash":current hash}.
//   listen   {"id", "op":"listen", "listen":L, "path", "query"?}
//            L is the client's integer id of the listen. reply {"id", "ok":true, "value"}
//            with the initial value (a query's window); "data" events for L follow it.
//   unlisten {"id", "op":"unlisten", "listen":L}             reply {"id", "ok":true}
//
// A failed request gets {"id", "ok":false, "error":{"kind", "code", "message"}}; kinds
// and codes are those of DatabaseError (permission denied is -3). A refused write
// changes nothing. Bad input (unknown op, missing or mistyped field, bad path or key,
// a value nested deeper than 32 levels, more than 10 MB) fails with "invalid_input".
//
// Events (service to client) carry "event" and no "id":
//   data     {"event":"data", "listen":L, "path", "value"}
//            the stored value at "path" (the listen's path or below it) is now "value"
//            (null: absent). For a listen with a query, "path" is the listen's path and
//            "value" the whole new window. With "merge":true, "path" is the listen's
//            path and "value" an object of child paths (relative, may be nested) with
//            their new values, all from one update: apply them together.
//   revoked  {"event":"revoked", "listen":L, "error"}: the listen ended on the service's
//            side (for example access lost); no more events come for L.
//
// Order: the service handles a connection's requests in the order sent and sends
// every message of a connection in the order it happened: the data events of a write
// come before its reply, and a reply is sent only once the write is durable.
//
// Query spec: {"orderBy":"key"|"value"|"child", "child":"profile/xp" (with "child"),
//   "startAt":{"value", "key"?}, "endAt":{"value", "key"?}, "equalTo":{"value", "key"?},
//   "limitToFirst":n, "limitToLast":n}. No "orderBy" means key order. Bound values keep
//   their JSON kind: the number 2 is not the text "2".
class DatabaseProtocol {
public:
    // Field names.
    static constexpr const char* ID = "id";
    static constexpr const char* OP = "op";
    static constexpr const char* PATH = "path";
    static constexpr const char* VALUE = "value";
    static constexpr const char* QUERY = "query";
    static constexpr const char* HASH = "hash";
    static constexpr const char* LISTEN = "listen";
    static constexpr const char* OK = "ok";
    static constexpr const char* ERROR = "error";
    static constexpr const char* COMMITTED = "committed";
    static constexpr const char* EVENT = "event";
    static constexpr const char* MERGE = "merge";

    // Operations and events.
    static constexpr const char* OP_GET = "get";
    static constexpr const char* OP_SET = "set";
    static constexpr const char* OP_UPDATE = "update";
    static constexpr const char* OP_REMOVE = "remove";
    static constexpr const char* OP_COMMIT = "commit";
    static constexpr const char* OP_LISTEN = "listen";
    static constexpr const char* OP_UNLISTEN = "unlisten";
    static constexpr const char* EVENT_DATA = "data";
    static constexpr const char* EVENT_REVOKED = "revoked";

    // Limits on what a client may write.
    static constexpr std::size_t MAX_PATH_BYTES = 768;
    static constexpr int MAX_DEPTH = 32;
    static constexpr std::size_t MAX_WRITE_BYTES = 10 * 1024 * 1024;

    static nlohmann::json Request(std::int64_t id, const char* op, const std::string& path);
    static nlohmann::json OkReply(std::int64_t id);
    static nlohmann::json ErrorReply(std::int64_t id, const DatabaseError& error);
    static nlohmann::json DataEvent(std::int64_t listen, const std::string& path, nlohmann::json value);
    static nlohmann::json RevokedEvent(std::int64_t listen, const DatabaseError& error);

    static nlohmann::json ErrorToJson(const DatabaseError& error);
    // A malformed error object reads as an operation failure carrying its text.
    static DatabaseError ErrorFromJson(const nlohmann::json& error);

    // The request id of a reply, or none for an event or a malformed message.
    static std::optional<std::int64_t> ReplyId(const nlohmann::json& message);
    static bool IsOk(const nlohmann::json& reply);
};

} // namespace realtime
