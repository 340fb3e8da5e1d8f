// Token signing and checking with OpenSSL's HMAC; signatures compare in constant time.
#include "server/auth/TokenSigner.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <array>
#include <stdexcept>

namespace server {
namespace {

// Makes and checks compact HS256 tokens of three base64url parts. Sign adds the standard claims,
// encodes header and claims, and appends the MAC of that text; Verify recomputes the MAC before it
// parses any claim. Its result starts as Malformed, and claims are handed over only with Valid.
// The header must match this constant exactly, so a token cannot choose another algorithm.
constexpr std::string_view HEADER = R"({"alg":"HS256","typ":"JWT"})";
constexpr std::string_view ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

} // namespace

TokenSigner::TokenSigner(std::string key)
    : key(std::move(key))
{
    // Needs this->key, because plain key names the parameter, which has already been moved from.
    if (this->key.size() < 16) {
        throw std::invalid_argument("signing key is too short");
    }
}

std::string TokenSigner::Mac(std::string_view data) const
{
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
            reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest.data(), &length)
        == nullptr) {
        throw std::runtime_error("HMAC failed");
    }
    return std::string(reinterpret_cast<const char*>(digest.data()), length);
}

// The result is 32 raw bytes, not text, long enough to pass the constructor's check as another
// signer's key. The same purpose gives the same key each time.
std::string TokenSigner::DeriveKey(std::string_view purpose) const
{
    return Mac(purpose);
}

std::string TokenSigner::Sign(nlohmann::json claims, std::string_view issuer, std::string_view audience,
    std::int64_t nowSeconds, std::int64_t lifetimeSeconds) const
{
    // These four assignments replace any values the caller passed under the same names.
    claims["iss"] = issuer;
    claims["aud"] = audience;
    claims["iat"] = nowSeconds;
    claims["exp"] = nowSeconds + lifetimeSeconds;
    const std::string body = Base64UrlEncode(HEADER) + "." + Base64UrlEncode(claims.dump());
    return body + "." + Base64UrlEncode(Mac(body));
}

VerifiedToken TokenSigner::Verify(
    std::string_view token, std::string_view issuer, std::string_view audience, std::int64_t nowSeconds) const
{
    VerifiedToken result;
    const auto firstDot = token.find('.');
    const auto lastDot = token.rfind('.');
    // Equal positions mean a single dot. Extra dots end up in the payload part, where the decoder
    // rejects them, so only tokens with exactly two get through.
    if (token.size() > 8192 || firstDot == std::string_view::npos || firstDot == lastDot) {
        return result;
    }
    const auto header = Base64UrlDecode(token.substr(0, firstDot));
    const auto payload = Base64UrlDecode(token.substr(firstDot + 1, lastDot - firstDot - 1));
    const auto signature = Base64UrlDecode(token.substr(lastDot + 1));
    if (!header || !payload || !signature || *header != HEADER) {
        return result;
    }
    // The MAC covers the encoded text as received, so the check does not depend on JSON being
    // written out again in the same form.
    const std::string expected = Mac(token.substr(0, lastDot));
    if (signature->size() != expected.size()
        || CRYPTO_memcmp(signature->data(), expected.data(), expected.size()) != 0) {
        result.check = TokenCheck::BadSignature;
        return result;
    }
    // With exceptions turned off, bad JSON yields a discarded value, which the is_object test
    // refuses.
    auto claims = nlohmann::json::parse(*payload, nullptr, false);
    if (!claims.is_object() || !claims.contains("exp") || !claims["exp"].is_number_integer()
        || !claims.contains("iss") || !claims["iss"].is_string() || !claims.contains("aud")
        || !claims["aud"].is_string()) {
        return result;
    }
    if (claims["iss"].get<std::string>() != issuer) {
        result.check = TokenCheck::WrongIssuer;
    } else if (claims["aud"].get<std::string>() != audience) {
        result.check = TokenCheck::WrongAudience;
    } else if (claims["exp"].get<std::int64_t>() <= nowSeconds) {
        // The expiry second itself is already too late: a token with exp 1000 passes at 999 and is
        // refused at 1000.
        result.check = TokenCheck::Expired;
    } else {
        result.check = TokenCheck::Valid;
        result.claims = std::move(claims);
    }
    return result;
}

std::string TokenSigner::Base64UrlEncode(std::string_view bytes)
{
    std::string out;
    std::uint32_t buffer = 0;
    int bits = 0;
    for (const char c : bytes) {
        buffer = (buffer << 8) | static_cast<unsigned char>(c);
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            out.push_back(ALPHABET[(buffer >> bits) & 0x3F]);
        }
    }
    // Pads the last bits with zeros and writes no "=": the byte 0x4D gives 19, then its low two
    // bits shifted to 16, hence "TQ".
    if (bits > 0) {
        out.push_back(ALPHABET[(buffer << (6 - bits)) & 0x3F]);
    }
    return out;
}

std::optional<std::string> TokenSigner::Base64UrlDecode(std::string_view text)
{
    std::string out;
    std::uint32_t buffer = 0;
    int bits = 0;
    for (const char c : text) {
        const auto index = ALPHABET.find(c);
        if (index == std::string_view::npos) {
            return std::nullopt;
        }
        buffer = (buffer << 6) | static_cast<std::uint32_t>(index);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((buffer >> bits) & 0xFF));
        }
    }
    // Left-over bits must be zero padding, or the text was not made by the encoder.
    if (bits >= 6 || (buffer & ((1u << bits) - 1)) != 0) {
        // Six bits left over mean a lone final character that completes no byte. "TQ" decodes to
        // 0x4D, but "TR" leaves the low bits 0001 and is refused, so each byte string has one
        // accepted spelling.
        return std::nullopt;
    }
    return out;
}

} // namespace server
