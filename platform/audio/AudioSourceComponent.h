// An AudioSource carried by a scene object, so that a player of sounds lives,
// and falls silent, with the object (a persistent one keeps playing across
// scene loads). The AudioSystem it was made on must outlive it.
#pragma once

#include "platform/audio/AudioSource.h"
#include "platform/engine/Component.h"

namespace audio {

class AudioSystem;

class AudioSourceComponent : public engine::Component {
public:
    explicit AudioSourceComponent(AudioSystem& system)
        : source(system)
    {
    }

    AudioSource& Source() { return source; }
    const AudioSource& Source() const { return source; }

protected:
    void OnDestroy() override { source.Stop(); }

private:
    AudioSource source;
};

} // namespace audio
