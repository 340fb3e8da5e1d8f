// The sound service of a run: the output, every live AudioSource (moved on
// each frame), fire-and-forget one-shots that overlap freely, and clips by
// resource name ("sounds/coin" -> sounds/coin.wav or .mp3), each loaded once.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioOutput.h"
#include "platform/render/Geometry.h"

namespace audio {

class AudioSource;

class AudioSystem {
public:
    // With an engine running, sources move on with its unscaled frame time
    // (late in each frame); without one, call Update.
    explicit AudioSystem(std::unique_ptr<AudioOutput> output);
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // The sound card through SDL_mixer, or the recording output when asked
    // for or when no device opens (logged).
    static std::unique_ptr<AudioOutput> DefaultOutput(bool headless);

    // The system of this run (the most recently made one that still lives).
    static AudioSystem& Instance();
    static bool HasInstance();

    AudioOutput& Output() { return *output; }

    // Moves every source and one-shot on by delta seconds (unscaled frame
    // time), of which idle passed before the frame (see AudioSource::Advance).
    void Update(double delta, double idle = 0.0);
    // Seconds until a source starts or ends by itself; infinity when none will.
    double SecondsUntilDue() const;

    // Plays clip once on a temporary source; the position is where it sounds
    // from (a flat game: it does not change how it sounds).
    void PlayOneShot(std::shared_ptr<AudioClip> clip, render::Vec2 position = {}, float volume = 1.0f);
    std::size_t OneShotsPlaying() const;

    // A clip of the built-in resources; null (logged) when there is none.
    std::shared_ptr<AudioClip> LoadClip(std::string_view name);
    int ClipLoads() const { return clipLoads; }

private:
    friend class AudioSource;
    void Register(AudioSource& source);
    void Unregister(AudioSource& source);

    std::unique_ptr<AudioOutput> output;
    std::vector<AudioSource*> sources;
    std::vector<std::unique_ptr<AudioSource>> oneShots;
    std::unordered_map<std::string, std::shared_ptr<AudioClip>> clips;
    int clipLoads = 0;
    AudioSystem* previous = nullptr;
    int frameSystem = 0;
    int dueQuery = 0;
};

} // namespace audio
