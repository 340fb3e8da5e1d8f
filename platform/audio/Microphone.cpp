// Microphone recording into a clip.
#include "platform/audio/Microphone.h"

#include <algorithm>

#include "platform/engine/Log.h"

namespace audio {

// Moves samples from a source into a clip that the caller already holds, so the clip fills while
// it is in use. Start opens the source and makes the clip, Update drains what has arrived at the
// write position, and End drains once more before closing.
Microphone::Microphone(std::unique_ptr<SampleSource> source)
    : source(std::move(source))
{
}

Microphone::~Microphone()
{
    if (recording) {
        source->Close();
    }
}

std::shared_ptr<AudioClip> Microphone::Start(
    const std::string& device, bool loop, int lengthSeconds, int frequency)
{
    if (recording) {
        End(recordingDevice);
    }
    // The lengths are tested first, so a bad request never opens the source.
    if (lengthSeconds <= 0 || frequency <= 0 || !source->Open(device, frequency)) {
        engine::Log::Warning("Microphone: cannot record from '" + device + "'");
        return nullptr;
    }
    clip = std::make_shared<AudioClip>("Microphone", lengthSeconds * frequency, 1, frequency);
    recordingDevice = device;
    recording = true;
    looping = loop;
    position = 0;
    return clip;
}

void Microphone::End(const std::string& device)
{
    (void)device;
    if (!recording) {
        return;
    }
    // Takes samples still waiting in the source before it closes, so the end of the recording is
    // kept.
    Update();
    source->Close();
    recording = false;
}

bool Microphone::IsRecording(const std::string& device) const
{
    (void)device;
    return recording;
}

int Microphone::GetPosition(const std::string& device) const
{
    (void)device;
    // Falls back to 0 once recording stops, so the length recorded must be read before End.
    return recording ? position : 0;
}

void Microphone::Update()
{
    if (!recording || !clip) {
        return;
    }
    std::vector<float> buffer(4096);
    while (true) {
        const int frames = clip->Frames();
        const int room = frames - position;
        if (room <= 0) {
            if (!looping) {
                // A full clip without looping ends the recording.
                source->Close();
                recording = false;
                return;
            }
            position = 0;
            continue;
        }
        // Never asks for more than fits before the clip's end: with 10000 frames and enough
        // samples waiting, the reads are 4096, 4096 and 1808.
        const std::size_t want = std::min(buffer.size(), static_cast<std::size_t>(room));
        const std::size_t got = source->Read(std::span<float>(buffer.data(), want));
        if (got == 0) {
            return;
        }
        clip->SetData(std::span<const float>(buffer.data(), got), position);
        position += static_cast<int>(got);
        // Wraps at once, so a looping position reported between updates stays below the clip's
        // length.
        if (looping && position >= frames) {
            position = 0;
        }
    }
}

} // namespace audio
