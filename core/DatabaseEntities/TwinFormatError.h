// The error of a twin document whose shape is wrong: not JSON, not an object,
// or a member of the wrong kind. The local cache's Restore raises it to the
// sign-in, which treats the load as failed.
#pragma once

#include <stdexcept>

namespace DatabaseEntities {

class TwinFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace DatabaseEntities
