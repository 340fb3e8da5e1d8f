// Builders and readers of the database messages.
#include "platform/realtime/DatabaseProtocol.h"

namespace realtime {

// Builds requests, replies and events as JSON objects and reads back the parts a receiver needs.
// Replies carry an id and events a listen number instead, which is how ReplyId tells them apart.
// The readers check a field's presence and type before taking its value, so malformed input gives
// a fallback result: an OperationFailed error, no id, or not ok.
nlohmann::json DatabaseProtocol::Request(std::int64_t id, const char* op, const std::string& path)
{
    return nlohmann::json{ { ID, id }, { OP, op }, { PATH, path } };
}

nlohmann::json DatabaseProtocol::OkReply(std::int64_t id)
{
    return nlohmann::json{ { ID, id }, { OK, true } };
}

nlohmann::json DatabaseProtocol::ErrorReply(std::int64_t id, const DatabaseError& error)
{
    return nlohmann::json{ { ID, id }, { OK, false }, { ERROR, ErrorToJson(error) } };
}

nlohmann::json DatabaseProtocol::DataEvent(std::int64_t listen, const std::string& path, nlohmann::json value)
{
    return nlohmann::json{ { EVENT, EVENT_DATA }, { LISTEN, listen }, { PATH, path },
        { VALUE, std::move(value) } };
}

nlohmann::json DatabaseProtocol::RevokedEvent(std::int64_t listen, const DatabaseError& error)
{
    return nlohmann::json{ { EVENT, EVENT_REVOKED }, { LISTEN, listen }, { ERROR, ErrorToJson(error) } };
}

nlohmann::json DatabaseProtocol::ErrorToJson(const DatabaseError& error)
{
    return nlohmann::json{ { "kind", DatabaseError::KindName(error.kind) }, { "code", error.code },
        { "message", error.message } };
}

DatabaseError DatabaseProtocol::ErrorFromJson(const nlohmann::json& error)
{
    // The contains test must come before the indexing, because reading a missing key of a const
    // object is undefined.
    if (!error.is_object() || !error.contains("code") || !error["code"].is_number_integer()) {
        return DatabaseError::Make(DatabaseErrorKind::OperationFailed, "malformed error: " + error.dump());
    }
    const int code = error["code"].get<int>();
    std::string message;
    if (error.contains("message") && error["message"].is_string()) {
        message = error["message"].get<std::string>();
    }
    // The code alone decides the kind and the "kind" text is not read: -3 gives PermissionDenied,
    // while an unlisted -5 gives OperationFailed but keeps -5 as its code.
    return DatabaseError{ DatabaseError::KindOfCode(code), code, std::move(message) };
}

std::optional<std::int64_t> DatabaseProtocol::ReplyId(const nlohmann::json& message)
{
    if (!message.is_object()) {
        return std::nullopt;
    }
    const auto it = message.find(ID);
    if (it == message.end() || !it->is_number_integer()) {
        return std::nullopt;
    }
    return it->get<std::int64_t>();
}

bool DatabaseProtocol::IsOk(const nlohmann::json& reply)
{
    const auto it = reply.find(OK);
    // Only a boolean true counts; a missing field, 1 or "true" reads as not ok.
    return it != reply.end() && it->is_boolean() && it->get<bool>();
}

} // namespace realtime
