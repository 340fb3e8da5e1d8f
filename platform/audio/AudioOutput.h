// Where sounds are heard: starts, stops, pauses and resumes voices of clips.
// SdlAudioOutput plays them through SDL_mixer; HeadlessAudioOutput records.
#pragma once

#include <memory>

#include "platform/audio/AudioClip.h"

namespace audio {

using VoiceId = int;

class AudioOutput {
public:
    virtual ~AudioOutput() = default;

    // Starts clip from offset seconds in; 0 means it could not start.
    virtual VoiceId Start(const std::shared_ptr<AudioClip>& clip, float volume, bool loop, double offset) = 0;
    virtual void Stop(VoiceId voice) = 0;
    virtual void Pause(VoiceId voice) = 0;
    virtual void Resume(VoiceId voice) = 0;
    virtual void SetVolume(VoiceId voice, float volume) = 0;
};

} // namespace audio
