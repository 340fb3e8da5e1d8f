// The RecordFormatError a record read raises, for tests that check its keys.
#pragma once

#include <optional>

#include "core/DatabaseEntities/RecordFormatError.h"

// None when the read goes through.
template <class Read> std::optional<DatabaseEntities::RecordFormatError> RecordErrorOf(Read&& read)
{
    try {
        read();
    } catch (const DatabaseEntities::RecordFormatError& error) {
        return error;
    }
    return std::nullopt;
}
