// Creates the record of each new user: users/<userId>, public/<userId> with a
// unique public id, and one more in stats/totalUsers, all in one write and at
// most once per user however often it is asked.
#pragma once

#include <string>

#include "server/Clock.h"

namespace server {

class DatabaseService;
class PublicIdAllocator;

class NewUserDuty {
public:
    enum class Outcome { Created, Existed };

    NewUserDuty(DatabaseService& database, const Clock& clock, PublicIdAllocator& ids);

    // Throws InvalidInput for a user id that is not a valid key.
    Outcome Create(const std::string& userId);

private:
    DatabaseService& database;
    const Clock& clock;
    PublicIdAllocator& ids;
};

} // namespace server
