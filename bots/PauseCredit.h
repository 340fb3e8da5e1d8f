// Time the app spent in the background or offline during the bot's turn. Later thinking waits skip
// it, so the bot does not fall behind the match clocks. Times are real seconds since start-up.
#pragma once

namespace bots {

class PauseCredit {
public:
    enum class Turn { Bot, User };

    // The app goes to the background: during the bot's turn the pause starts (and replaces any
    // credit); during the user's turn the credit is dropped.
    void OnPause(Turn turn, double now);
    // The app comes back: during the bot's turn the whole pause becomes the credit.
    void OnResume(Turn turn, double now);
    // The network came back during the bot's turn after this long offline.
    void AddOffline(double seconds) { pauseDuration += seconds; }
    // The user's turn began.
    void Clear();

    // How long a thinking wait of `seconds` still lasts; what it skips is taken from the credit.
    double Wait(double seconds);

    // When the pause began (0 = none) and the credit, in seconds.
    double pauseTime = 0.0;
    double pauseDuration = 0.0;
};

} // namespace bots
