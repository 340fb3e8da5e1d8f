// The core's process-wide services that listen on the event bus for the whole
// run: they must exist before any other layer can raise an event they hear.
#pragma once

class CoreServices {
public:
    // Creates them (for now the level manager). The program calls it once as it
    // starts, before the engine runs; calling it again changes nothing.
    static void Start();
};
