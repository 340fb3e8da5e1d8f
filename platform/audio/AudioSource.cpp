// Audio source state and timing.
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/audio/AudioSystem.h"
#include "platform/engine/Engine.h"

namespace audio {

// Runs one player of a clip through stopped, waiting, playing and paused, keeping its own clock
// beside the output's voice. Play either arms a delay or starts a voice at once; Advance then
// counts the delay down, moves the time on, and wraps or stops at the end. The system must outlive
// the source, whose destructor still uses it.
AudioSource::AudioSource(AudioSystem& system)
    : system(system)
{
    system.Register(*this);
}

AudioSource::~AudioSource()
{
    Stop();
    system.Unregister(*this);
}

void AudioSource::SetVolume(float newVolume)
{
    volume = std::clamp(newVolume, 0.0f, 1.0f);
    if (voice != 0) {
        system.Output().SetVolume(voice, volume);
    }
}

void AudioSource::Play(double delay)
{
    Stop();
    if (!clip) {
        return;
    }
    playedInFrame = engine::Engine::HasInstance() ? engine::Engine::Instance().GetTime().FrameCount() : 0;
    if (delay > 0.0) {
        state = State::Waiting;
        wait = delay;
        return;
    }
    StartNow();
}

void AudioSource::StartNow()
{
    time = 0.0;
    // A result of 0 (no voice started) still leaves the state Playing, so timing runs on without
    // sound.
    voice = system.Output().Start(clip, volume, looping, 0.0);
    state = State::Playing;
}

void AudioSource::Pause()
{
    if (state == State::Playing) {
        system.Output().Pause(voice);
        state = State::Paused;
    }
}

void AudioSource::UnPause()
{
    if (state == State::Paused) {
        system.Output().Resume(voice);
        state = State::Playing;
    }
}

void AudioSource::Stop()
{
    if (voice != 0) {
        system.Output().Stop(voice);
        voice = 0;
    }
    state = State::Stopped;
    time = 0.0;
}

void AudioSource::Advance(double delta, double idle)
{
    if (playedInFrame != 0 && engine::Engine::HasInstance()
        && engine::Engine::Instance().GetTime().FrameCount() == playedInFrame) {
        // Play came after this frame's sleep, so the sleep is taken off: delta 0.5 with idle 0.4
        // counts as 0.1.
        delta = std::max(0.0, delta - idle);
    }
    if (state == State::Waiting) {
        wait -= delta;
        if (wait > 0.0) {
            return;
        }
        // The overshoot becomes playing time: wait 0.1 less delta 0.25 leaves -0.15, so time moves
        // to 0.15 in this same call.
        const double late = -wait;
        StartNow();
        delta = late;
    }
    if (state != State::Playing || !clip) {
        return;
    }
    time += delta;
    const double length = clip->Length();
    if (time < length) {
        return;
    }
    if (looping && length > 0.0) {
        // Keeps the remainder: time 5.5 in a clip of 2 seconds becomes 1.5.
        time = std::fmod(time, length);
        return;
    }
    Stop();
}

double AudioSource::SecondsUntilDue() const
{
    if (state == State::Waiting) {
        return wait;
    }
    if (state == State::Playing && clip && !looping) {
        return std::max(0.0, clip->Length() - time);
    }
    return std::numeric_limits<double>::infinity();
}

} // namespace audio
