// Injected microphone samples.
#include "platform/audio/QueuedSampleSource.h"

#include <algorithm>

namespace audio {

// Holds pushed samples in a first-in, first-out queue that Read empties from the front, both under
// one lock. Samples pushed while closed stay queued for the next Open, since neither Open nor
// Close clears them.
void QueuedSampleSource::Push(std::span<const float> samples)
{
    const std::lock_guard lock(mutex);
    queue.insert(queue.end(), samples.begin(), samples.end());
}

bool QueuedSampleSource::Open(const std::string& device, int openFrequency)
{
    // An empty name matches whenever there is at least one device.
    if (devices.empty()
        || (!device.empty() && std::find(devices.begin(), devices.end(), device) == devices.end())) {
        return false;
    }
    open = true;
    frequency = openFrequency;
    return true;
}

void QueuedSampleSource::Close()
{
    open = false;
}

std::size_t QueuedSampleSource::Read(std::span<float> out)
{
    const std::lock_guard lock(mutex);
    if (!open) {
        return 0;
    }
    // With 100 queued and room for 64, hands over 64 and leaves 36 for the next call.
    const std::size_t count = std::min(out.size(), queue.size());
    std::copy_n(queue.begin(), count, out.begin());
    queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(count));
    return count;
}

} // namespace audio
