// Scene tests, preference keys, age and the choice of matches database.
#include "core/Constants.h"

#include <stdexcept>

#include "core/AppPreferences.h"
#include "core/CoreHooks.h"
#include "core/TimestampResolver.h"
#include "platform/engine/Engine.h"

namespace {

// Answers small questions from live state: the active scene, the preferences, the server clock and
// the hook for the session kind. No answer is kept here, so each one holds for the moment of the
// call. Stored flags count as on only at exactly 1. Keys are a fixed prefix plus a name, so
// changing a prefix cuts off entries stored under the old one.
constexpr std::string_view HASH_KEY_PREFIX = "a_hash_";
constexpr std::string_view LIGHTS_KEY_PREFIX = "lights-anim-";

bool ActiveSceneIs(int buildIndex)
{
    // HasInstance comes first so that the scene tests answer false, without reaching for an
    // instance, while there is no engine.
    return engine::Engine::HasInstance()
        && engine::Engine::Instance().GetScenes().ActiveSceneIndex() == buildIndex;
}

std::string LightsKey(std::string_view boardId)
{
    return std::string(LIGHTS_KEY_PREFIX) + std::string(boardId);
}

} // namespace

bool Constants::isSplashScene()
{
    return ActiveSceneIs(SPLASH_SCENE_INDEX);
}
bool Constants::isMainScene()
{
    return ActiveSceneIs(MAIN_SCENE_INDEX);
}
bool Constants::isGameplayScene()
{
    return ActiveSceneIs(GAMEPLAY_SCENE_INDEX);
}

bool Constants::IsSettingEnabled(std::string_view key, int defaultValue)
{
    return AppPreferences::GetInt(key, defaultValue) == 1;
}

std::string Constants::GetHashStoreKey(std::string_view name)
{
    return std::string(HASH_KEY_PREFIX) + std::string(name);
}

bool Constants::IsLightAnimated(std::string_view boardId)
{
    return AppPreferences::GetInt(LightsKey(boardId), 0) == 1;
}

void Constants::MarkLightAnimationAsPlayed(std::string_view boardId, bool played)
{
    if (played) {
        AppPreferences::SetInt(LightsKey(boardId), 1);
    } else {
        // IsLightAnimated reads a missing key as 0, so deleting the entry is enough to mean not
        // played.
        AppPreferences::DeleteKey(LightsKey(boardId));
    }
}

int Constants::GetAge(std::chrono::year_month_day birthDate)
{
    using namespace std::chrono;
    if (!birthDate.ok()) {
        throw std::invalid_argument("Birth date does not exist");
    }
    const auto now = BASE_DATE + milliseconds(TimestampResolver::GetServerCurrentTimestamp());
    // Rounds down to the calendar day; the time of day plays no part in the age.
    const year_month_day today{ floor<days>(now) };
    // The year difference is one too high until the birthday comes. Born 2000-05-20, on 2024-05-19
    // this gives 24 and the test below makes it 23; a day later it stays 24. Someone born on 29
    // February turns a year older on 1 March in a common year.
    int age = static_cast<int>(today.year()) - static_cast<int>(birthDate.year());
    if (today.month() < birthDate.month()
        || (today.month() == birthDate.month() && today.day() < birthDate.day())) {
        --age;
    }
    return age;
}

Constants::MatchDatabase Constants::GetMatchDatabase()
{
    return CoreHooks::IsFriendDuelSession() ? MatchDatabase::cloudDuelMatchesDB
                                            : MatchDatabase::cloudMatchesDB;
}

void Constants::SendMatchData(const std::function<void(MatchDatabase)>& action)
{
    // Runs action once, before returning; an empty function throws std::bad_function_call.
    action(GetMatchDatabase());
}
