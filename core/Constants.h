// Fixed values and small lookups many components share: scene indices, the Unix
// base date, defaults, preference keys built from names, the player's age on the
// server date, and which database holds the current match.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

class Constants {
public:
    // The zero of every Unix timestamp in the app, with no time zone attached.
    static constexpr std::chrono::local_days BASE_DATE{ std::chrono::year{ 1970 } / 1 / 1 };
    static constexpr std::string_view DEFAULT_COUNTRY_CODE = "us";
    static constexpr std::string_view DEFAULT_LANGUAGE = "English";

    static constexpr int SPLASH_SCENE_INDEX = 0;
    static constexpr int MAIN_SCENE_INDEX = 1;
    static constexpr int GAMEPLAY_SCENE_INDEX = 2;
    static constexpr std::string_view SPLASH_SCENE = "SplashScene";
    static constexpr std::string_view MAIN_SCENE = "MainScene";
    static constexpr std::string_view GAMEPLAY_SCENE = "GamePlayScene";

    // Whether the active scene is the one of that build index.
    static bool isSplashScene();
    static bool isMainScene();
    static bool isGameplayScene();

    // The encrypted preference `key`, read as an integer, equals 1.
    static bool IsSettingEnabled(std::string_view key, int defaultValue);
    // "a_hash_" and the asset bundle's name.
    static std::string GetHashStoreKey(std::string_view name);
    // Whether the lobby card of the board has played its lights animation.
    static bool IsLightAnimated(std::string_view boardId);
    // Stores 1 under "lights-anim-<boardId>" when played, else deletes it; does
    // not write the store to storage.
    static void MarkLightAnimationAsPlayed(std::string_view boardId, bool played);

    // Whole years on the current server date. Throws std::invalid_argument for
    // a date that does not exist and "ServerTime is not set" before the clock is.
    static int GetAge(std::chrono::year_month_day birthDate);

    // The two matches databases.
    enum class MatchDatabase { cloudMatchesDB, cloudDuelMatchesDB };
    // The friend-matches one while the match-maker's session is a friend duel,
    // the random-matches one otherwise.
    static MatchDatabase GetMatchDatabase();
    static void SendMatchData(const std::function<void(MatchDatabase)>& action);
};
