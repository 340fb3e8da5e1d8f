// PBKDF2 through OpenSSL; the comparison runs in constant time.
#include "server/auth/PasswordHasher.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <array>
#include <charconv>
#include <stdexcept>
#include <vector>

#include "server/SecureRandom.h"

namespace server {
namespace {

// Turns a password into a self-describing string and checks a password against one. Hash draws a
// new salt each time, so equal passwords give different strings. Verify splits the string,
// validates each field's shape, then repeats the derivation with the recorded salt and iterations
// and compares the results.
constexpr std::string_view SCHEME = "pbkdf2-sha256";
constexpr std::size_t SALT_BYTES = 16;
constexpr std::size_t HASH_BYTES = 32;
constexpr int MAX_ITERATIONS = 10000000;

std::string ToHex(std::string_view bytes)
{
    static constexpr std::string_view DIGITS = "0123456789abcdef";
    std::string out;
    for (const char c : bytes) {
        out.push_back(DIGITS[static_cast<unsigned char>(c) >> 4]);
        out.push_back(DIGITS[static_cast<unsigned char>(c) & 0xF]);
    }
    return out;
}

std::string FromHex(std::string_view hex)
{
    std::string out;
    // Reads two digits per byte; the i + 1 bound drops a lone last digit, so "3f0" gives the
    // single byte 0x3F.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        unsigned value = 0;
        std::from_chars(hex.data() + i, hex.data() + i + 2, value, 16);
        out.push_back(static_cast<char>(value));
    }
    return out;
}

std::string Derive(std::string_view password, std::string_view salt, int iterations)
{
    std::array<unsigned char, HASH_BYTES> out{};
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
            reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()), iterations,
            EVP_sha256(), static_cast<int>(out.size()), out.data())
        != 1) {
        throw std::runtime_error("PBKDF2 failed");
    }
    return std::string(reinterpret_cast<const char*>(out.data()), out.size());
}

std::vector<std::string_view> Split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // Runs one step past the end to push the last part, and keeps empty parts: "a$$b" gives "a",
    // "" and "b". The views point into text, which must outlive them.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == separator) {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

} // namespace

std::string PasswordHasher::Hash(std::string_view password) const
{
    const std::string salt = SecureRandom::Bytes(SALT_BYTES);
    return std::string(SCHEME) + "$" + std::to_string(iterations) + "$" + ToHex(salt) + "$"
        + ToHex(Derive(password, salt, iterations));
}

bool PasswordHasher::Verify(std::string_view password, std::string_view stored) const
{
    const auto parts = Split(stored, '$');
    if (parts.size() != 4 || parts[0] != SCHEME || parts[2].size() != SALT_BYTES * 2
        || parts[3].size() != HASH_BYTES * 2) {
        return false;
    }
    int storedIterations = 0;
    const auto [end, error]
        = std::from_chars(parts[1].data(), parts[1].data() + parts[1].size(), storedIterations);
    // The number must fill its whole field, or "600000x" would count as 600000. The upper bound
    // limits how much work a stored string can demand.
    if (error != std::errc() || end != parts[1].data() + parts[1].size() || storedIterations < 1
        || storedIterations > MAX_ITERATIONS) {
        return false;
    }
    const std::string expected = FromHex(parts[3]);
    const std::string actual = Derive(password, FromHex(parts[2]), storedIterations);
    // The size checks above guarantee that expected has HASH_BYTES bytes to read: 64 hex digits
    // decode to 32.
    return CRYPTO_memcmp(expected.data(), actual.data(), HASH_BYTES) == 0;
}

} // namespace server
