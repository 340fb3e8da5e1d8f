// The sound library under SDL prints its own error lines (a missing card,
// an unknown device) straight to stderr. The audio classes report what
// matters in one line of our log, so those lines are turned off before SDL
// opens any audio device.
#pragma once

namespace audio {

class SoundLibraryMessages {
public:
    // Safe to call more than once.
    static void Silence();
};

} // namespace audio
