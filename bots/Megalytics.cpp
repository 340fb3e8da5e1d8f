// Bot profiles: the tables and the draws.
#include "bots/Megalytics.h"

#include <chrono>
#include <cstdlib>
#include <memory>

#include "bots/BotNames.h"
#include "core/LevelUpManager.h"
#include "core/Logger.h"

namespace bots {
namespace {

// Draws a bot's profile from fixed tables and random numbers. The short GenerateProfile seeds a
// generator from the clock, fetches the account's profile and hands both to the long one, which
// does the work. There the gender comes first, because it selects the avatar and name lists, and
// the country must be known before the names are looked up. The board's band then sets level and
// coins, but only for a player who has XP. Each draw advances its generator, so reordering the
// draws changes the profile that a given seed yields.
constexpr int AVATAR_COUNT = 7;
constexpr int NEW_PLAYER_LEVEL = 1;
constexpr int NEW_PLAYER_AVATAR = 0;
constexpr int LETTER_COUNT = 26;

// A real number in [0, 1), the upper end excluded.
double UnitInterval(engine::Random& random)
{
    // Dropping 11 of the 64 bits leaves 53, which a double holds exactly. The largest result is
    // therefore 1 - 2^-53; converting all 64 bits could round up to 1.0.
    constexpr double STEP = 1.0 / 9007199254740992.0; // 2^-53
    return static_cast<double>(random.NextBits() >> 11) * STEP;
}

} // namespace

const std::array<Megalytics::BoardBand, 15>& Megalytics::BoardBands()
{
    // The first row doubles as BandOf's fallback, so "b-01" must stay in front.
    static constexpr std::array<BoardBand, 15> BANDS = { {
        { "b-01", 2, 6, BOARD_1_MONEY_MIN, BOARD_1_MONEY_MAX },
        { "b-02", 3, 8, BOARD_2_MONEY_MIN, BOARD_2_MONEY_MAX },
        { "b-03", 5, 14, BOARD_3_MONEY_MIN, BOARD_3_MONEY_MAX },
        { "b-04", 7, 19, BOARD_4_MONEY_MIN, BOARD_4_MONEY_MAX },
        { "b-05", 9, 23, BOARD_5_MONEY_MIN, BOARD_5_MONEY_MAX },
        { "b-06", 12, 24, BOARD_6_MONEY_MIN, BOARD_6_MONEY_MAX },
        { "b-07", 15, 30, BOARD_7_MONEY_MIN, BOARD_7_MONEY_MAX },
        { "b-08", 20, 36, BOARD_8_MONEY_MIN, BOARD_8_MONEY_MAX },
        { "b-09", 25, 37, BOARD_9_MONEY_MIN, BOARD_9_MONEY_MAX },
        { "b-10", 30, 39, BOARD_10_MONEY_MIN, BOARD_10_MONEY_MAX },
        { "b-11", 40, 46, BOARD_11_MONEY_MIN, BOARD_11_MONEY_MAX },
        { "b-12", 50, 57, BOARD_12_MONEY_MIN, BOARD_12_MONEY_MAX },
        { "b-13", 60, 68, BOARD_13_MONEY_MIN, BOARD_13_MONEY_MAX },
        { "b-14", 70, 79, BOARD_14_MONEY_MIN, BOARD_14_MONEY_MAX },
        { "b-15", 80, 97, BOARD_15_MONEY_MIN, BOARD_15_MONEY_MAX },
    } };
    return BANDS;
}

const Megalytics::BoardBand& Megalytics::BandOf(std::string_view boardId)
{
    for (const BoardBand& band : BoardBands()) {
        if (band.id == boardId) {
            return band;
        }
    }
    return BoardBands().front();
}

const std::array<std::string_view, 18>& Megalytics::GetFlags()
{
    static constexpr std::array<std::string_view, 18> FLAGS = { "ca", "us", "ir", "eg", "ae", "iq", "tr",
        "il", "ru", "gb", "fi", "se", "ro", "es", "de", "nl", "fr", "ch" };
    return FLAGS;
}

const std::vector<std::string>& Megalytics::GetNames(std::string_view countryCode, Gender gender)
{
    return BotNames::Shared().Get(countryCode, gender);
}

const std::array<int, 7>& Megalytics::Avatars(Gender gender)
{
    // The two lists share no number, and both must keep AVATAR_COUNT entries because
    // GenerateProfile draws its index below that count.
    static constexpr std::array<int, AVATAR_COUNT> FEMALE = { 1, 3, 4, 6, 11, 14, 15 };
    static constexpr std::array<int, AVATAR_COUNT> MALE = { 0, 2, 5, 7, 8, 9, 12 };
    return gender == Gender::Female ? FEMALE : MALE;
}

std::string Megalytics::RandomString(engine::Random& random, int size, LetterCase letterCase)
{
    const char first = letterCase == LetterCase::Lower ? 'a' : 'A';
    std::string text;
    // The draw excludes LETTER_COUNT, so the offset runs from 0 to 25. A size of 0 or less gives
    // an empty text.
    for (int i = 0; i < size; ++i) {
        text += static_cast<char>(first + random.Range(0, LETTER_COUNT));
    }
    return text;
}

std::int32_t Megalytics::NameHash(std::string_view text)
{
    // Unsigned arithmetic wraps modulo 2^32, where signed overflow would be undefined. The final
    // cast can give a negative number, which MegaNameFrom allows for.
    std::uint32_t hash = 2166136261u;
    for (const char c : text) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    }
    return static_cast<std::int32_t>(hash);
}

std::string Megalytics::MegaNameFrom(std::int32_t hash, int number, engine::Random& random)
{
    // In 64 bits the absolute value of the most negative hash exists (2147483648).
    const std::int64_t magnitude = std::llabs(static_cast<std::int64_t>(hash));
    std::string name(MEGA_NAME_PREFIX);
    name += std::to_string(magnitude);
    name += std::to_string(number);
    const auto length = static_cast<std::size_t>(MEGA_NAME_LENGTH);
    // Hash -12345 with number 7 gives "PL123457", 8 characters, so three random capitals follow.
    // Hash 2147483647 with number 998 gives 15 characters and is cut to "PL214748364", losing the
    // number altogether. The padding draws happen only for short names, so the generator advances
    // by a varying amount.
    if (name.size() < length) {
        name += RandomString(random, static_cast<int>(length - name.size()), LetterCase::Upper);
    }
    name.resize(length);
    return name;
}

std::string Megalytics::RandomMegaName(engine::Random& random)
{
    const std::string letters = RandomString(random, MEGA_NAME_LETTERS, LetterCase::Upper);
    const int number = random.Range(0, NAME_NUMBER_MAX);
    return MegaNameFrom(NameHash(letters), number, random);
}

std::int32_t Megalytics::RoundCoins(std::int32_t coins)
{
    // The remainder takes the sign of the balance, so a negative one moves towards zero: -15
    // becomes -10.
    return coins - coins % 10;
}

std::string Megalytics::AvatarText(int avatar)
{
    std::string text = std::to_string(avatar);
    if (avatar < 10) {
        text.insert(text.begin(), '0');
    }
    return text;
}

DatabaseEntities::Profile Megalytics::GenerateProfile(const DatabaseEntities::Board& board)
{
    engine::Random random(
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    // Holding the shared pointer here keeps the profile alive while the overload works with the
    // raw pointer. Without an account hook the player is null and the bot becomes a beginner.
    const std::shared_ptr<const DatabaseEntities::Profile> player
        = LevelUpManager::accountProfile ? LevelUpManager::accountProfile() : nullptr;
    return GenerateProfile(board, player.get(), random, engine::Random::Get());
}

DatabaseEntities::Profile Megalytics::GenerateProfile(const DatabaseEntities::Board& board,
    const DatabaseEntities::Profile* player, engine::Random& random, engine::Random& shared)
{
    DatabaseEntities::Profile profile;
    const Gender gender = random.Range(0, 2) == 1 ? Gender::Female : Gender::Male;
    const auto& flags = GetFlags();
    // The country uses `shared`, so seeding `random` alone does not reproduce a profile.
    profile.CountryCode
        = std::string(flags[static_cast<std::size_t>(shared.Range(0, static_cast<int>(flags.size())))]);
    int avatar = Avatars(gender)[static_cast<std::size_t>(random.Range(0, AVATAR_COUNT))];

    std::vector<std::string> handle;
    const bool bearsHandle = UnitInterval(random) <= MEGA_RESERVED_NAME_POSSIBILITY_WEIGHT;
    if (bearsHandle) {
        handle.push_back(RandomMegaName(random));
    }
    // Both branches are existing vectors, so this binds a reference without copying. `handle` must
    // therefore live as long as `names`. With a handle the list has one entry, and the index draw
    // below can only give 0.
    const std::vector<std::string>& names = bearsHandle ? handle : GetNames(profile.CountryCode, gender);
    const BoardBand& band = BandOf(board.ID);

    if (player != nullptr && player->XP != 0) {
        // The level draw excludes its upper end, hence the + 1: board "b-03" draws from 5 up to
        // but not including 15. The coin maximum is passed as it is and stays excluded.
        profile.XP = LevelUpManager::LevelToXP(random.Range(band.minLevel, band.maxLevel + 1));
        Logger::Log("XP: " + std::to_string(profile.XP));
        profile.CoinBalance = random.Range(band.moneyMin, band.moneyMax);
        // An empty list has no entry to index, so a country without names falls back to a handle.
        if (names.empty()) {
            Logger::LogError("MP:Names: none for " + profile.CountryCode + ", the bot bears a handle");
            profile.Name = RandomMegaName(random);
        } else {
            profile.Name = names[static_cast<std::size_t>(random.Range(0, static_cast<int>(names.size())))];
        }
    } else {
        // For a beginner the avatar and any handle drawn above are discarded and replaced. Band
        // and country name list play no part here.
        profile.XP = LevelUpManager::LevelToXP(NEW_PLAYER_LEVEL);
        profile.CoinBalance = random.Range(0, 2) == 0 ? NEW_PLAYER_COINS_HIGH : NEW_PLAYER_COINS_LOW;
        profile.Name = RandomMegaName(random);
        avatar = NEW_PLAYER_AVATAR;
    }

    Logger::Log("MP:CoinBalance: " + std::to_string(profile.CoinBalance));
    const std::int32_t rounded = RoundCoins(profile.CoinBalance);
    // A drawn 1237 becomes 1230; the second log line appears only when rounding changed the
    // balance.
    if (rounded != profile.CoinBalance) {
        profile.CoinBalance = rounded;
        Logger::Log("MP:NewCoinBalance: " + std::to_string(rounded));
    }
    profile.AvatarId = AvatarText(avatar);
    return profile;
}

} // namespace bots
