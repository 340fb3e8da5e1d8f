// Vibration: the desktop has none, so an impact only counts (tests read it).
#pragma once

namespace audio {

class Haptics {
public:
    static void Impact() { ++impacts; }
    static int Impacts() { return impacts; }
    static void Reset() { impacts = 0; }

private:
    static inline int impacts = 0;
};

} // namespace audio
