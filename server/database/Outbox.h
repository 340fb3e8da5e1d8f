// The messages a batch of writes sends to sessions once it is stored, in the
// order they happened. Each says what it is, which decides what becomes of it
// when the batch could not be stored.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/realtime/DatabaseError.h"
#include "platform/realtime/SharedMessage.h"
#include "server/database/SessionSink.h"

namespace server {

enum class MessageKind {
    // Independent of the store (a read's value, a refusal): sent as it is.
    Reply,
    // The acknowledgement of a write: an error instead when the write was not stored.
    WriteReply,
    // What a write changed for a listen: dropped when the write was not stored.
    Event,
};

struct Outgoing {
    std::shared_ptr<SessionSink> sink;
    // Shared by the listeners that get the same event (one write fanned out).
    std::shared_ptr<const realtime::SharedMessage> message;
    MessageKind kind = MessageKind::Reply;
};

class Outbox {
public:
    void Queue(const std::shared_ptr<SessionSink>& sink, nlohmann::json message, MessageKind kind);
    void Queue(const std::shared_ptr<SessionSink>& sink,
        std::shared_ptr<const realtime::SharedMessage> message, MessageKind kind);

    // For a batch that was not stored: each write's acknowledgement becomes error
    // and the events go.
    void Fail(const realtime::DatabaseError& error);

    bool Empty() const { return messages.empty(); }
    std::vector<Outgoing>& Messages() { return messages; }

private:
    std::vector<Outgoing> messages;
};

} // namespace server
