// The single entry point for diagnostic lines. Ordinary lines reach the engine's
// console (and the developer's on-screen label) only while LOG_ENABLED is on;
// inconsistencies always reach the crash reporter, with the match state.
#pragma once

#include <atomic>
#include <exception>
#include <string>
#include <string_view>

#include "platform/engine/Handle.h"

namespace ui {
class Label;
}

class Logger {
public:
    // The crash reporter's custom keys and their values, one vocabulary for
    // every component that sets them (each value replaces the previous one).
    static constexpr std::string_view CURRENT_SCENE_KEY = "CurrentScene";
    static constexpr std::string_view GAME_STATE_KEY = "GameState";
    static constexpr std::string_view GAME_STATE_STARTED = "Started";
    static constexpr std::string_view GAME_STATE_FINISHING = "Finishing";
    static constexpr std::string_view GAME_STATE_PLAYING = "Playing";
    static constexpr std::string_view GAME_STATE_FINISHED = "Finished";
    static constexpr std::string_view WHOSE_TURN_KEY = "WhoseTurn";
    static constexpr std::string_view WHOSE_TURN_USER = "user";
    static constexpr std::string_view WHOSE_TURN_OPPONENT = "opponent";
    static constexpr std::string_view DOUBLE_STATE_KEY = "DoubleState";
    static constexpr std::string_view USER_ACCEPTED_DOUBLE = "user accepted the double";
    static constexpr std::string_view USER_REDOUBLED_DOUBLE = "user redoubled the double";
    static constexpr std::string_view USER_REJECTED_DOUBLE = "user rejected the double";
    static constexpr std::string_view OPPONENT_OFFERRED_DOUBLE = "opponent offerred double";
    static constexpr std::string_view OPPONENT_ACCEPTED_DOUBLE = "opponent accepted the double";
    static constexpr std::string_view OPPONENT_REDOUBLED_DOUBLE = "opponent redoubled the double";
    static constexpr std::string_view OPPONENT_REJECTED_DOUBLE = "opponent rejected the double";
    // Its value: the dice id, ", Price: " and the price.
    static constexpr std::string_view PURCHASING_DICE_KEY = "PurchasingDice";

    // Master switch for console output; off in the shipped configuration.
    static inline std::atomic<bool> LOG_ENABLED{ false };

    // Shows every Log line, newest first, while its object exists and is active.
    // Only touched on the engine's main thread: lines from other threads go to
    // the console alone.
    static inline engine::Handle<ui::Label> logText;

    static void Log(std::string_view message);
    static void Log(const char* message);
    static void LogWarning(std::string_view message);
    static void LogWarning(const char* message);
    static void LogError(std::string_view message);
    static void LogError(const char* message);
    static void LogException(const std::exception& exception);
    static void LogException(const std::exception_ptr& exception);

    // Whatever LOG_ENABLED says: "InconsistencyDetected: " and the message go to
    // the console (when on) and to the crash-report log, and "GameState" is set
    // from the current match when there is one.
    static void LogInconsistency(std::string_view message);
    static void LogInconsistency(const char* message);
};
