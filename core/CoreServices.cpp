// Creation of the core's process-wide listeners at start-up.
#include "core/CoreServices.h"

#include "core/LevelUpManager.h"

void CoreServices::Start()
{
    // A PROFILE_UPDATED raised before the first level query must not be lost.
    LevelUpManager::instance();
}
