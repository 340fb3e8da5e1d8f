// Inconsistency lines of the database records.
#include "core/DatabaseEntities/EntityLog.h"

#include <string>

#include "core/Logger.h"

namespace DatabaseEntities {

void EntityLog::Inconsistency(std::string_view message)
{
    Logger::LogInconsistency("DE: " + std::string(message));
}

} // namespace DatabaseEntities
