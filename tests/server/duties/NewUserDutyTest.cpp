// The record of a new user: every key the client needs, a unique public id, the
// user counted once whatever repeats or restarts.
#include <gtest/gtest.h>

#include <set>

#include "DutiesFixture.h"
#include "server/duties/PublicIdAllocator.h"

namespace server::testing {
namespace {

class NewUserDutyTest : public DutiesFixture { };

TEST_F(NewUserDutyTest, CreatesTheRecordThePublicMirrorAndCountsTheUser)
{
    duties->OnUserCreated("alice");
    const auto user = Stored("users/alice");
    const auto& profile = user["profile"];
    EXPECT_EQ(profile["bC"], 2000);
    EXPECT_EQ(profile["jTs"], START_MS);
    EXPECT_EQ(profile["nFc"], 0);
    EXPECT_EQ(profile["cc"], "");
    EXPECT_TRUE(profile["uid"].is_string());
    // A new profile starts without cm and b: pairing writes cm once a match exists, and a ban
    // writes b, so their absence stands for no match and no ban.
    EXPECT_FALSE(profile.contains("cm"));
    EXPECT_FALSE(profile.contains("b"));
    EXPECT_EQ(user["stat"]["cup"], "zero");
    EXPECT_EQ(user["dices"]["d-01"]["t"], 0);

    const auto mirror = Stored("public/alice");
    EXPECT_EQ(mirror["uid"], profile["uid"]);
    EXPECT_EQ(mirror["n"], profile["n"]);
    EXPECT_EQ(mirror["xp"], 0);
    EXPECT_EQ(Stored("stats/totalUsers"), 1);
}

TEST_F(NewUserDutyTest, APublicIdIsFiveDigitsThenTheServerSecond)
{
    duties->OnUserCreated("alice");
    const std::string id = Stored("users/alice/profile/uid");
    // START_MS is in milliseconds while the id ends in whole seconds, so the expected tail is the
    // quotient by 1000.
    const std::string seconds = std::to_string(START_MS / 1000);
    ASSERT_EQ(id.size(), PublicIdAllocator::RANDOM_DIGITS + seconds.size());
    EXPECT_EQ(id.substr(PublicIdAllocator::RANDOM_DIGITS), seconds);
    const int random = std::stoi(id.substr(0, PublicIdAllocator::RANDOM_DIGITS));
    EXPECT_GE(random, 10000);
    EXPECT_LT(random, 99999);
}

TEST_F(NewUserDutyTest, ARepeatedOrCaughtUpUserIsCountedOnce)
{
    duties->OnUserCreated("alice");
    const auto first = Stored("users/alice");
    duties->OnUserCreated("alice");
    duties->CatchUpUsers({ "alice", "bob" });
    Restart();
    duties->CatchUpUsers({ "alice", "bob", "carol" });
    // Comparing the whole record shows that a repeat rewrites nothing: the public id and the
    // creation time stay those of the first call.
    EXPECT_EQ(Stored("users/alice"), first);
    // Alice is created twice and caught up twice, bob is caught up twice and carol once, which
    // still makes three users.
    EXPECT_EQ(Stored("stats/totalUsers"), 3);
    EXPECT_TRUE(Stored("users/carol/profile").is_object());
}

TEST_F(NewUserDutyTest, PublicIdsNeverRepeatEvenWithinOneSecondAndAfterARestart)
{
    // A draw that repeats its first number: the allocator must walk past the taken one.
    PublicIdAllocator narrow(*service, [calls = 0](std::uint32_t) mutable { return calls++ < 2 ? 0u : 1u; });
    // The generator gives 0 twice and 1 from then on. The first id therefore starts with 10000,
    // and the second call is offered the same number in the same second before it can get another.
    const std::string a = narrow.Allocate(START_MS);
    const std::string b = narrow.Allocate(START_MS);
    EXPECT_NE(a, b);

    duties->OnUserCreated("alice");
    const std::string alice = Stored("users/alice/profile/uid");
    Restart();
    // Subtracting 10000 turns the five digits back into the draw that made them. With the clock
    // unmoved, each draw then leads to alice's id, and the allocator has to throw instead of
    // handing it out again.
    PublicIdAllocator fixed(*service, [&](std::uint32_t) { return std::stoul(alice.substr(0, 5)) - 10000; });
    EXPECT_THROW(fixed.Allocate(START_MS), std::runtime_error);
}

TEST_F(NewUserDutyTest, ManyUsersGetDistinctIds)
{
    std::set<std::string> ids;
    for (int i = 0; i < 200; ++i) {
        duties->OnUserCreated("user" + std::to_string(i));
    }
    // The node is kept in a local because items() refers to it; iterating over a temporary would
    // leave that reference dangling.
    const auto publicNode = Stored("public");
    for (const auto& [user, mirror] : publicNode.items()) {
        ids.insert(mirror["uid"].get<std::string>());
    }
    // The clock is not moved between the users, so their ids share the seconds part and differ in
    // the five leading digits alone.
    EXPECT_EQ(ids.size(), 200u);
    EXPECT_EQ(Stored("stats/totalUsers"), 200);
}

TEST_F(NewUserDutyTest, AUserIdThatIsNoKeyWritesNothing)
{
    duties->OnUserCreated("a/b");
    duties->OnUserCreated("");
    EXPECT_TRUE(Stored("users").is_null());
    // The counter reads 0 and not null because the seed creates it before the first user.
    EXPECT_EQ(Stored("stats/totalUsers"), 0);
}

} // namespace
} // namespace server::testing
