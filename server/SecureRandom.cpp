// Uses OpenSSL's generator; a failure to draw is fatal for the caller.
#include "server/SecureRandom.h"

#include <openssl/rand.h>

#include <stdexcept>

namespace server {

std::string SecureRandom::Bytes(std::size_t count)
{
    std::string bytes(count, '\0');
    if (count > 0
        && RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(count)) != 1) {
        throw std::runtime_error("no random bytes available");
    }
    return bytes;
}

std::string SecureRandom::Alphanumeric(std::size_t length)
{
    static constexpr std::string_view ALPHABET
        = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // 62 * 4 = 248: bytes at or above it are drawn again so every letter is equally likely.
    constexpr unsigned LIMIT = 248;
    std::string result;
    result.reserve(length);
    while (result.size() < length) {
        for (const char byte : Bytes(length * 2)) {
            const auto value = static_cast<unsigned char>(byte);
            if (value < LIMIT && result.size() < length) {
                result.push_back(ALPHABET[value % ALPHABET.size()]);
            }
        }
    }
    return result;
}

std::string SecureRandom::Hex(std::size_t byteCount)
{
    static constexpr std::string_view DIGITS = "0123456789abcdef";
    std::string result;
    for (const char byte : Bytes(byteCount)) {
        const auto value = static_cast<unsigned char>(byte);
        result.push_back(DIGITS[value >> 4]);
        result.push_back(DIGITS[value & 0xF]);
    }
    return result;
}

std::uint32_t SecureRandom::Below(std::uint32_t bound)
{
    if (bound == 0) {
        throw std::invalid_argument("SecureRandom::Below needs a bound above 0");
    }
    // Draws at or above the largest multiple of bound would favour the low values.
    const std::uint64_t range = std::uint64_t{ 1 } << 32;
    const std::uint64_t limit = range - range % bound;
    while (true) {
        const std::string bytes = Bytes(4);
        std::uint64_t value = 0;
        for (const char byte : bytes) {
            value = (value << 8) | static_cast<unsigned char>(byte);
        }
        if (value < limit) {
            return static_cast<std::uint32_t>(value % bound);
        }
    }
}

} // namespace server
