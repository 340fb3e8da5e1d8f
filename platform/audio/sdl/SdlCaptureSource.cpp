// SDL microphone capture.
#include "platform/audio/sdl/SdlCaptureSource.h"

#include <algorithm>

#include "platform/audio/sdl/SoundLibraryMessages.h"
#include "platform/engine/Log.h"

namespace audio {

namespace {
// A minute at 44.1 kHz; older samples are dropped if nobody reads.
constexpr std::size_t MAX_QUEUED = 44100 * 60;
} // namespace

SdlCaptureSource::SdlCaptureSource()
{
    // Comes before SDL starts its audio, so that messages printed while it looks for cards are
    // dropped too.
    SoundLibraryMessages::Silence();
    // SDL counts the starts of a subsystem, so the result is kept: the destructor may undo only a
    // start that succeeded.
    initialised = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (!initialised) {
        engine::Log::Warning(std::string("SdlCaptureSource: no audio: ") + SDL_GetError());
    }
}

SdlCaptureSource::~SdlCaptureSource()
{
    // The device goes before the subsystem, and while this object still exists, because the
    // callback holds a pointer to it.
    Close();
    if (initialised) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

std::vector<std::string> SdlCaptureSource::Devices()
{
    std::vector<std::string> names;
    if (!initialised) {
        return names;
    }
    // The 1 asks for capture devices. SDL answers -1 when it cannot list them, and the loop then
    // adds nothing.
    const int count = SDL_GetNumAudioDevices(1);
    for (int i = 0; i < count; ++i) {
        if (const char* name = SDL_GetAudioDeviceName(i, 1); name != nullptr) {
            names.emplace_back(name);
        }
    }
    return names;
}

bool SdlCaptureSource::Open(const std::string& device, int frequency)
{
    // Drops the old device and its unread samples, even if the new open then fails.
    Close();
    if (!initialised) {
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = frequency;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 1024;
    want.callback = &SdlCaptureSource::Captured;
    want.userdata = this;
    SDL_AudioSpec got{};
    // An empty name becomes null, SDL's default microphone. The final 0 allows no departure from
    // `want`, so SDL converts to mono floats itself; the cast in Captured relies on that.
    deviceId = SDL_OpenAudioDevice(device.empty() ? nullptr : device.c_str(), 1, &want, &got, 0);
    if (deviceId == 0) {
        engine::Log::Warning(std::string("SdlCaptureSource: cannot open microphone: ") + SDL_GetError());
        return false;
    }
    // SDL opens devices paused, so no samples arrive before this call.
    SDL_PauseAudioDevice(deviceId, 0);
    return true;
}

void SdlCaptureSource::Close()
{
    if (deviceId != 0) {
        // Closed before the mutex is taken: SDL waits here for a running callback, and that
        // callback may itself be waiting for the mutex. Afterwards nothing can refill the queue.
        SDL_CloseAudioDevice(deviceId);
        deviceId = 0;
    }
    const std::lock_guard lock(mutex);
    queue.clear();
}

void SdlCaptureSource::Captured(void* self, Uint8* stream, int length)
{
    auto& source = *static_cast<SdlCaptureSource*>(self);
    const auto* samples = reinterpret_cast<const float*>(stream);
    // The length is in bytes: 4096 bytes are 1024 samples.
    const std::size_t count = static_cast<std::size_t>(length) / sizeof(float);
    const std::lock_guard lock(source.mutex);
    source.queue.insert(source.queue.end(), samples, samples + count);
    while (source.queue.size() > MAX_QUEUED) {
        source.queue.pop_front();
    }
}

std::size_t SdlCaptureSource::Read(std::span<float> out)
{
    const std::lock_guard lock(mutex);
    // Does not wait for more sound: with 300 samples queued and room for 512 it returns 300, and
    // with none queued 0.
    const std::size_t count = std::min(out.size(), queue.size());
    std::copy_n(queue.begin(), count, out.begin());
    queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(count));
    return count;
}

} // namespace audio
