// An audio output that plays nothing and records what it was asked, so tests
// (and the server) can check which clip started, stopped or looped.
#pragma once

#include <string>
#include <vector>

#include "platform/audio/AudioOutput.h"

namespace audio {

enum class VoiceAction { Start, Stop, Pause, Resume, Volume };

struct VoiceRecord {
    VoiceAction action;
    VoiceId voice;
    std::string clip;
    float volume = 1.0f;
    bool loop = false;
};

class HeadlessAudioOutput : public AudioOutput {
public:
    VoiceId Start(const std::shared_ptr<AudioClip>& clip, float volume, bool loop, double offset) override;
    void Stop(VoiceId voice) override;
    void Pause(VoiceId voice) override;
    void Resume(VoiceId voice) override;
    void SetVolume(VoiceId voice, float volume) override;

    const std::vector<VoiceRecord>& Records() const { return records; }
    // Names of the clips started, in order.
    std::vector<std::string> Started() const;
    void Clear() { records.clear(); }

private:
    std::string ClipOf(VoiceId voice) const;

    std::vector<VoiceRecord> records;
    VoiceId nextVoice = 1;
};

} // namespace audio
