// The outcome of a service call in tests: the kind of the ServiceError it threw, or "ok".
#pragma once

#include <functional>
#include <string>

#include "server/ServiceError.h"

namespace server::testing {

inline std::string ServiceOutcome(const std::function<void()>& call)
{
    try {
        call();
    } catch (const ServiceError& error) {
        return error.Kind();
    }
    return "ok";
}

} // namespace server::testing
