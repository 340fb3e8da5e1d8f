// The pause credit's bookkeeping.
#include "bots/PauseCredit.h"

namespace bots {

// Turns time away in the bot's turn into credit that shortens later waits. OnPause stamps the
// start, OnResume converts it and Wait spends it: with 5 seconds of credit, two waits of 3 return
// 0 and then 1.
void PauseCredit::OnPause(Turn turn, double now)
{
    if (turn == Turn::User) {
        Clear();
        return;
    }
    pauseTime = now;
    pauseDuration = 0.0;
}

void PauseCredit::OnResume(Turn turn, double now)
{
    if (turn == Turn::User) {
        Clear();
        return;
    }
    // Zero means no pause is open, so a resume without one leaves the credit alone.
    if (pauseTime != 0.0) {
        pauseDuration = now - pauseTime;
        pauseTime = 0.0;
    }
}

void PauseCredit::Clear()
{
    pauseTime = 0.0;
    pauseDuration = 0.0;
}

double PauseCredit::Wait(double seconds)
{
    const double left = seconds - pauseDuration;
    if (left < 0.0) {
        pauseDuration -= seconds;
        return 0.0;
    }
    pauseDuration = 0.0;
    return left;
}

} // namespace bots
