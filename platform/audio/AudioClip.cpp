// Decoding WAV (through SDL) and MP3 (through the LAME decoder) into float samples.
#include "platform/audio/AudioClip.h"

#include <SDL.h>
#include <lame/lame.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/engine/Log.h"

namespace audio {

namespace {
// Turns WAV or MP3 bytes into clips of interleaved float samples, and lets callers overwrite or
// shorten those samples afterwards. Load reads a whole file and picks a decoder by its extension;
// both decoders return null after logging when the input can't be used. Every clip built by the
// constructor draws its id from this shared atomic counter, so clips made on different threads get
// different ids.
std::atomic<std::uint64_t> nextClipId{ 1 };

// Samples per channel the decoder may hand back per call.
constexpr int DECODE_BUFFER = 8192;

// Lets a unique_ptr close the decoder on every return path of FromMp3.
struct HipDeleter {
    void operator()(hip_global_flags* hip) const { hip_decode_exit(hip); }
};
} // namespace

AudioClip::AudioClip(std::string name, int frames, int channels, int frequency)
    : name(std::move(name))
    , channels(std::max(1, channels))
    , frequency(std::max(1, frequency))
    , samples(static_cast<std::size_t>(std::max(0, frames)) * static_cast<std::size_t>(this->channels), 0.0f)
    , id(nextClipId.fetch_add(1))
{
}

std::shared_ptr<AudioClip> AudioClip::FromWav(std::span<const std::uint8_t> bytes, std::string name)
{
    SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_AudioSpec spec{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    // The argument 1 makes SDL close the stream itself, on failure too, so it is not closed here.
    if (stream == nullptr || SDL_LoadWAV_RW(stream, 1, &spec, &buffer, &length) == nullptr) {
        engine::Log::Warning("AudioClip: " + name + " is not a readable WAV: " + SDL_GetError());
        return nullptr;
    }
    std::unique_ptr<Uint8, decltype(&SDL_FreeWAV)> owned(buffer, &SDL_FreeWAV);
    SDL_AudioCVT convert;
    // Only the sample format changes; channel count and rate stay as they are in the file.
    if (SDL_BuildAudioCVT(
            &convert, spec.format, spec.channels, spec.freq, AUDIO_F32SYS, spec.channels, spec.freq)
        < 0) {
        engine::Log::Warning("AudioClip: " + name + " has an unsupported sample format");
        return nullptr;
    }
    // SDL converts in place and the data may grow on the way, so the buffer is len_mult times the
    // input length.
    std::vector<Uint8> work(
        static_cast<std::size_t>(length) * static_cast<std::size_t>(std::max(1, convert.len_mult)));
    std::memcpy(work.data(), buffer, length);
    convert.buf = work.data();
    convert.len = static_cast<int>(length);
    if (convert.needed != 0 && SDL_ConvertAudio(&convert) != 0) {
        engine::Log::Warning("AudioClip: " + name + " could not be converted");
        return nullptr;
    }
    // When no conversion is needed the bytes are already floats and keep their length. Otherwise
    // 4000 bytes of 16-bit stereo become 8000 bytes of float, which is 8000 / 4 / 2 = 1000 frames.
    const int outBytes = convert.needed != 0 ? convert.len_cvt : static_cast<int>(length);
    const int frames = outBytes / static_cast<int>(sizeof(float)) / spec.channels;
    auto clip = std::make_shared<AudioClip>(std::move(name), frames, spec.channels, spec.freq);
    // Copies by the clip's size, so an incomplete frame at the end of the data is left out.
    std::memcpy(clip->samples.data(), work.data(), clip->samples.size() * sizeof(float));
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromMp3(std::span<const std::uint8_t> bytes, std::string name)
{
    std::unique_ptr<hip_global_flags, HipDeleter> hip(hip_decode_init());
    if (!hip) {
        engine::Log::Error("AudioClip: no MP3 decoder");
        return nullptr;
    }
    std::vector<short> left(DECODE_BUFFER);
    std::vector<short> right(DECODE_BUFFER);
    // A copy, because the decoder takes a pointer to non-const input.
    std::vector<unsigned char> input(bytes.begin(), bytes.end());
    std::vector<float> interleaved;
    mp3data_struct info{};
    int channels = 0;
    std::size_t fed = 0;
    // The decoder takes input in pieces and hands out one frame at a time.
    constexpr std::size_t PIECE = 4096;
    while (true) {
        const std::size_t take = std::min(PIECE, input.size() - fed);
        const int got
            = hip_decode1_headers(hip.get(), input.data() + fed, take, left.data(), right.data(), &info);
        fed += take;
        if (got < 0) {
            engine::Log::Warning("AudioClip: " + name + " is not a readable MP3");
            return nullptr;
        }
        if (got > 0) {
            channels = info.stereo == 2 ? 2 : 1;
            for (int i = 0; i < got; ++i) {
                // Maps 16-bit samples to the range from -1 up to just below 1: -32768 gives -1.0
                // and 16384 gives 0.5.
                interleaved.push_back(left[static_cast<std::size_t>(i)] / 32768.0f);
                if (channels == 2) {
                    interleaved.push_back(right[static_cast<std::size_t>(i)] / 32768.0f);
                }
            }
            // Goes round again without testing for the end of the input, since the decoder may
            // still hold frames. Once all is fed, take is 0 and the calls only drain it, until one
            // returns 0 and the loop ends.
            continue;
        }
        if (fed >= input.size()) {
            break;
        }
    }
    // Channels stays 0 when no frame was decoded, so this also guards the division below.
    if (channels == 0 || info.samplerate <= 0) {
        engine::Log::Warning("AudioClip: " + name + " holds no MP3 audio");
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>(
        std::move(name), static_cast<int>(interleaved.size()) / channels, channels, info.samplerate);
    clip->samples = std::move(interleaved);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::filesystem::path& path, std::string name)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        engine::Log::Warning("AudioClip: cannot open " + path.string());
        return nullptr;
    }
    const std::vector<std::uint8_t> bytes(
        (std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The match is exact, and any other extension is read as WAV.
    if (path.extension() == ".mp3") {
        return FromMp3(bytes, std::move(name));
    }
    return FromWav(bytes, std::move(name));
}

bool AudioClip::SetData(std::span<const float> data, int frameOffset)
{
    const std::size_t start
        = static_cast<std::size_t>(std::max(0, frameOffset)) * static_cast<std::size_t>(channels);
    // Writes all the data or nothing. The clamp above only keeps a negative offset from wrapping
    // in the unsigned product; such an offset is still refused here.
    if (frameOffset < 0 || start + data.size() > samples.size()) {
        return false;
    }
    std::copy(data.begin(), data.end(), samples.begin() + static_cast<std::ptrdiff_t>(start));
    return true;
}

void AudioClip::Truncate(int frames)
{
    // Clamped to the current length, so a clip can shrink but not grow, and a negative count
    // empties it.
    const std::size_t keep
        = static_cast<std::size_t>(std::clamp(frames, 0, Frames())) * static_cast<std::size_t>(channels);
    samples.resize(keep);
}

} // namespace audio
