// The sound card's microphone through SDL's capture devices; samples arrive on
// SDL's audio thread and wait in a queue until read on the main thread.
#pragma once

#include <SDL.h>

#include <deque>
#include <mutex>

#include "platform/audio/SampleSource.h"

namespace audio {

class SdlCaptureSource : public SampleSource {
public:
    SdlCaptureSource();
    ~SdlCaptureSource() override;

    std::vector<std::string> Devices() override;
    bool Open(const std::string& device, int frequency) override;
    void Close() override;
    std::size_t Read(std::span<float> out) override;

private:
    static void Captured(void* self, Uint8* stream, int length);

    bool initialised = false;
    SDL_AudioDeviceID deviceId = 0;
    std::mutex mutex;
    std::deque<float> queue;
};

} // namespace audio
