// The error of a twin document whose shape is wrong: not an object, or a member
// of the wrong kind. Readers of the local cache catch it and drop the document.
#pragma once

#include <stdexcept>

namespace DatabaseEntities {

class TwinFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace DatabaseEntities
