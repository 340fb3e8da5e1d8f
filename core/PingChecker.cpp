// The probe loop, its state machine and the outage clock.
#include "core/PingChecker.h"

#include <memory>
#include <optional>

#include "core/Events.h"
#include "core/Logger.h"
#include "platform/engine/Time.h"
#include "platform/engine/Wait.h"

namespace {

// One routine sends a probe, waits for its answer, then sleeps before the next. Answers drive the
// state: a run of failures declares the network down, a single success declares it up, and
// SetState announces either change. Pause handling works on the same outage clock, taking
// background time off the length that OnProbeSucceeded completes.
std::string Seconds(double value)
{
    return std::to_string(value);
}

} // namespace

bool PingChecker::isNetAvailable()
{
    const PingChecker* checker = instance.Get();
    return checker != nullptr && checker->isNetworkAvailable == UP;
}

bool PingChecker::isNoNetwork()
{
    const PingChecker* checker = instance.Get();
    return checker != nullptr && checker->isNetworkAvailable == DOWN;
}

void PingChecker::SetProbe(Probe newProbe, std::string url)
{
    probe = std::move(newProbe);
    probeUrl = std::move(url);
}

void PingChecker::Wake()
{
    instance = GetHandle<PingChecker>();
}

void PingChecker::OnEnable()
{
    isEnabled = true;
    // Raising the generation retires a loop still asleep from an earlier enable, so quick toggling
    // does not leave two loops probing.
    StartRoutine(ProbeLoop(++loopGeneration));
}

void PingChecker::OnDisable()
{
    isEnabled = false;
}

void PingChecker::OnDestroy()
{
    // Only the registered component clears the handle, so destroying another one leaves it in
    // place.
    if (instance.Get() == this) {
        instance = {};
    }
}

engine::Routine PingChecker::ProbeLoop(std::uint64_t generation)
{
    // Checked again after the waits, because the component may be disabled or enabled anew while
    // the routine sleeps.
    const auto current = [this, generation] { return isEnabled && generation == loopGeneration; };
    co_await engine::WaitSeconds(FIRST_PROBE_DELAY_SECONDS);
    while (current()) {
        if (probe) {
            // Shared with the probe's callback, which may come after this routine has ended.
            auto result = std::make_shared<std::optional<ProbeOutcome>>();
            probe(probeUrl, PROBE_TIMEOUT, [result](const ProbeOutcome& outcome) { *result = outcome; });
            // Named: a capturing temporary inside a co_await expression is not safe with our compiler.
            auto answered = engine::WaitUntil([result] { return result->has_value(); });
            co_await answered;
            if ((*result)->ok) {
                OnProbeSucceeded();
            } else {
                OnProbeFailed((*result)->error);
            }
        }
        if (!current()) {
            co_return;
        }
        co_await engine::WaitSeconds(pingCheckDelay);
        if (!current()) {
            co_return;
        }
        co_await engine::NextFrame();
    }
}

void PingChecker::OnProbeFailed(const std::string& error)
{
    Logger::Log("PingError: " + error);
    ++pingProblemCount;
    Logger::Log("PingProblemCount: " + std::to_string(pingProblemCount));
    // With the default of 3, two failures and a success leave the state alone, as success clears
    // the count. The outage is dated from the third failure, not the first.
    if (isNetworkAvailable != DOWN && pingProblemCount >= pingProblemTreshold) {
        offlineTimeAmount = 0.0;
        offlineTime = engine::Time::RealtimeSinceStartup();
        Logger::Log("Offline: OfflineStartedAt: " + Seconds(offlineTime));
        SetState(DOWN);
        pingProblemCount = 0;
    }
}

void PingChecker::OnProbeSucceeded()
{
    pingProblemCount = 0;
    if (isNetworkAvailable == UP) {
        return;
    }
    const double now = engine::Time::RealtimeSinceStartup();
    // Going up from undetermined has no outage to measure.
    if (offlineTime > 0.0) {
        Logger::Log("Offline: OfflineFinishedAt: " + Seconds(now));
        // Added, not assigned, because pauses have already been subtracted. Down at 100 s, in the
        // background from 110 to 150 and up at 170 gives -40 + 70 = 30 seconds.
        offlineTimeAmount += now - offlineTime;
        Logger::Log("PingOfflineAmount: " + Seconds(offlineTimeAmount) + " Secs");
        Logger::Log("Offline: OfflineDuration: " + Seconds(offlineTimeAmount));
    }
    // Raised before offlineTime is cleared, so listeners can still read when the outage began as
    // well as its length.
    SetState(UP);
    offlineTime = 0.0;
}

void PingChecker::SetState(std::int32_t state)
{
    // Stored first, so a listener asking isNetAvailable gets the new state.
    isNetworkAvailable = state;
    Events::ariseHandlers<Events::NETWORK_AVAILABILITY_CHANGED>(this, state == UP);
}

void PingChecker::OnAppPause(bool paused)
{
    // Pauses count only during a declared outage.
    if (offlineTime <= 0.0) {
        return;
    }
    const double now = engine::Time::RealtimeSinceStartup();
    if (paused) {
        Logger::Log("Offline: PausedAt: " + Seconds(now));
        pauseTime = now;
        return;
    }
    Logger::Log("Offline: UnpausedAt: " + Seconds(now));
    // An outage declared while in the background has no pause to take off.
    if (pauseTime > 0.0) {
        const double duration = now - pauseTime;
        offlineTimeAmount -= duration;
        Logger::Log("Offline: PauseDuration: " + Seconds(duration));
    }
    pauseTime = 0.0;
}
