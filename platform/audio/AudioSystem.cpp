// Source bookkeeping, one-shots and clip loading.
#include "platform/audio/AudioSystem.h"

#include <algorithm>
#include <cassert>

#include "platform/audio/AudioSource.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/render/Resources.h"

namespace audio {

namespace {
AudioSystem* current = nullptr;
}

AudioSystem::AudioSystem(std::unique_ptr<AudioOutput> output)
    : output(std::move(output))
    , previous(current)
{
    current = this;
    if (engine::Engine::HasInstance()) {
        frameSystem = engine::Engine::Instance().GetSystems().Add(engine::FramePhase::Late, "audio",
            [this] { Update(engine::Engine::Instance().GetTime().UnscaledDeltaTime()); });
    }
}

AudioSystem::~AudioSystem()
{
    if (frameSystem != 0 && engine::Engine::HasInstance()) {
        engine::Engine::Instance().GetSystems().Remove(frameSystem);
    }
    oneShots.clear();
    if (current == this) {
        current = previous;
    }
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

void AudioSystem::Update(double delta)
{
    // Copy: a source may be destroyed by a later one's stop (never here, but cheap to be safe).
    const std::vector<AudioSource*> live = sources;
    for (AudioSource* source : live) {
        if (std::find(sources.begin(), sources.end(), source) != sources.end()) {
            source->Advance(delta);
        }
    }
    std::erase_if(oneShots, [](const auto& shot) { return !shot->IsPlaying(); });
}

void AudioSystem::PlayOneShot(std::shared_ptr<AudioClip> clip, render::Vec2 position, float volume)
{
    (void)position;
    if (!clip) {
        return;
    }
    auto shot = std::make_unique<AudioSource>(*this);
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
    ++clipLoads;
    auto clip = AudioClip::Load(*path, key.substr(key.find_last_of('/') + 1));
    if (clip) {
        clips.emplace(key, clip);
    }
    return clip;
}

} // namespace audio
