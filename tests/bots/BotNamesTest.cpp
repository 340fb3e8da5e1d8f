// The names data: the shipped file holds 50 names of Latin letters for every country and gender,
// and a damaged file loses only what is damaged, with a logged line.
#include "bots/BotNames.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/bots/LoggedLines.h"

namespace bots {
namespace {

using Gender = Megalytics::Gender;

TEST(BotNamesTest, TheShippedDataHasFiftyNamesForEveryCountryAndGender)
{
    test::LoggedLines log;
    for (const std::string_view country : Megalytics::GetFlags()) {
        for (const Gender gender : { Gender::Female, Gender::Male }) {
            const std::vector<std::string>& names = Megalytics::GetNames(country, gender);
            EXPECT_EQ(names.size(), 50u) << country;
        }
    }
    EXPECT_EQ(log.Errors(), 0u);
}

TEST(BotNamesTest, EntriesThatAreNotNamesAreLeftOut)
{
    test::LoggedLines log;
    const BotNames names = BotNames::Parse(
        R"({ "de": { "female": ["Anna", "", 7, "Eva Maria", "<b>", "Lena"], "male": "Ben" }, "fr": [] })");
    EXPECT_EQ(names.Get("de", Gender::Female), (std::vector<std::string>{ "Anna", "Lena" }));
    EXPECT_TRUE(names.Get("de", Gender::Male).empty());
    EXPECT_TRUE(names.Get("fr", Gender::Female).empty());
    EXPECT_TRUE(names.Get("us", Gender::Female).empty());
    EXPECT_EQ(log.Errors(), 6u);
}

TEST(BotNamesTest, AnUnreadableFileGivesNoNames)
{
    test::LoggedLines log;
    EXPECT_TRUE(BotNames::Parse("{ not json").Get("de", Gender::Male).empty());
    EXPECT_TRUE(BotNames::Load(std::filesystem::path("no/such/names.json")).Get("de", Gender::Male).empty());
    EXPECT_EQ(log.Errors(), 2u);
}

} // namespace
} // namespace bots
