// Catalogue board: reading, the twin, and the stake helpers.
#include "core/DatabaseEntities/Board.h"

#include <gtest/gtest.h>

#include <limits>

#include "core/DatabaseEntities/RecordErrorOf.h"
#include "core/InconsistencyWatch.h"
#include "platform/engine/TestDriver.h"

using DatabaseEntities::Board;
using nlohmann::json;
using nlohmann::ordered_json;

namespace {

json FullBoardMap()
{
    return { { "at", 15 }, { "n", "Istanbul" }, { "d", 6 }, { "g", 20 }, { "gt", 120 }, { "l", 4 },
        { "p", 1000 }, { "s", 1 }, { "ID", "b-03" } };
}

Board WithDoubling(std::int32_t price, std::int32_t doubleCount)
{
    Board board;
    board.Price = price;
    board.DoubleCount = doubleCount;
    return board;
}

} // namespace

// Faults are reported to the crash log, which needs a running engine.
class BoardTest : public ::testing::Test {
protected:
    engine::TestDriver driver;
};

TEST_F(BoardTest, ReadsEveryKeyAndRoundTripsThroughItsTwin)
{
    const Board board(FullBoardMap());
    EXPECT_EQ(board.ActionTime, 15);
    EXPECT_EQ(board.Name, "Istanbul");
    EXPECT_EQ(board.DoubleCount, 6);
    EXPECT_EQ(board.MinimumGem, 20);
    EXPECT_EQ(board.GlobalTime, 120);
    EXPECT_EQ(board.Level, 4);
    EXPECT_EQ(board.Price, 1000);
    EXPECT_EQ(board.Speed, 1);
    EXPECT_EQ(board.ID, "b-03");
    const auto text = board.ToSerializable().ToJson().dump();
    EXPECT_EQ(text, R"({"at":15,"n":"Istanbul","d":6,"g":20,"gt":120,"l":4,"p":1000,"s":1,"ID":"b-03"})");
    EXPECT_EQ(Board(Board::SerializableBoard::FromJson(ordered_json::parse(text))), board);
}

TEST_F(BoardTest, NameTakesTheTextFormOfAnyValue)
{
    json map = FullBoardMap();
    map["n"] = 42;
    EXPECT_EQ(Board(map).Name, "42");
    map.erase("ID"); // optional
    EXPECT_EQ(Board(map).ID, "");
}

TEST_F(BoardTest, AMissingRequiredKeyOrAWrongKindFailsTheRead)
{
    for (const char* key : { "at", "n", "d", "g", "gt", "l", "p", "s" }) {
        json map = FullBoardMap();
        map.erase(key);
        InconsistencyWatch log;
        const auto error = RecordErrorOf([&] { Board{ map }; });
        ASSERT_TRUE(error.has_value()) << key;
        EXPECT_EQ(error->Keys(), std::vector<std::string>{ key }) << key;
        EXPECT_TRUE(log.Contains(std::string("DE: board.") + key + ": missing")) << key;
    }
    json map = FullBoardMap();
    map["p"] = "free";
    InconsistencyWatch log;
    EXPECT_THROW(Board{ map }, DatabaseEntities::RecordFormatError);
    EXPECT_TRUE(log.Contains("DE: board.p: not a 32-bit whole number"));
}

TEST_F(BoardTest, MaximumDoubleIsTwoToTheDoubleCount)
{
    const std::pair<std::int32_t, std::int32_t> cases[] = { { 0, 0 }, { -1, 0 }, { 1, 2 }, { 6, 64 },
        { 30, 1 << 30 }, { 31, 0 }, { 32, 0 }, { std::numeric_limits<std::int32_t>::max(), 0 } };
    for (const auto& [doubleCount, expected] : cases) {
        EXPECT_EQ(WithDoubling(100, doubleCount).MaximumDouble(), expected) << doubleCount;
    }
}

TEST_F(BoardTest, MaxWinIsComputedInSixtyFourBits)
{
    struct Case {
        std::int32_t price, doubleCount;
        std::int64_t expected;
    };
    constexpr auto MOST = std::numeric_limits<std::int64_t>::max();
    const Case cases[] = {
        { 1000, 6, 192000 },
        { 50, 6, 9600 },
        { 50, 0, 150 },
        { 50, -3, 150 },
        { 0, 100, 0 },
        { 1 << 24, 7, std::int64_t{ 3 } << 31 }, // past what 32 bits can hold
        { std::numeric_limits<std::int32_t>::max(), 30,
            std::int64_t{ std::numeric_limits<std::int32_t>::max() } * 3 << 30 },
        { 1000, 100, MOST },
        { -1000, 100, std::numeric_limits<std::int64_t>::min() },
        { 1, std::numeric_limits<std::int32_t>::max(), MOST },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WithDoubling(c.price, c.doubleCount).MaxWinAmount(), c.expected)
            << c.price << " " << c.doubleCount;
    }
}

TEST_F(BoardTest, BinaryNameDropsEveryBoardPrefix)
{
    const std::pair<const char*, const char*> cases[]
        = { { "b-03", "03" }, { "b-b-1", "1" }, { "x", "x" }, { "", "" } };
    for (const auto& [id, expected] : cases) {
        Board board;
        board.ID = id;
        EXPECT_EQ(board.GetBinaryName(), expected) << id;
    }
}

TEST_F(BoardTest, MaxWinIsShownShortFromTenThousand)
{
    struct Case {
        std::int32_t price, doubleCount;
        const char* shown;
    };
    const Case cases[] = { { 1000, 6, "192K" }, { 50, 6, "9600" }, { 3333, 0, "9999" }, { 10000, 0, "30K" },
        { 1 << 24, 7, "6.442B" }, { 0, 3, "0" } };
    for (const auto& c : cases) {
        EXPECT_EQ(WithDoubling(c.price, c.doubleCount).MaxWin(), c.shown) << c.price << " " << c.doubleCount;
    }
}
