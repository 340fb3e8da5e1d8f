/*
 * Checks that password hashes are salted, carry their own algorithm and iteration count, and are
 * refused when damaged.
 */
#include "server/auth/PasswordHasher.h"

#include <gtest/gtest.h>

namespace server {
namespace {

TEST(PasswordHasherTest, VerifiesOnlyTheRightPasswordAndSaltsEveryHash)
{
    const PasswordHasher hasher(1000);
    const auto first = hasher.Hash("open sesame");
    const auto second = hasher.Hash("open sesame");
    EXPECT_NE(first, second) << "each hash has its own salt";
    EXPECT_EQ(first.find("open sesame"), std::string::npos);
    EXPECT_EQ(first.rfind("pbkdf2-sha256$1000$", 0), 0u);
    EXPECT_TRUE(hasher.Verify("open sesame", first));
    EXPECT_FALSE(hasher.Verify("open sesame!", first));
    EXPECT_FALSE(hasher.Verify("", first));
    // A hasher set to 5 iterations still verifies a hash made with 1000, so changing the setting
    // keeps stored passwords usable.
    EXPECT_TRUE(PasswordHasher(5).Verify("open sesame", first)) << "the stored iteration count is used";
}

TEST(PasswordHasherTest, MalformedStoredHashesNeverVerify)
{
    const PasswordHasher hasher(1000);
    const auto good = hasher.Hash("pw");
    // The prefix "pbkdf2-sha256$1000$" is 19 characters long, so substr(19) keeps what follows the
    // count and only the algorithm or the count is wrong in those cases.
    for (const std::string& stored : { std::string(), std::string("plain"), "md5$1000$" + good.substr(19),
             std::string("pbkdf2-sha256$0$00$00"), good.substr(0, good.size() - 2),
             std::string("pbkdf2-sha256$99999999999$") + good.substr(19) }) {
        EXPECT_FALSE(hasher.Verify("pw", stored)) << stored;
    }
}

} // namespace
} // namespace server
