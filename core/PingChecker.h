// Component of the persistent object that probes the server's connectivity
// endpoint every few seconds and keeps a three-state view of the network
// (undetermined, down, up). Each change is raised as NETWORK_AVAILABILITY_CHANGED;
// the length of the last outage, without the time spent in the background, is
// kept for the bot player.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"

class PingChecker : public engine::Component {
public:
    // How one probe ended: ok for any reply below HTTP 400; else the error text.
    struct ProbeOutcome {
        bool ok = false;
        std::string error;
    };
    using ProbeDone = std::function<void(const ProbeOutcome& outcome)>;
    // Sends one probe of url and calls done once, on the main thread.
    using Probe
        = std::function<void(const std::string& url, std::chrono::milliseconds timeout, ProbeDone done)>;

    static constexpr double FIRST_PROBE_DELAY_SECONDS = 10.0;
    static constexpr std::chrono::milliseconds PROBE_TIMEOUT{ 6000 };
    static constexpr std::int32_t UNDETERMINED = -1;
    static constexpr std::int32_t DOWN = 0;
    static constexpr std::int32_t UP = 1;

    // Set when the component wakes.
    static inline engine::Handle<PingChecker> instance;

    // The network is known to be up, or known to be down (false while undetermined).
    static bool isNetAvailable();
    static bool isNoNetwork();

    // The probe and the address it reaches; without a probe nothing is sent and
    // the state stays as it is.
    void SetProbe(Probe newProbe, std::string url);

    // Seconds between two probes.
    std::int32_t pingCheckDelay = 2;
    // Failed probes in a row that declare the network down.
    std::int32_t pingProblemTreshold = 3;
    bool isEnabled = false;
    std::int32_t isNetworkAvailable = UNDETERMINED;
    std::int32_t pingProblemCount = 0;
    // Real time since start-up when the current outage was declared; 0 when none.
    double offlineTime = 0.0;
    // Length of the current or last outage, without time spent in the background.
    double offlineTimeAmount = 0.0;
    // Real time at which the app went to the background during an outage; 0 when not.
    double pauseTime = 0.0;

protected:
    void Wake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnAppPause(bool paused) override;

private:
    engine::Routine ProbeLoop(std::uint64_t generation);
    void OnProbeFailed(const std::string& error);
    void OnProbeSucceeded();
    void SetState(std::int32_t state);

    Probe probe;
    std::string probeUrl;
    // Each enable starts a loop of its own; a loop whose generation has passed ends.
    std::uint64_t loopGeneration = 0;
};
