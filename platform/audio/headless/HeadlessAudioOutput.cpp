// Recording audio output.
#include "platform/audio/headless/HeadlessAudioOutput.h"

namespace audio {

// Turns each call into a record appended to one list, in call order, which Started and the record
// accessor read back. Later actions carry only a voice id, so the clip's name is looked up from
// that voice's Start record.
VoiceId HeadlessAudioOutput::Start(
    const std::shared_ptr<AudioClip>& clip, float volume, bool loop, double offset)
{
    (void)offset;
    if (!clip) {
        return 0;
    }
    // Ids begin at 1, keeping 0 for failure, and go on rising after Clear, so none is reused.
    const VoiceId voice = nextVoice++;
    records.push_back({ VoiceAction::Start, voice, clip->Name(), volume, loop });
    return voice;
}

std::string HeadlessAudioOutput::ClipOf(VoiceId voice) const
{
    // Finds nothing for a voice whose Start record was cleared; its later records then have an
    // empty clip name.
    for (const VoiceRecord& record : records) {
        if (record.voice == voice && record.action == VoiceAction::Start) {
            return record.clip;
        }
    }
    return {};
}

void HeadlessAudioOutput::Stop(VoiceId voice)
{
    // Volume and loop keep the record's defaults here, not the voice's own values.
    records.push_back({ VoiceAction::Stop, voice, ClipOf(voice) });
}

void HeadlessAudioOutput::Pause(VoiceId voice)
{
    records.push_back({ VoiceAction::Pause, voice, ClipOf(voice) });
}

void HeadlessAudioOutput::Resume(VoiceId voice)
{
    records.push_back({ VoiceAction::Resume, voice, ClipOf(voice) });
}

void HeadlessAudioOutput::SetVolume(VoiceId voice, float volume)
{
    records.push_back({ VoiceAction::Volume, voice, ClipOf(voice), volume });
}

std::vector<std::string> HeadlessAudioOutput::Started() const
{
    std::vector<std::string> names;
    for (const VoiceRecord& record : records) {
        if (record.action == VoiceAction::Start) {
            names.push_back(record.clip);
        }
    }
    return names;
}

} // namespace audio
