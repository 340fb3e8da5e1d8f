// Source bookkeeping, one-shots and clip loading.
#include "platform/audio/AudioSystem.h"

#include <algorithm>
#include <cassert>
#include <limits>

#include "platform/audio/AudioSource.h"
#include "platform/audio/headless/HeadlessAudioOutput.h"
#include "platform/audio/sdl/SdlAudioOutput.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/render/Resources.h"

namespace audio {

namespace {
// Keeps a list of live sources and moves them on through a callback in the engine's late phase, or
// through direct calls to Update. Sources add and remove themselves in their constructor and
// destructor, so the list holds plain pointers; only one-shots are owned here, until they end.
// Systems nest: a new one becomes current and remembers the one before, which its destructor puts
// back.
AudioSystem* current = nullptr;
}

AudioSystem::AudioSystem(std::unique_ptr<AudioOutput> output)
    : output(std::move(output))
    , previous(current)
{
    current = this;
    if (engine::Engine::HasInstance()) {
        engine::FrameSystems& systems = engine::Engine::Instance().GetSystems();
        frameSystem = systems.Add(engine::FramePhase::Late, "audio", [this] {
            const engine::FrameTime& time = engine::Engine::Instance().GetTime();
            Update(time.UnscaledDeltaTime(), time.IdleTime());
        });
        dueQuery = systems.AddDueQuery("audio", [this] { return SecondsUntilDue(); });
    }
}

AudioSystem::~AudioSystem()
{
    // Both callbacks capture this, so they must go before the object does; the engine is checked
    // again because it may have ended first.
    if (frameSystem != 0 && engine::Engine::HasInstance()) {
        engine::Engine::Instance().GetSystems().Remove(frameSystem);
        engine::Engine::Instance().GetSystems().Remove(dueQuery);
    }
    // Each one-shot's destructor stops its voice and unregisters, which needs output and sources
    // still alive.
    oneShots.clear();
    if (current == this) {
        current = previous;
    }
}

std::unique_ptr<AudioOutput> AudioSystem::DefaultOutput(bool headless)
{
    if (!headless) {
        try {
            // The constructor throws when no device opens; the catch then falls through to the
            // headless output.
            return std::make_unique<SdlAudioOutput>();
        } catch (const std::exception& error) {
            engine::Log::Warning(std::string("AudioSystem: no sound, recording only: ") + error.what());
        }
    }
    return std::make_unique<HeadlessAudioOutput>();
}

AudioSystem& AudioSystem::Instance()
{
    assert(current != nullptr && "no AudioSystem in this run");
    return *current;
}

bool AudioSystem::HasInstance()
{
    return current != nullptr;
}

void AudioSystem::Register(AudioSource& source)
{
    sources.push_back(&source);
}

void AudioSystem::Unregister(AudioSource& source)
{
    std::erase(sources, &source);
}

double AudioSystem::SecondsUntilDue() const
{
    double due = std::numeric_limits<double>::infinity();
    for (const AudioSource* source : sources) {
        due = std::min(due, source->SecondsUntilDue());
    }
    return due;
}

void AudioSystem::Update(double delta, double idle)
{
    // Copy: a source may be destroyed by a later one's stop (never here, but cheap to be safe).
    const std::vector<AudioSource*> live = sources;
    for (AudioSource* source : live) {
        if (std::find(sources.begin(), sources.end(), source) != sources.end()) {
            source->Advance(delta, idle);
        }
    }
    // Runs after the loop, as each destroyed shot also erases itself from sources.
    std::erase_if(oneShots, [](const auto& shot) { return !shot->IsPlaying(); });
}

void AudioSystem::PlayOneShot(std::shared_ptr<AudioClip> clip, render::Vec2 position, float volume)
{
    (void)position;
    if (!clip) {
        return;
    }
    auto shot = std::make_unique<AudioSource>(*this);
    // Clip and volume come first: Play does nothing without a clip and hands the volume to the
    // voice it starts.
    shot->SetClip(std::move(clip));
    shot->SetVolume(volume);
    shot->Play();
    oneShots.push_back(std::move(shot));
}

std::size_t AudioSystem::OneShotsPlaying() const
{
    return static_cast<std::size_t>(
        std::count_if(oneShots.begin(), oneShots.end(), [](const auto& shot) { return shot->IsPlaying(); }));
}

std::shared_ptr<AudioClip> AudioSystem::LoadClip(std::string_view name)
{
    const std::string key(name);
    if (auto found = clips.find(key); found != clips.end()) {
        return found->second;
    }
    const auto path = render::Resources::Shared().Find(name, { ".wav", ".mp3" });
    if (!path) {
        engine::Log::Warning("AudioSystem: no clip " + key);
        return nullptr;
    }
    // Counts attempts, failed ones too; only a loaded clip enters the cache, so a failed name is
    // tried again.
    ++clipLoads;
    // The clip is named by what follows the last slash: sounds/coin gives coin. Without a slash,
    // npos + 1 wraps to 0 and keeps the whole key.
    auto clip = AudioClip::Load(*path, key.substr(key.find_last_of('/') + 1));
    if (clip) {
        clips.emplace(key, clip);
    }
    return clip;
}

} // namespace audio
