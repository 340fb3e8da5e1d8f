// The error a database operation or listener reports: a kind, a numeric code
// and a message. The codes are part of the wire protocol and stable.
#pragma once

#include <string>

namespace realtime {

enum class DatabaseErrorKind {
    PermissionDenied,
    InvalidInput,
    Disconnected,
    TimedOut,
    MaxRetries,
    WriteCanceled,
    UserCodeException,
    Unavailable,
    OperationFailed,
};

struct DatabaseError {
    // Codes carried in messages; permission denied is -3 as the game expects.
    static constexpr int OPERATION_FAILED = -2;
    static constexpr int PERMISSION_DENIED = -3;
    static constexpr int DISCONNECTED = -4;
    static constexpr int TIMED_OUT = -6;
    static constexpr int MAX_RETRIES = -8;
    static constexpr int WRITE_CANCELED = -9;
    static constexpr int UNAVAILABLE = -10;
    static constexpr int USER_CODE_EXCEPTION = -11;
    static constexpr int INVALID_INPUT = -12;

    DatabaseErrorKind kind = DatabaseErrorKind::OperationFailed;
    int code = OPERATION_FAILED;
    std::string message;

    static DatabaseError Make(DatabaseErrorKind kind, std::string message);
    static int CodeOf(DatabaseErrorKind kind);
    static DatabaseErrorKind KindOfCode(int code);
    // The wire name of the kind ("permission_denied", ...), and back.
    static const char* KindName(DatabaseErrorKind kind);

    std::string ToString() const;
};

} // namespace realtime
