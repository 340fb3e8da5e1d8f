// The error thrown when outside input (a path, a key, a value, a message) is
// malformed; boundaries turn it into an "invalid_input" reply or task error.
#pragma once

#include <stdexcept>
#include <string>

namespace realtime {

class InvalidInput : public std::runtime_error {
public:
    explicit InvalidInput(const std::string& what)
        : std::runtime_error(what)
    {
    }
};

} // namespace realtime
