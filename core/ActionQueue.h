// The gameplay scene's queue of timed jobs: at most one job starts per frame,
// and a started job is held until its owner finishes it or its time runs out,
// so the opponent's moves and undos play one after another.
#pragma once

#include <deque>
#include <functional>
#include <memory>

#include "core/EventHandlerComponent.h"
#include "platform/engine/Handle.h"

class ActionQueue : public EventHandlerComponent {
public:
    class QueuedJob {
    public:
        // The job's body; it receives the job so it can hand it to whoever finishes it.
        std::function<void(const std::shared_ptr<QueuedJob>&)> action;
        engine::Handle<ActionQueue> actionQueue;
        // Real time since start-up when the body returned.
        double startTime = 0.0;
        double maxDuration = 0.0;
        bool ended = false;

        // Only the first call counts; it takes the job off its queue when the
        // queue still exists.
        void MarkAsFinished();
    };
    using Job = std::shared_ptr<QueuedJob>;

    // The queue of the current scene; empty once that queue is destroyed.
    static inline engine::Handle<ActionQueue> instance;

    Job EnqueueLateAction(std::function<void(const Job&)> action, double maxDuration);
    // True from the moment a job is queued until the last one has finished.
    bool HasActiveJob() const;

    void handleEvent(EventSender sender, int eventId, const std::any& data) override;

protected:
    void Wake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void JobFinished(QueuedJob& job);

    std::deque<Job> queue;
    Job activeJob;
};
