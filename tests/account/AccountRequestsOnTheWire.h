// Everything the account's services have sent and not yet had answered: what
// a settled clock waits for before it moves time on.
#pragma once

#include <cstddef>

#include "account/UltimateAccountManager.h"
#include "platform/backend/DatabaseInstances.h"

namespace account::testing {

inline std::size_t AccountRequestsOnTheWire()
{
    if (!UltimateAccountManager::HasInstance()) {
        return 0;
    }
    auto& services = UltimateAccountManager::instance().Backend();
    std::size_t count = services.Http().InFlight();
    for (const char* instance :
        { backend::DatabaseInstances::DEFAULT, backend::DatabaseInstances::RANDOM_MATCHES,
            backend::DatabaseInstances::FRIEND_MATCHES, backend::DatabaseInstances::CHAT }) {
        count += services.Databases().GetInstance(instance).Client().AwaitingReplies();
    }
    return count;
}

} // namespace account::testing
