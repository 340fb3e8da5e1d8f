// The device model from the operating system.
#include "platform/engine/DeviceInfo.h"

#include <sys/utsname.h>

namespace engine {

std::string DeviceInfo::Model()
{
    utsname name{};
    if (::uname(&name) != 0) {
        return "unknown";
    }
    return std::string(name.sysname) + " " + name.machine;
}

} // namespace engine
