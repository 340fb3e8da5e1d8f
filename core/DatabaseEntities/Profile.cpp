// Profile record: snapshot reader, twin copies and the birth date.
#include "core/DatabaseEntities/Profile.h"

#include <vector>

#include "core/Constants.h"
#include "core/DatabaseEntities/EntityLog.h"
#include "core/DatabaseEntities/RecordReader.h"
#include "core/ExtensionMethods.h"

namespace DatabaseEntities {

using Twin = Profile::SerializableProfile;

// Carries the profile between its database node, the record in memory and the cached twin, and
// derives the age from the stored birth date text. The copies are written out member by member, so
// a new value needs a line in this table, in the map and twin constructors and in ToSerializable.
// One left out of a copy still compiles, and the value is lost on the way through the cache. The
// array size has to grow with the table as well.
const std::array<TwinField<Twin>, 21> Twin::FIELDS = { {
    { "bC", &Twin::bC },
    { "Ab", &Twin::Ab },
    { "aId", &Twin::aId },
    { "d", &Twin::d },
    { "n", &Twin::n },
    { "cc", &Twin::cc },
    { "bG", &Twin::bG },
    { "xp", &Twin::xp },
    { "cFc", &Twin::cFc },
    { "rf", &Twin::rf },
    { "jTs", &Twin::jTs },
    { "lFc", &Twin::lFc },
    { "nFc", &Twin::nFc },
    { "cm", &Twin::cm },
    { "llt", &Twin::llt },
    { "rate", &Twin::rate },
    { "uid", &Twin::uid },
    { "fcm", &Twin::fcm },
    { "fb", &Twin::fb },
    { "bd", &Twin::bd },
    { "v", &Twin::v },
} };

nlohmann::ordered_json Twin::ToJson() const
{
    return TwinJson::Write(*this, FIELDS);
}

nlohmann::ordered_json Twin::ToUploadJson() const
{
    // Works on a copy, so the cached form keeps "cm". Other keys pass through: one added to FIELDS
    // is uploaded too unless it is erased here.
    auto members = ToJson();
    members.erase("cm");
    return members;
}

Twin Twin::FromJson(const nlohmann::ordered_json& object)
{
    return TwinJson::Read(object, "profile", FIELDS);
}

Profile::Profile(const nlohmann::json& map)
{
    RecordReader reader(map, "profile");
    CoinBalance = reader.Integer("bC", Need::Required);
    ActiveBoards = reader.Text("Ab", Need::Required);
    AvatarId = reader.String("aId", Need::Required);
    Name = reader.String("n", Need::Required);
    CountryCode = reader.String("cc", Need::Required);
    GemBalance = reader.Integer("bG", Need::Required);
    XP = reader.Long("xp", Need::Required);
    CurrentFreeCoin = reader.Integer("cFc", Need::Required);
    rate = reader.Integer("rate", Need::Optional);
    rateForce = reader.Integer("rf", Need::Optional);
    JoinTimeStamp = reader.StoredLong("jTs", Need::Required);
    LastFreeCoinTimeStamp = reader.StoredLong("lFc", Need::Required);
    NextFreeCoinTimeStamp = reader.StoredLong("nFc", Need::Required);
    LastLogonTime = reader.Long("llt", Need::Optional);
    currentMatch = reader.Text("cm", Need::Optional);
    uid = reader.Text("uid", Need::Optional);
    fcmToken = reader.Text("fcm", Need::Optional);
    deviceModel = reader.Text("d", Need::Optional);
    fb = reader.Text("fb", Need::Optional);
    BirthDate = reader.Text("bd", Need::Optional);
    // Has to follow the last read, or a fault in a later key would go unchecked.
    reader.ThrowIfFaulty();
}

// Uses MapOf and not MapWithId as the boards do: the node key is not added, and uid comes from the
// node's own "uid" member.
Profile::Profile(const backend::DataSnapshot& snapshot)
    : Profile(RecordReader::MapOf(snapshot))
{
}

Profile::Profile(const SerializableProfile& twin)
    : CoinBalance(twin.bC)
    , ActiveBoards(twin.Ab)
    , AvatarId(twin.aId)
    , Name(twin.n)
    , CountryCode(twin.cc)
    , GemBalance(twin.bG)
    , XP(twin.xp)
    , CurrentFreeCoin(twin.cFc)
    , rate(twin.rate)
    , rateForce(twin.rf)
    , JoinTimeStamp(twin.jTs)
    , LastFreeCoinTimeStamp(twin.lFc)
    , NextFreeCoinTimeStamp(twin.nFc)
    , LastLogonTime(twin.llt)
    , currentMatch(twin.cm)
    , uid(twin.uid)
    , fcmToken(twin.fcm)
    , deviceModel(twin.d)
    , fb(twin.fb)
    , BirthDate(twin.bd)
{
}

Profile::SerializableProfile Profile::ToSerializable() const
{
    // The members are set by name, so their order is free here. The record has no counterpart for
    // v, which therefore keeps the twin's default.
    SerializableProfile twin;
    twin.bC = CoinBalance;
    twin.Ab = ActiveBoards;
    twin.aId = AvatarId;
    twin.d = deviceModel;
    twin.n = Name;
    twin.cc = CountryCode;
    twin.bG = GemBalance;
    twin.xp = XP;
    twin.cFc = CurrentFreeCoin;
    twin.rf = rateForce;
    twin.jTs = JoinTimeStamp;
    twin.lFc = LastFreeCoinTimeStamp;
    twin.nFc = NextFreeCoinTimeStamp;
    twin.cm = currentMatch;
    twin.llt = LastLogonTime;
    twin.rate = rate;
    twin.uid = uid;
    twin.fcm = fcmToken;
    twin.fb = fb;
    twin.bd = BirthDate;
    return twin;
}

namespace {

// Gives one part more than there are dashes, empty parts included: "5-17-1990" gives three,
// "5--1990" also three with an empty middle, and a text without a dash gives itself. The parts are
// views into text, which must outlive them.
std::vector<std::string_view> SplitAtDash(std::string_view text)
{
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const auto dash = text.find('-', start);
        parts.push_back(
            text.substr(start, dash == std::string_view::npos ? std::string_view::npos : dash - start));
        if (dash == std::string_view::npos) {
            return parts;
        }
        // May equal the size when the text ends in a dash; find and substr accept that position,
        // and the last part is empty.
        start = dash + 1;
    }
}

} // namespace

std::optional<std::chrono::year_month_day> Profile::ParseBirthDate() const
{
    constexpr std::size_t SHORTEST_DATE = 3;
    // A text this short counts as no date given and is not logged, unlike a longer one that fails
    // below.
    if (BirthDate.size() < SHORTEST_DATE) {
        return std::nullopt;
    }
    const auto parts = SplitAtDash(BirthDate);
    if (parts.size() == 3) {
        // The order is month, day, year: "5-17-1990" is 17 May 1990, while "17-5-1990" fails the
        // month range.
        const auto month = ExtensionMethods::ParseInvariantLong(parts[0]);
        const auto day = ExtensionMethods::ParseInvariantLong(parts[1]);
        const auto year = ExtensionMethods::ParseInvariantLong(parts[2]);
        constexpr std::int64_t LAST_YEAR = 9999;
        // The three optionals are tested before they are read, and the ranges are checked on the
        // 64-bit values. After the casts it would be too late: 4294967297 would turn into 1 as a
        // 32-bit unsigned number and pass for January.
        if (month && day && year && *month >= 1 && *month <= 12 && *day >= 1 && *day <= 31 && *year >= 1
            && *year <= LAST_YEAR) {
            const std::chrono::year_month_day date{ std::chrono::year(static_cast<int>(*year)),
                std::chrono::month(static_cast<unsigned>(*month)),
                std::chrono::day(static_cast<unsigned>(*day)) };
            // The ranges still let through days the month does not have, such as 2-30-2000 or
            // 2-29-2023. Those fail here and go on to the log line, so GetAge is not handed a date
            // it would throw on.
            if (date.ok()) {
                return date;
            }
        }
    }
    // The date itself is personal data and stays out of the crash log.
    EntityLog::Inconsistency("profile.bd: not a valid date");
    return std::nullopt;
}

std::int32_t Profile::Age() const
{
    const auto date = ParseBirthDate();
    // Minus one stands for both a missing and an invalid date, and the server clock is not asked
    // then. With a valid date, GetAge throws if that clock is not set yet.
    return date ? Constants::GetAge(*date) : -1;
}

} // namespace DatabaseEntities
