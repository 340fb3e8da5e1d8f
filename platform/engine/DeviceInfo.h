// What the device says about itself: its model text, as a phone reports its
// maker and model. On the desktop it is the system's name and machine type.
#pragma once

#include <string>

namespace engine {

class DeviceInfo {
public:
    // "Linux x86_64" and the like; "unknown" when the system does not say.
    static std::string Model();
};

} // namespace engine
