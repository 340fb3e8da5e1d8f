// Recording into a clip: Start gives a mono clip of the asked length that fills
// as samples arrive (wrapping round when looping, stopping when full if not),
// with the write position in frames. One recording at a time.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/SampleSource.h"

namespace audio {

class Microphone {
public:
    explicit Microphone(std::unique_ptr<SampleSource> source);
    ~Microphone();

    std::vector<std::string> Devices() { return source->Devices(); }
    // Empty device: the default. Null when it cannot record.
    std::shared_ptr<AudioClip> Start(const std::string& device, bool loop, int lengthSeconds, int frequency);
    void End(const std::string& device);
    bool IsRecording(const std::string& device) const;
    // Frames written into the clip so far (modulo its length when looping).
    int GetPosition(const std::string& device) const;

    // Takes the samples that arrived; called each frame.
    void Update();

private:
    std::unique_ptr<SampleSource> source;
    std::shared_ptr<AudioClip> clip;
    std::string recordingDevice;
    bool recording = false;
    bool looping = false;
    int position = 0;
};

} // namespace audio
