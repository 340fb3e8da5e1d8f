// Delivery of a batch on the calling thread, or in parts on the runner.
#include "server/database/MessageDelivery.h"

#include <algorithm>
#include <atomic>
#include <latch>
#include <memory>
#include <vector>

namespace server {
namespace {

// Below this many messages a batch is delivered on the calling thread alone:
// handing it out would cost more than it saves.
constexpr std::size_t PARALLEL_DELIVERY_MESSAGES = 256;

} // namespace

// One batch's messages split into parts that any thread may claim; the caller
// runs the parts nobody has started and waits for the rest.
struct MessageDelivery::Round {
    explicit Round(std::size_t count)
        : parts(count)
        , claimed(std::make_unique<std::atomic<bool>[]>(count))
        , done(static_cast<std::ptrdiff_t>(count))
    {
    }
    std::vector<std::vector<Outgoing*>> parts;
    std::unique_ptr<std::atomic<bool>[]> claimed;
    std::latch done;
};

void MessageDelivery::SetRunner(TaskRunner newRunner, int newParts)
{
    const std::lock_guard lock(runnerMutex);
    runner = std::move(newRunner);
    parts = std::max(newParts, 1);
}

void MessageDelivery::DeliverPart(Round& round, std::size_t part)
{
    if (round.claimed[part].exchange(true)) {
        return;
    }
    for (Outgoing* outgoing : round.parts[part]) {
        outgoing->sink->Deliver(outgoing->message);
    }
    round.done.count_down();
}

void MessageDelivery::Deliver(Outbox& outbox)
{
    auto& messages = outbox.Messages();
    std::size_t count = 1;
    if (messages.size() >= PARALLEL_DELIVERY_MESSAGES) {
        const std::lock_guard lock(runnerMutex);
        if (runner) {
            count = static_cast<std::size_t>(parts);
        }
    }
    if (count == 1) {
        for (auto& outgoing : messages) {
            outgoing.sink->Deliver(outgoing.message);
        }
        return;
    }
    auto round = std::make_shared<Round>(count);
    // All messages of one session go to one part, so they keep their order.
    for (auto& outgoing : messages) {
        round->parts[std::hash<const SessionSink*>{}(outgoing.sink.get()) % count].push_back(&outgoing);
    }
    {
        const std::lock_guard lock(runnerMutex);
        for (std::size_t part = 1; part < count && runner; ++part) {
            runner([round, part] { DeliverPart(*round, part); });
        }
    }
    for (std::size_t part = 0; part < count; ++part) {
        DeliverPart(*round, part);
    }
    round->done.wait();
}

} // namespace server
