// Where microphone samples come from: the sound card through SDL, or samples a
// test pushes in. Mono float samples, read as they arrive.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace audio {

class SampleSource {
public:
    virtual ~SampleSource() = default;

    virtual std::vector<std::string> Devices() = 0;
    // Empty device: the default one. False when it cannot be opened.
    virtual bool Open(const std::string& device, int frequency) = 0;
    virtual void Close() = 0;
    // Copies up to out.size() captured samples and returns how many.
    virtual std::size_t Read(std::span<float> out) = 0;
};

} // namespace audio
