// Turning off the sound library's own error printing.
#include "platform/audio/sdl/SoundLibraryMessages.h"

#include <alsa/asoundlib.h>

namespace audio {
namespace {

extern "C" void DropMessage(const char*, int, const char*, int, const char*, ...) { }

} // namespace

void SoundLibraryMessages::Silence()
{
    // SDL loads the same shared library, so this handler is the one it reports through.
    snd_lib_error_set_handler(&DropMessage);
}

} // namespace audio
