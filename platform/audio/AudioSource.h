// A player of one clip at a time: play (optionally after a delay), pause,
// unpause, stop, loop and volume, with its playback time. Time moves with the
// AudioSystem's frames, so tests on the simulated clock see exact times.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioOutput.h"

namespace audio {

class AudioSystem;

class AudioSource {
public:
    explicit AudioSource(AudioSystem& system);
    ~AudioSource();
    AudioSource(const AudioSource&) = delete;
    AudioSource& operator=(const AudioSource&) = delete;

    void SetClip(std::shared_ptr<AudioClip> newClip) { clip = std::move(newClip); }
    const std::shared_ptr<AudioClip>& Clip() const { return clip; }
    // The clip's name, empty without one.
    std::string ClipName() const { return clip ? clip->Name() : std::string(); }
    void SetLoop(bool loop) { looping = loop; }
    bool Loop() const { return looping; }
    void SetVolume(float volume);
    float Volume() const { return volume; }

    // Starts the clip from its beginning after delay seconds (0: now).
    void Play(double delay = 0.0);
    void Pause();
    void UnPause();
    void Stop();
    bool IsPlaying() const { return state == State::Playing; }
    bool IsPaused() const { return state == State::Paused; }
    // Seconds into the clip.
    double Time() const { return time; }

    // Moves playback on; called by the AudioSystem each frame. idle: the part
    // of delta the frame loop slept before this frame, which a clip played
    // during this frame does not count.
    void Advance(double delta, double idle = 0.0);
    // Seconds until its state changes by itself (a delayed start, the end of
    // a clip that does not loop); infinity when it will not.
    double SecondsUntilDue() const;

private:
    enum class State { Stopped, Waiting, Playing, Paused };
    void StartNow();

    AudioSystem& system;
    std::shared_ptr<AudioClip> clip;
    bool looping = false;
    float volume = 1.0f;
    State state = State::Stopped;
    double wait = 0.0;
    double time = 0.0;
    VoiceId voice = 0;
    // The engine's frame in which Play was called (0: outside any frame).
    std::uint64_t playedInFrame = 0;
};

} // namespace audio
