// Plays voices through SDL_mixer. Each clip is converted to the device's format
// once and shared by the voices that play it.
#pragma once

#include <SDL_mixer.h>

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/audio/AudioOutput.h"

namespace audio {

class SdlAudioOutput : public AudioOutput {
public:
    // Throws when no audio device can be opened.
    SdlAudioOutput();
    ~SdlAudioOutput() override;

    VoiceId Start(const std::shared_ptr<AudioClip>& clip, float volume, bool loop, double offset) override;
    void Stop(VoiceId voice) override;
    void Pause(VoiceId voice) override;
    void Resume(VoiceId voice) override;
    void SetVolume(VoiceId voice, float volume) override;

private:
    struct ChunkDeleter {
        void operator()(Mix_Chunk* chunk) const { Mix_FreeChunk(chunk); }
    };
    struct Voice {
        int channel;
        std::unique_ptr<Mix_Chunk, ChunkDeleter> chunk;
        std::shared_ptr<std::vector<std::uint8_t>> data;
    };
    std::shared_ptr<std::vector<std::uint8_t>> Convert(const AudioClip& clip);
    Voice* Find(VoiceId voice);
    void ForgetFinished();

    int frequency = 44100;
    Uint16 format = AUDIO_F32SYS;
    int channels = 2;
    std::unordered_map<std::uint64_t, std::weak_ptr<std::vector<std::uint8_t>>> converted;
    std::map<VoiceId, Voice> voices;
    VoiceId nextVoice = 1;
};

} // namespace audio
