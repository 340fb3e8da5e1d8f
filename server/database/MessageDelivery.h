// Hands a stored batch's messages to their sessions. A large batch is split by
// session into parts that other threads (the server's network threads) deliver
// at once; each session's messages stay in one part, in order.
#pragma once

#include <functional>
#include <mutex>

#include "server/database/Outbox.h"

namespace server {

class MessageDelivery {
public:
    // Runs a task on some other thread.
    using TaskRunner = std::function<void(std::function<void()> task)>;

    // Up to parts tasks at once deliver a large batch; null delivers every batch
    // on the calling thread. The runner may drop its tasks once it is cleared.
    void SetRunner(TaskRunner runner, int parts);

    // Returns once every message is delivered, so the next batch's messages to
    // the same sessions come after these.
    void Deliver(Outbox& outbox);

    // The part of a session's messages. Sinks are aligned heap blocks whose
    // addresses share their low bits (the standard hash of a pointer is the
    // address itself), so the address is mixed first.
    static std::size_t PartOf(const SessionSink* sink, std::size_t parts);

private:
    struct Round;
    static void DeliverPart(Round& round, std::size_t part);

    // Held while a task is handed to the runner, so clearing it waits for that.
    std::mutex runnerMutex;
    TaskRunner runner;
    int parts = 1;
};

} // namespace server
