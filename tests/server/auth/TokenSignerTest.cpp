/*
 * Checks signed tokens from issue to refusal, and the Base64 URL coding they are built on. Time is
 * passed to Sign and Verify as an argument, so expiry is tested with plain numbers and no clock.
 * The bad tokens are mostly made from a good one by changing a single thing, which ties each
 * expected result to one cause.
 */
#include "server/auth/TokenSigner.h"

#include <gtest/gtest.h>

namespace server {
namespace {

const TokenSigner SIGNER("a signing key for the tests");
constexpr std::int64_t NOW = 1'800'000'000;

std::string Issue(std::int64_t lifetime = 60)
{
    return SIGNER.Sign({ { "sub", "user1" } }, "issuer", "audience", NOW, lifetime);
}

TEST(TokenSignerTest, ValidTokenCarriesItsClaims)
{
    // The last valid second: a lifetime of 60 gives an exp of NOW + 60, and at that very second
    // the token already counts as expired.
    const auto verified = SIGNER.Verify(Issue(), "issuer", "audience", NOW + 59);
    ASSERT_EQ(verified.check, TokenCheck::Valid);
    EXPECT_EQ(verified.claims["sub"], "user1");
    EXPECT_EQ(verified.claims["exp"], NOW + 60);
}

TEST(TokenSignerTest, RefusesEveryKindOfBadToken)
{
    const std::string good = Issue();
    const auto dot = good.find('.');
    std::string tamperedClaims = good;
    // Changes a character inside the claims, choosing a replacement that is sure to differ from
    // the original.
    tamperedClaims[dot + 2] = tamperedClaims[dot + 2] == 'a' ? 'b' : 'a';
    const std::string otherKey = TokenSigner("another key for the tests")
                                     .Sign({ { "sub", "user1" } }, "issuer", "audience", NOW, 60);
    // The rest from the first dot on, claims and signature, is kept; only the header names another
    // algorithm.
    const std::string noneAlgorithm
        = TokenSigner::Base64UrlEncode(R"({"alg":"none","typ":"JWT"})") + good.substr(dot);

    const struct {
        std::string token;
        std::string issuer;
        std::string audience;
        std::int64_t now;
        TokenCheck expected;
    } cases[] = {
        { good, "issuer", "audience", NOW + 60, TokenCheck::Expired },
        { good, "other", "audience", NOW, TokenCheck::WrongIssuer },
        { good, "issuer", "other", NOW, TokenCheck::WrongAudience },
        { tamperedClaims, "issuer", "audience", NOW, TokenCheck::BadSignature },
        { otherKey, "issuer", "audience", NOW, TokenCheck::BadSignature },
        { noneAlgorithm, "issuer", "audience", NOW, TokenCheck::Malformed },
        { "", "issuer", "audience", NOW, TokenCheck::Malformed },
        { "a.b", "issuer", "audience", NOW, TokenCheck::Malformed },
        { "!!.??.**", "issuer", "audience", NOW, TokenCheck::Malformed },
        { good + "=", "issuer", "audience", NOW, TokenCheck::Malformed },
    };
    for (const auto& test : cases) {
        EXPECT_EQ(SIGNER.Verify(test.token, test.issuer, test.audience, test.now).check, test.expected)
            << test.token;
    }
}

TEST(TokenSignerTest, Base64UrlRoundTripsEveryLengthAndRefusesStrayBits)
{
    std::string bytes;
    // Lengths 0 to 39 cover every remainder of division by 3, and the values include zero and
    // bytes above 127.
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(TokenSigner::Base64UrlDecode(TokenSigner::Base64UrlEncode(bytes)), bytes);
        bytes.push_back(static_cast<char>(i * 37));
    }
    // Two symbols carry 12 bits for one byte, so the last 4 must be zero; B stands for 1 and
    // leaves one set.
    EXPECT_FALSE(TokenSigner::Base64UrlDecode("AB").has_value())
        << "the last symbol holds bits past the data";
    // A single symbol has 6 bits, too few for a byte.
    EXPECT_FALSE(TokenSigner::Base64UrlDecode("A").has_value());
    // Padding is refused, as in the case of good + "=" above.
    EXPECT_FALSE(TokenSigner::Base64UrlDecode("QQ==").has_value());
}

TEST(TokenSignerTest, ShortKeysAreRefused)
{
    EXPECT_THROW(TokenSigner("short"), std::invalid_argument);
}

} // namespace
} // namespace server
