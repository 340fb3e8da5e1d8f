// A microphone for tests and machines without one: samples pushed in are
// what the microphone hears next.
#pragma once

#include <deque>
#include <mutex>

#include "platform/audio/SampleSource.h"

namespace audio {

class QueuedSampleSource : public SampleSource {
public:
    explicit QueuedSampleSource(std::vector<std::string> devices = { "Test microphone" })
        : devices(std::move(devices))
    {
    }

    // Thread-safe, like a sound card's callback.
    void Push(std::span<const float> samples);
    bool IsOpen() const { return open; }
    int OpenedFrequency() const { return frequency; }

    std::vector<std::string> Devices() override { return devices; }
    bool Open(const std::string& device, int frequency) override;
    void Close() override;
    std::size_t Read(std::span<float> out) override;

private:
    std::vector<std::string> devices;
    std::mutex mutex;
    std::deque<float> queue;
    bool open = false;
    int frequency = 0;
};

} // namespace audio
