// Slow salted password hashes (PBKDF2-HMAC-SHA256) for the identity accounts,
// stored as "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>".
#pragma once

#include <string>
#include <string_view>

namespace server {

class PasswordHasher {
public:
    static constexpr int DEFAULT_ITERATIONS = 600000;

    explicit PasswordHasher(int iterations = DEFAULT_ITERATIONS)
        : iterations(iterations)
    {
    }

    std::string Hash(std::string_view password) const;
    // Uses the iterations recorded in the stored hash, so a changed setting keeps old hashes valid.
    bool Verify(std::string_view password, std::string_view stored) const;

private:
    int iterations;
};

} // namespace server
