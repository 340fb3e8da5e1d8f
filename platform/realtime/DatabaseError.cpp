// Codes and names of database errors.
#include "platform/realtime/DatabaseError.h"

#include <array>
#include <utility>

namespace realtime {
namespace {

// Ties each error kind to its numeric code and wire name in one constant table, which the three
// lookups scan from the top. Make takes the code from that table, while ToString prints the code
// stored in the error, and the two can differ when an error was filled in directly. A lookup that
// finds no row falls back to operation failed instead of throwing.
struct KindInfo {
    DatabaseErrorKind kind;
    int code;
    const char* name;
};

// The array size must match the rows: a spare slot would be zeroed and read as PermissionDenied
// with code 0 and a null name.
constexpr std::array<KindInfo, 9> KINDS{ {
    { DatabaseErrorKind::PermissionDenied, DatabaseError::PERMISSION_DENIED, "permission_denied" },
    { DatabaseErrorKind::InvalidInput, DatabaseError::INVALID_INPUT, "invalid_input" },
    { DatabaseErrorKind::Disconnected, DatabaseError::DISCONNECTED, "disconnected" },
    { DatabaseErrorKind::TimedOut, DatabaseError::TIMED_OUT, "timed_out" },
    { DatabaseErrorKind::MaxRetries, DatabaseError::MAX_RETRIES, "max_retries" },
    { DatabaseErrorKind::WriteCanceled, DatabaseError::WRITE_CANCELED, "write_canceled" },
    { DatabaseErrorKind::UserCodeException, DatabaseError::USER_CODE_EXCEPTION, "user_code_exception" },
    { DatabaseErrorKind::Unavailable, DatabaseError::UNAVAILABLE, "unavailable" },
    { DatabaseErrorKind::OperationFailed, DatabaseError::OPERATION_FAILED, "operation_failed" },
} };

} // namespace

DatabaseError DatabaseError::Make(DatabaseErrorKind kind, std::string message)
{
    return DatabaseError{ kind, CodeOf(kind), std::move(message) };
}

int DatabaseError::CodeOf(DatabaseErrorKind kind)
{
    for (const auto& info : KINDS) {
        if (info.kind == kind) {
            return info.code;
        }
    }
    return OPERATION_FAILED;
}

DatabaseErrorKind DatabaseError::KindOfCode(int code)
{
    for (const auto& info : KINDS) {
        if (info.code == code) {
            return info.kind;
        }
    }
    // An unlisted code such as -5 ends here; the caller still holds the exact number.
    return DatabaseErrorKind::OperationFailed;
}

const char* DatabaseError::KindName(DatabaseErrorKind kind)
{
    for (const auto& info : KINDS) {
        if (info.kind == kind) {
            return info.name;
        }
    }
    return "operation_failed";
}

std::string DatabaseError::ToString() const
{
    return std::string(KindName(kind)) + " (" + std::to_string(code) + "): " + message;
}

} // namespace realtime
