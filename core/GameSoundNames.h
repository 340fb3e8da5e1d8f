// The names of the game's sound clips, found under the resource folder
// "sounds/". Two names share the opening-roll clip; CHECKER_EATS has a clip but
// no sound rule plays it yet.
#pragma once

#include <array>
#include <string_view>

// Gives each sound event a compile-time name for its clip, so that callers use a constant instead
// of repeating the text, and gathers the distinct clips in ALL for code that has to go through
// them. ALL is kept by hand: a constant with a new clip has to be added there and the array size
// raised with it. A size that is too small does not compile, while one that is too large leaves
// empty names at the end.
class GameSoundNames {
public:
    // The text is what finds the clip, so it must match the resource's name exactly; views of
    // literals stay valid for the whole run.
    static constexpr std::string_view BUTTON_CLICK = "button_click";
    static constexpr std::string_view CHAT_BUBBLE = "chat_buble";
    static constexpr std::string_view NEW_MESSAGE = "msg-pop";
    static constexpr std::string_view CHECKER_MOVES = "checker_move_1";
    static constexpr std::string_view CHECKER_EATS = "checker_move_2";
    static constexpr std::string_view FIRST_DICE_ROLL = "dice_roll_start";
    // Equal in text to FIRST_DICE_ROLL, so comparing names cannot tell the two events apart; ALL
    // lists the clip under the other name.
    static constexpr std::string_view REROLL_DICE = "dice_roll_start";
    static constexpr std::string_view ROLL_DICE = "dice_roll_01";
    static constexpr std::string_view DOUBLE_REQUEST_ARRIVED = "double_offer";
    static constexpr std::string_view DOUBLE_COUNT_DOWN = "double_timer";
    static constexpr std::string_view YOU_LOOSE = "lose";
    static constexpr std::string_view GEM_BONUS = "gem_bonus";
    static constexpr std::string_view LEVEL_UP = "level_up";
    static constexpr std::string_view YOU_WIN = "win";
    static constexpr std::string_view CANT_MOVE_CHECKER = "no_moves";
    static constexpr std::string_view ACTION_TIME_10_SECONDS = "timer_action";
    static constexpr std::string_view PENALTY_TIME_10_SECONDS = "timer_global";
    static constexpr std::string_view BACKGROUND_MUSIC = "bg_music";
    static constexpr std::string_view FREE_COIN_COLLECTED = "coin";
    static constexpr std::string_view FIND_GAME = "find_game";
    static constexpr std::string_view OPPONENT_FOUND = "opponent_found";
    static constexpr std::string_view POPUP_OPEN = "popup_open";
    static constexpr std::string_view COLLECT_DOUBLE_XP = "xp";

    // Every name above, once per distinct clip.
    static constexpr std::array<std::string_view, 22> ALL
        = { BUTTON_CLICK, CHAT_BUBBLE, NEW_MESSAGE, CHECKER_MOVES, CHECKER_EATS, FIRST_DICE_ROLL, ROLL_DICE,
              DOUBLE_REQUEST_ARRIVED, DOUBLE_COUNT_DOWN, YOU_LOOSE, GEM_BONUS, LEVEL_UP, YOU_WIN,
              CANT_MOVE_CHECKER, ACTION_TIME_10_SECONDS, PENALTY_TIME_10_SECONDS, BACKGROUND_MUSIC,
              FREE_COIN_COLLECTED, FIND_GAME, OPPONENT_FOUND, POPUP_OPEN, COLLECT_DOUBLE_XP };
};
