// Catalogue dice and owned dice: reading, prices, and the owned dice's twin.
#include "core/DatabaseEntities/Dice.h"

#include <gtest/gtest.h>

#include "core/DatabaseEntities/OwnedDice.h"
#include "core/DatabaseEntities/RecordErrorOf.h"
#include "core/InconsistencyWatch.h"
#include "platform/engine/TestDriver.h"

using DatabaseEntities::Dice;
using DatabaseEntities::OwnedDice;
using nlohmann::json;
using nlohmann::ordered_json;

// Faults are reported to the crash log, which needs a running engine.
class DiceTest : public ::testing::Test {
protected:
    engine::TestDriver driver;
};

TEST_F(DiceTest, ReadsTheCatalogueEntry)
{
    const Dice dice("dc-4", json{ { "p", "500c" }, { "s", 1 }, { "t", 30 } });
    EXPECT_EQ(dice.ID, "dc-4");
    EXPECT_EQ(dice.Price, "500c");
    EXPECT_EQ(dice.Status, 1);
    EXPECT_EQ(dice.TimesToPlay, 30);
    const Dice known("dc-0");
    EXPECT_EQ(known.ID, "dc-0");
    EXPECT_EQ(known.Price, "");
}

TEST_F(DiceTest, CatalogueKeysAreOptionalButNotOfTheWrongKind)
{
    const Dice bare("dc-5", json::object());
    EXPECT_EQ(bare.Price, "");
    EXPECT_EQ(bare.Status, 0); // hidden unless owned
    EXPECT_EQ(bare.TimesToPlay, 0);
    InconsistencyWatch log;
    EXPECT_EQ(bare.RealPrice(), std::nullopt); // cannot be bought
    const std::pair<const char*, json> cases[]
        = { { "p", json::object({ { "c", 5 } }) }, { "s", "on" }, { "t", 1e12 } };
    for (const auto& [key, value] : cases) {
        json map = { { "p", "500c" }, { "s", 1 }, { "t", 30 } };
        map[key] = value;
        const auto error = RecordErrorOf([&] { Dice("dc-6", map); });
        ASSERT_TRUE(error.has_value()) << key;
        EXPECT_EQ(error->Record(), "dice dc-6");
        EXPECT_EQ(error->Keys(), std::vector<std::string>{ key });
        EXPECT_TRUE(log.Contains(std::string("DE: dice dc-6.") + key)) << key;
    }
}

TEST_F(DiceTest, RealPriceDropsTheCurrencyLetter)
{
    struct Case {
        const char* price;
        std::optional<std::int32_t> amount;
        bool coins, gems;
    };
    const Case cases[] = { { "500c", 500, true, false }, { "20g", 20, false, true }, { "7", 7, false, false },
        { "77", 7, false, false }, { "", std::nullopt, false, false }, { "c", std::nullopt, true, false },
        { "abcg", std::nullopt, false, true }, { "99999999999c", std::nullopt, true, false } };
    for (const auto& c : cases) {
        Dice dice("d");
        dice.Price = c.price;
        InconsistencyWatch log;
        EXPECT_EQ(dice.RealPrice(), c.amount) << c.price;
        EXPECT_EQ(log.Contains("DE: dice d.p"), !c.amount.has_value()) << c.price;
        EXPECT_EQ(dice.IsCoinBased(), c.coins) << c.price;
        EXPECT_EQ(dice.IsGemBased(), c.gems) << c.price;
    }
}

TEST_F(DiceTest, DisabledOnlyWithStatusZeroWhenNotOwned)
{
    Dice dice("d");
    dice.Status = 0;
    EXPECT_TRUE(dice.IsDisabled(false));
    EXPECT_FALSE(dice.IsDisabled(true));
    dice.Status = 2;
    EXPECT_FALSE(dice.IsDisabled(false));
}

TEST_F(DiceTest, OwnedDiceReadsAndRoundTrips)
{
    const OwnedDice owned(json{ { "t", "12" }, { "ID", "dc-4" } });
    EXPECT_EQ(owned.PlayCount, 12);
    EXPECT_EQ(owned.ID, "dc-4");
    const auto text = owned.ToSerializable().ToJson().dump();
    EXPECT_EQ(text, R"({"t":12,"ID":"dc-4"})");
    EXPECT_EQ(OwnedDice(OwnedDice::SerializableOwnedDice::FromJson(ordered_json::parse(text))), owned);
}

TEST_F(DiceTest, OwnedDiceFromACatalogueDiceHasAllItsPlays)
{
    const OwnedDice owned(Dice("dc-4", json{ { "p", "20g" }, { "s", 1 }, { "t", 30 } }));
    EXPECT_EQ(owned.ID, "dc-4");
    EXPECT_EQ(owned.PlayCount, 30);
}

TEST_F(DiceTest, MalformedOwnedDiceFailsTheRead)
{
    InconsistencyWatch log;
    const auto error = RecordErrorOf([] { OwnedDice{ json{ { "t", "lots" } } }; });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->Keys(), (std::vector<std::string>{ "t", "ID" }));
    EXPECT_TRUE(log.Contains("DE: ownedDice.t: not a 32-bit whole number"));
    EXPECT_TRUE(log.Contains("DE: ownedDice.ID: missing"));
    EXPECT_THROW((OwnedDice{ json{ { "ID", "dc-4" } } }), DatabaseEntities::RecordFormatError); // needs "t"
}
