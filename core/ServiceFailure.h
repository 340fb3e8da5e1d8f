// A failed call of a hosted service or of the realtime database, raised as an
// exception where the caller cannot go on (a load that fails as a whole). It
// keeps the service's own error, whose code and message LogAll adds to the log.
#pragma once

#include <stdexcept>
#include <utility>

#include "platform/backend/HostedServiceError.h"
#include "platform/realtime/DatabaseError.h"

template <class Error> class ServiceFailure : public std::runtime_error {
public:
    explicit ServiceFailure(Error error)
        : std::runtime_error(error.ToString())
        , error(std::move(error))
    {
    }

    const Error& ServiceError() const { return error; }

private:
    Error error;
};

// The hosted backend's generic error (auth, identity, file store).
using HostedServiceFailure = ServiceFailure<backend::HostedServiceError>;
// The realtime database's error.
using DatabaseFailure = ServiceFailure<realtime::DatabaseError>;
