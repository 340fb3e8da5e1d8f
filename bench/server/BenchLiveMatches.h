// Matches between bare benchmark sockets under the game's rules: players paired
// by the server's pairing duty, then both sides of every match playing on the
// random-matches instance. On each roll that names its side a player waits its
// thinking time, writes its entries and confirms its turn with roll/c; the time
// from a confirmation sent to the next roll heard on both sockets is kept.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "BenchClientPool.h"
#include "BenchServerProcess.h"
#include "BenchSocket.h"

namespace benchserver {

double NowMs();

// Players who each listen to their own match id, and the ids they heard.
class Searchers {
public:
    Searchers(const BenchServerProcess& server, int count);

    // Every player searches on one board, in a shuffled order, all at once or
    // spread evenly over spreadMs.
    void SearchAll(int spreadMs = 0);

    const BenchServerProcess::User& User(const BenchSocket& socket) const
    {
        return users[static_cast<std::size_t>(socket.index)];
    }

    std::vector<BenchServerProcess::User> users;
    std::vector<double> sent;
    std::vector<double> heard;
    std::vector<std::string> matchOf;

private:
    void OnMessage(BenchSocket& socket, const std::string& text);

    std::mutex mutex;
    std::atomic<int> listening{ 0 };
    std::atomic<int> matched{ 0 };
    ClientPool pool; // last: it stops before what its callbacks use goes
};

struct PlayOptions {
    // Turns of each match counted on the side named; 0 plays on until Stop.
    int turnsPerMatch = 20;
    // Entries (a roll and moves) written before each confirmation.
    int entriesPerTurn = 0;
    // Between a roll naming the player and its first write.
    std::chrono::milliseconds think{ 0 };
};

class LivePlayers {
public:
    LivePlayers(const BenchServerProcess& server, Searchers& searchers, PlayOptions options = {});
    ~LivePlayers();

    // Starts every match at once.
    void Start();
    // Until every match had its turns.
    void WaitForAllTurns();
    // No turn starts after this.
    void Stop();
    // Milliseconds from each confirmation to its roll heard by both players.
    std::vector<double> HandOvers();

    std::atomic<int> answered{ 0 };

private:
    struct MatchTimes {
        int turns = 0;
        std::vector<double> confirmedAt;
        std::vector<double> firstHeardAt;
        std::vector<double> handOvers;
    };

    const std::string& MatchOf(const BenchSocket& socket) const
    {
        return searchers.matchOf[static_cast<std::size_t>(socket.index)];
    }
    void PlayTurn(BenchSocket& socket);
    void Schedule(BenchSocket& socket);
    void Pace();
    void OnMessage(BenchSocket& socket, const std::string& text);

    Searchers& searchers;
    const PlayOptions options;
    std::vector<std::string> sides;
    std::vector<std::string> lastTurn;
    std::vector<int> rollsHeard;
    std::vector<int> entriesWritten;
    std::map<std::string, MatchTimes> matches;
    std::mutex mutex;
    std::atomic<bool> playing{ false };
    std::atomic<int> listening{ 0 };
    // Turns waiting for their thinking time to pass.
    std::multimap<Clock::time_point, BenchSocket*> due;
    std::condition_variable dueChanged;
    bool stopping = false;
    std::thread pacer;
    ClientPool pool;
};

} // namespace benchserver
