// Inconsistency lines of the database records.
#include "core/DatabaseEntities/EntityLog.h"

#include <string>

#include "platform/engine/Log.h"

namespace DatabaseEntities {

void EntityLog::Inconsistency(std::string_view message)
{
    engine::Log::Warning("InconsistencyDetected: DE: " + std::string(message));
}

} // namespace DatabaseEntities
