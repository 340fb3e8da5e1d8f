// What the program starts before the engine runs: the level manager hears the
// bus from then on. Each case runs in a child process of its own, so the
// process-wide manager starts fresh there and never hears other tests' events.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/CoreServices.h"
#include "core/DatabaseEntities/Profile.h"
#include "core/Events.h"
#include "core/LevelUpManager.h"

TEST(CoreServicesDeathTest, TheLevelManagerHearsAProfileUpdateRaisedRightAfterStartUp)
{
    EXPECT_EXIT(
        {
            CoreServices::Start();
            CoreServices::Start(); // a second start changes nothing
            auto profile = std::make_shared<DatabaseEntities::Profile>();
            profile->XP = 5000000;
            // Nothing has asked for the manager yet when the profile arrives.
            Events::ariseHandlers<Events::PROFILE_UPDATED>(nullptr, profile);
            const auto& manager = LevelUpManager::instance();
            std::exit(manager.level == 15 && manager.currentXPs == 5000000
                        && Events::localEventHandlers.Count() == 1
                    ? 0
                    : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
