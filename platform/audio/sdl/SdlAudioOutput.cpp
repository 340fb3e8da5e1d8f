// SDL_mixer playback.
#include "platform/audio/sdl/SdlAudioOutput.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "platform/audio/sdl/SoundLibraryMessages.h"
#include "platform/engine/Log.h"

namespace audio {

namespace {
// Plays each voice as its own mixer chunk over sample data that voices of the same clip share.
// Start clears out finished voices, converts the clip or reuses a live conversion, and plays it on
// a free channel. The mixer reuses channels, so a voice counts as current only while its channel
// still holds its chunk; the other calls check this through Find before they touch the channel.
constexpr int MIXER_CHANNELS = 32;
// Clamps first, then scales to the mixer's range of 0 to 128: 0.5 gives 64.
int MixVolume(float volume)
{
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}
} // namespace

SdlAudioOutput::SdlAudioOutput()
{
    SoundLibraryMessages::Silence();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        throw std::runtime_error(std::string("SdlAudioOutput: no audio: ") + SDL_GetError());
    }
    if (Mix_OpenAudio(44100, AUDIO_F32SYS, 2, 1024) != 0) {
        // A constructor that throws gets no destructor call, so the subsystem is released here.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        throw std::runtime_error(std::string("SdlAudioOutput: no device: ") + Mix_GetError());
    }
    // The device may differ from what was asked for; conversion and offsets use the values read
    // back.
    Mix_QuerySpec(&frequency, &format, &channels);
    Mix_AllocateChannels(MIXER_CHANNELS);
}

SdlAudioOutput::~SdlAudioOutput()
{
    // Playback halts before the chunks and samples it reads are freed, and chunks are freed while
    // the mixer is still open.
    Mix_HaltChannel(-1);
    voices.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::shared_ptr<std::vector<std::uint8_t>> SdlAudioOutput::Convert(const AudioClip& clip)
{
    if (auto found = converted.find(clip.Id()); found != converted.end()) {
        // The cache holds weak pointers, so a conversion lives only as long as some voice uses it;
        // an expired one is made again.
        if (auto live = found->second.lock()) {
            return live;
        }
    }
    SDL_AudioCVT convert;
    if (SDL_BuildAudioCVT(&convert, AUDIO_F32SYS, static_cast<Uint8>(clip.Channels()), clip.Frequency(),
            format, static_cast<Uint8>(channels), frequency)
        < 0) {
        engine::Log::Error("SdlAudioOutput: cannot convert " + clip.Name());
        return nullptr;
    }
    const std::size_t inBytes = clip.Samples().size() * sizeof(float);
    // SDL converts in place, so the buffer must have room for growth: 4000 bytes of mono become
    // 8000 in stereo at the same rate and format.
    auto data = std::make_shared<std::vector<std::uint8_t>>(
        inBytes * static_cast<std::size_t>(std::max(1, convert.len_mult)));
    std::memcpy(data->data(), clip.Samples().data(), inBytes);
    if (convert.needed != 0) {
        convert.buf = data->data();
        convert.len = static_cast<int>(inBytes);
        if (SDL_ConvertAudio(&convert) != 0) {
            return nullptr;
        }
        // Cuts the buffer to the bytes really produced, so the spare room is not played.
        data->resize(static_cast<std::size_t>(convert.len_cvt));
    } else {
        data->resize(inBytes);
    }
    converted[clip.Id()] = data;
    return data;
}

void SdlAudioOutput::ForgetFinished()
{
    // A paused channel still counts as playing, so paused voices stay. Voices go first because
    // dropping them is what lets cached conversions expire.
    std::erase_if(voices, [](const auto& entry) {
        const Voice& voice = entry.second;
        return Mix_Playing(voice.channel) == 0 || Mix_GetChunk(voice.channel) != voice.chunk.get();
    });
    std::erase_if(converted, [](const auto& entry) { return entry.second.expired(); });
}

VoiceId SdlAudioOutput::Start(const std::shared_ptr<AudioClip>& clip, float volume, bool loop, double offset)
{
    if (!clip || clip->Frames() == 0) {
        return 0;
    }
    ForgetFinished();
    auto data = Convert(*clip);
    if (!data) {
        return 0;
    }
    const std::size_t frameBytes = static_cast<std::size_t>(SDL_AUDIO_BITSIZE(format) / 8 * channels);
    // Rounds down to whole frames before turning them into bytes, so channels stay aligned: 0.5
    // seconds at 44100 Hz in stereo floats is 22050 * 8 = 176400 bytes.
    std::size_t skip = static_cast<std::size_t>(std::max(0.0, offset) * frequency) * frameBytes;
    skip = std::min(skip, data->size());
    // The chunk points into data without copying it, which is why the voice must keep data too.
    std::unique_ptr<Mix_Chunk, ChunkDeleter> chunk(
        Mix_QuickLoad_RAW(data->data() + skip, static_cast<Uint32>(data->size() - skip)));
    if (!chunk) {
        return 0;
    }
    chunk->volume = static_cast<Uint8>(MixVolume(volume));
    // The first -1 picks any free channel; the loop count is -1 for endless and 0 for a single
    // play.
    const int channel = Mix_PlayChannel(-1, chunk.get(), loop ? -1 : 0);
    if (channel < 0) {
        engine::Log::Warning("SdlAudioOutput: no free channel for " + clip->Name());
        return 0;
    }
    const VoiceId id = nextVoice++;
    // Moving the pointer leaves the chunk's address unchanged, so the comparison in Find still
    // holds.
    voices.emplace(id, Voice{ channel, std::move(chunk), std::move(data) });
    return id;
}

SdlAudioOutput::Voice* SdlAudioOutput::Find(VoiceId voice)
{
    auto found = voices.find(voice);
    if (found == voices.end() || Mix_GetChunk(found->second.channel) != found->second.chunk.get()) {
        return nullptr;
    }
    return &found->second;
}

void SdlAudioOutput::Stop(VoiceId voice)
{
    if (Voice* playing = Find(voice)) {
        Mix_HaltChannel(playing->channel);
    }
    // Comes after the halt, since it may free the samples being played; a voice that has already
    // finished is dropped here as well.
    voices.erase(voice);
}

void SdlAudioOutput::Pause(VoiceId voice)
{
    if (Voice* playing = Find(voice)) {
        Mix_Pause(playing->channel);
    }
}

void SdlAudioOutput::Resume(VoiceId voice)
{
    if (Voice* playing = Find(voice)) {
        Mix_Resume(playing->channel);
    }
}

void SdlAudioOutput::SetVolume(VoiceId voice, float volume)
{
    if (Voice* playing = Find(voice)) {
        // The chunk belongs to this voice alone, so others sharing the samples keep their volume.
        playing->chunk->volume = static_cast<Uint8>(MixVolume(volume));
    }
}

} // namespace audio
