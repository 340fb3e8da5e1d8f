// Delivery of a batch on the calling thread, or in parts on the runner.
#include "server/database/MessageDelivery.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace server {
namespace {

// Below this many messages a batch is delivered on the calling thread alone:
// handing it out would cost more than it saves.
constexpr std::size_t PARALLEL_DELIVERY_MESSAGES = 256;
// How long the caller leaves the parts to the runner's threads before it takes
// the ones still unstarted itself. A network thread writes to its connections
// at once, where the caller could only queue the writes for a network thread,
// so the caller steps in only when the runner is busy or gone.
constexpr auto RUNNER_HEAD_START = std::chrono::milliseconds(2);

} // namespace

// One batch's messages split into parts that any thread may claim; the caller
// runs the parts nobody has started and waits for the rest.
struct MessageDelivery::Round {
    explicit Round(std::size_t count)
        : parts(count)
        , claimed(std::make_unique<std::atomic<bool>[]>(count))
        , left(count)
    {
    }
    std::vector<std::vector<Outgoing*>> parts;
    std::unique_ptr<std::atomic<bool>[]> claimed;
    std::mutex mutex;
    std::condition_variable finished;
    std::size_t left;
};

std::size_t MessageDelivery::PartOf(const SessionSink* sink, std::size_t parts)
{
    constexpr std::uint64_t GOLDEN = 0x9E3779B97F4A7C15ULL;
    const auto mixed = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(sink)) * GOLDEN;
    return static_cast<std::size_t>((mixed >> 32) % parts);
}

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
    const std::lock_guard lock(round.mutex);
    if (--round.left == 0) {
        round.finished.notify_all();
    }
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
        round->parts[PartOf(outgoing.sink.get(), count)].push_back(&outgoing);
    }
    {
        const std::lock_guard lock(runnerMutex);
        for (std::size_t part = 0; part < count && runner; ++part) {
            runner([round, part] { DeliverPart(*round, part); });
        }
    }
    const auto allDone = [&] { return round->left == 0; };
    {
        std::unique_lock lock(round->mutex);
        if (round->finished.wait_for(lock, RUNNER_HEAD_START, allDone)) {
            return;
        }
    }
    for (std::size_t part = 0; part < count; ++part) {
        DeliverPart(*round, part);
    }
    std::unique_lock lock(round->mutex);
    round->finished.wait(lock, allDone);
}

} // namespace server
