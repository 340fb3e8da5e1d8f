// The per-frame step of the job queue.
#include "core/ActionQueue.h"

#include "platform/engine/Log.h"
#include "platform/engine/Time.h"

void ActionQueue::QueuedJob::MarkAsFinished()
{
    if (ended) {
        return;
    }
    ended = true;
    if (ActionQueue* const queue = actionQueue.Get()) {
        queue->JobFinished(*this);
    }
}

ActionQueue::Job ActionQueue::EnqueueLateAction(std::function<void(const Job&)> action, double maxDuration)
{
    auto job = std::make_shared<QueuedJob>();
    job->action = std::move(action);
    job->actionQueue = GetHandle<ActionQueue>();
    job->maxDuration = maxDuration;
    queue.push_back(job);
    return job;
}

bool ActionQueue::HasActiveJob() const
{
    return !queue.empty() || activeJob != nullptr;
}

void ActionQueue::handleEvent(EventSender, int, const std::any&) { }

void ActionQueue::Wake()
{
    instance = GetHandle<ActionQueue>();
}

void ActionQueue::OnDestroy()
{
    if (instance.Get() == this) {
        instance.Reset();
    }
}

void ActionQueue::Update()
{
    if (instance.Get() != this) {
        return;
    }
    if (activeJob) {
        if (engine::Time::RealtimeSinceStartup() > activeJob->startTime + activeJob->maxDuration) {
            activeJob->MarkAsFinished();
        }
        return;
    }
    if (queue.empty()) {
        return;
    }
    const Job head = queue.front();
    if (!head || !head->action) {
        queue.pop_front();
        return;
    }
    if (IsBeingDestroyed()) {
        return;
    }
    activeJob = head;
    // A body that throws still counts as started: it is held like any other
    // job, so the queue does not race ahead of an animation that did begin.
    engine::RunGuarded("ActionQueue job", [&head] { head->action(head); });
    if (activeJob == head) {
        head->startTime = engine::Time::RealtimeSinceStartup();
    }
}

void ActionQueue::JobFinished(QueuedJob& job)
{
    // The active job sits at the head; a job finished before it started is
    // simply taken out.
    std::erase_if(queue, [&job](const Job& entry) { return entry.get() == &job; });
    if (activeJob.get() == &job) {
        activeJob.reset();
    }
}
