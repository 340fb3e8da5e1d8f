// The game client's run as main() starts it, kept apart from main() so that
// tests run the very same thing: the command line, the data folder check,
// the engine with the game's scenes, the embedded server (without --server),
// the screen and the sound, and the engine's frame loop until asked to quit.
#pragma once

#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Clock.h"
#include "platform/engine/FrameWaiter.h"
#include "server/Clock.h"

namespace app {

struct ClientEnvironment {
    std::ostream* out = &std::cout;
    std::ostream* err = &std::cerr;
    // The engine's clock and frame waiter; null: the real ones.
    std::shared_ptr<engine::Clock> clock;
    std::shared_ptr<engine::FrameWaiter> waiter;
    // The embedded server's clock; null: the real one.
    std::shared_ptr<const server::Clock> serverClock;
    // Asked before each frame (the program's quit signal); empty: always yes.
    std::function<bool()> keepRunning;
};

class ClientProgram {
public:
    // args: the program's name first. Returns the exit status.
    static int Run(const std::vector<std::string>& args, const ClientEnvironment& environment);
};

} // namespace app
