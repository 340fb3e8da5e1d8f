// The one place where the database records report bad data they were given.
#pragma once

#include <string_view>

namespace DatabaseEntities {

class EntityLog {
public:
    // Sends "DE: " and the message as an inconsistency.
    static void Inconsistency(std::string_view message);
};

} // namespace DatabaseEntities
