// A sound in memory: interleaved float samples (-1 to 1) with a channel count
// and a sample rate. Read from WAV or MP3 bytes, or made empty to record into.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace audio {

class AudioClip {
public:
    AudioClip(std::string name, int frames, int channels, int frequency);

    // Null (and a logged line) when the bytes are not a sound we can read.
    static std::shared_ptr<AudioClip> FromWav(std::span<const std::uint8_t> bytes, std::string name);
    static std::shared_ptr<AudioClip> FromMp3(std::span<const std::uint8_t> bytes, std::string name);
    // By the file's extension (.wav or .mp3).
    static std::shared_ptr<AudioClip> Load(const std::filesystem::path& path, std::string name);

    const std::string& Name() const { return name; }
    int Frames() const { return static_cast<int>(samples.size() / static_cast<std::size_t>(channels)); }
    int Channels() const { return channels; }
    int Frequency() const { return frequency; }
    float Length() const
    {
        return frequency > 0 ? static_cast<float>(Frames()) / static_cast<float>(frequency) : 0.0f;
    }
    // Unique for the run; outputs key their converted copies on it.
    std::uint64_t Id() const { return id; }

    const std::vector<float>& Samples() const { return samples; }
    // Copies samples in from frame offset on; false when they do not fit.
    bool SetData(std::span<const float> data, int frameOffset);
    // Drops the frames from frames on (a recording shortened to what was said).
    void Truncate(int frames);

private:
    std::string name;
    int channels;
    int frequency;
    std::vector<float> samples;
    std::uint64_t id;
};

} // namespace audio
