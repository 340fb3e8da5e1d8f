// Random bytes and identifiers from the operating system's cryptographic source,
// for user ids, salts, keys, blob names and download tokens.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace server {

class SecureRandom {
public:
    static std::string Bytes(std::size_t count);
    // Letters and digits only, uniformly drawn.
    static std::string Alphanumeric(std::size_t length);
    static std::string Hex(std::size_t byteCount);
    // A whole number in [0, bound), every value equally likely; bound above 0.
    static std::uint32_t Below(std::uint32_t bound);
};

} // namespace server
