// Queueing of a batch's messages, and what a failed store leaves of them.
#include "server/database/Outbox.h"

#include "platform/realtime/DatabaseProtocol.h"

namespace server {

using realtime::DatabaseProtocol;

void Outbox::Queue(const std::shared_ptr<SessionSink>& sink, nlohmann::json message, MessageKind kind)
{
    Queue(sink, std::make_shared<const realtime::SharedMessage>(std::move(message)), kind);
}

void Outbox::Queue(const std::shared_ptr<SessionSink>& sink,
    std::shared_ptr<const realtime::SharedMessage> message, MessageKind kind)
{
    messages.push_back(Outgoing{ sink, std::move(message), kind });
}

void Outbox::Fail(const realtime::DatabaseError& error)
{
    // Events go first, so the loop meets replies only; the messages that stay keep their order.
    std::erase_if(messages, [](const Outgoing& outgoing) { return outgoing.kind == MessageKind::Event; });
    for (auto& outgoing : messages) {
        if (outgoing.kind == MessageKind::WriteReply) {
            // The id is read back from the acknowledgement already built, so the error answers the
            // same request; 0 stands in when the message has none.
            const auto id = DatabaseProtocol::ReplyId(outgoing.message->Json()).value_or(0);
            // The message is const and is replaced, not edited, so another holder of the old
            // pointer sees no change.
            outgoing.message
                = std::make_shared<const realtime::SharedMessage>(DatabaseProtocol::ErrorReply(id, error));
        }
    }
}

} // namespace server
