// Signed, expiring tokens: base64url header, claims and an HMAC-SHA256 of both,
// joined by ".". The key never leaves this object and is never logged.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace server {

enum class TokenCheck { Valid, Malformed, BadSignature, Expired, WrongIssuer, WrongAudience };

struct VerifiedToken {
    TokenCheck check = TokenCheck::Malformed;
    nlohmann::json claims;
};

class TokenSigner {
public:
    explicit TokenSigner(std::string key);

    // Adds iss, aud, iat and exp to the claims and signs them.
    std::string Sign(nlohmann::json claims, std::string_view issuer, std::string_view audience,
        std::int64_t nowSeconds, std::int64_t lifetimeSeconds) const;

    // Checks the form, the signature, then issuer, audience and expiry.
    VerifiedToken Verify(std::string_view token, std::string_view issuer, std::string_view audience,
        std::int64_t nowSeconds) const;

    // A key derived from this one for another purpose, so one setting serves several signers.
    std::string DeriveKey(std::string_view purpose) const;

    static std::string Base64UrlEncode(std::string_view bytes);
    static std::optional<std::string> Base64UrlDecode(std::string_view text);

private:
    std::string Mac(std::string_view data) const;

    std::string key;
};

} // namespace server
