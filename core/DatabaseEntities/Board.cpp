// Catalogue board: snapshot reader, twin copies and the stake helpers.
#include "core/DatabaseEntities/Board.h"

#include <limits>

#include "core/DatabaseEntities/RecordReader.h"
#include "core/ExtensionMethods.h"

namespace DatabaseEntities {

using Twin = Board::SerializableBoard;

// Builds a board from a database node or a cached twin and works out its stake figures. A snapshot
// is first turned into a map that includes the node key, then takes the map constructor's path.
// This table drives both writing and reading of the twin, so the two directions agree on the keys;
// renaming one makes documents already cached differ from what is read.
const std::array<TwinField<Twin>, 9> Twin::FIELDS = { {
    { "at", &Twin::at },
    { "n", &Twin::n },
    { "d", &Twin::d },
    { "g", &Twin::g },
    { "gt", &Twin::gt },
    { "l", &Twin::l },
    { "p", &Twin::p },
    { "s", &Twin::s },
    { "ID", &Twin::ID },
} };

nlohmann::ordered_json Twin::ToJson() const
{
    return TwinJson::Write(*this, FIELDS);
}

Twin Twin::FromJson(const nlohmann::ordered_json& object)
{
    return TwinJson::Read(object, "board", FIELDS);
}

Board::Board(const nlohmann::json& map)
{
    RecordReader reader(map, "board");
    ActionTime = reader.Integer("at", Need::Required);
    Name = reader.Text("n", Need::Required);
    DoubleCount = reader.Integer("d", Need::Required);
    MinimumGem = reader.Integer("g", Need::Required);
    GlobalTime = reader.Integer("gt", Need::Required);
    Level = reader.Integer("l", Need::Required);
    Price = reader.Integer("p", Need::Required);
    Speed = reader.Integer("s", Need::Required);
    ID = reader.Text("ID", Need::Optional);
    reader.ThrowIfFaulty();
}

Board::Board(const backend::DataSnapshot& snapshot)
    : Board(RecordReader::MapWithId(snapshot))
{
}

Board::Board(const SerializableBoard& twin)
    : ActionTime(twin.at)
    , Name(twin.n)
    , DoubleCount(twin.d)
    , MinimumGem(twin.g)
    , GlobalTime(twin.gt)
    , Level(twin.l)
    , Price(twin.p)
    , Speed(twin.s)
    , ID(twin.ID)
{
}

Board::SerializableBoard Board::ToSerializable() const
{
    // The braces fill the twin by position, so this order must follow its declaration. Two swapped
    // integers would still compile and be cached under each other's key.
    return { ActionTime, Name, DoubleCount, MinimumGem, GlobalTime, Level, Price, Speed, ID };
}

std::int32_t Board::MaximumDouble() const
{
    // 2 to the power 30 is 1,073,741,824; the next power, 2,147,483,648, is one above the 32-bit
    // maximum. A DoubleCount of 6 gives 64.
    constexpr std::int32_t LAST_FITTING_POWER = 30;
    if (DoubleCount <= 0 || DoubleCount > LAST_FITTING_POWER) {
        return 0;
    }
    return std::int32_t{ 1 } << DoubleCount;
}

std::string Board::GetBinaryName() const
{
    std::string name = ID;
    // Removes each match it meets and searches on from the same place, so "b-b-3" becomes "3".
    for (auto found = name.find("b-"); found != std::string::npos; found = name.find("b-", found)) {
        name.erase(found, 2);
    }
    return name;
}

std::int64_t Board::MaxWinAmount() const
{
    constexpr std::int64_t TRIPLE_WIN = 3;
    constexpr std::int64_t MOST = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t LEAST = std::numeric_limits<std::int64_t>::min();
    // The price is widened before multiplying, since three times a large 32-bit price does not fit
    // 32 bits.
    std::int64_t amount = std::int64_t{ Price } * TRIPLE_WIN;
    // A price of 1000 with DoubleCount 6 goes from 3000 to 192,000. Zero stops the loop at once,
    // as doubling cannot change it; a negative DoubleCount means no doubling.
    for (std::int32_t doubling = 0; doubling < DoubleCount && amount != 0; ++doubling) {
        // Tested before doubling because signed overflow is undefined; a value within half the
        // limits can be doubled without leaving the range.
        if (amount > MOST / 2 || amount < LEAST / 2) {
            return amount > 0 ? MOST : LEAST;
        }
        amount *= 2;
    }
    return amount;
}

std::string Board::MaxWin() const
{
    constexpr std::int64_t SHORT_FROM = 10000;
    const std::int64_t amount = MaxWinAmount();
    return amount < SHORT_FROM ? std::to_string(amount) : ExtensionMethods::ToKMB(amount);
}

} // namespace DatabaseEntities
