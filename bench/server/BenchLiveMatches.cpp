// Pairing the players, playing their turns and timing the hand-overs.
#include "BenchLiveMatches.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <random>

namespace benchserver {

// Plays matches over sockets in two stages and times them on one steady clock, in milliseconds.
// Searchers signs users in, has them listen for a match id, then sends their requests and stores
// the ids heard. LivePlayers takes those users and ids, so SearchAll must have returned before it
// is built. From then on the play drives itself: a roll naming a player leads to Schedule, then
// PlayTurn, whose confirmation is followed by the next roll. Callbacks run on the pool's client
// threads, and the per-match times are shared under a mutex.
double NowMs()
{
    return std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count();
}

Searchers::Searchers(const BenchServerProcess& server, int count)
    : sent(static_cast<std::size_t>(count))
    , heard(static_cast<std::size_t>(count))
    , matchOf(static_cast<std::size_t>(count))
{
    for (int i = 0; i < count; ++i) {
        users.push_back(server.SignInUser());
    }
    pool.Connect(
        count, server.Port(), [&](int index) { return users[static_cast<std::size_t>(index)].token; },
        [this](BenchSocket& socket, const std::string& text) { OnMessage(socket, text); });
    for (auto& socket : pool.sockets) {
        socket->Send(nlohmann::json{ { "id", 1 }, { "op", "listen" }, { "listen", 1 },
            { "path", "users/" + User(*socket).uid + "/profile/cm" } }
                         .dump());
    }
    // A search sent before its player listens could be answered unheard, so the constructor waits
    // for the replies to id 1.
    pool.WaitFor([&] { return listening.load() == count; });
}

void Searchers::SearchAll(int spreadMs)
{
    std::vector<BenchSocket*> order;
    for (auto& socket : pool.sockets) {
        order.push_back(socket.get());
    }
    // The fixed seed gives the same order on each run with the same number of players.
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    const auto start = Clock::now();
    // Spreading 2000 ms over 500 players gives a step of 4000 microseconds; 0 gives no pause at
    // all.
    const auto step = std::chrono::microseconds(spreadMs) * 1000 / static_cast<int>(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        auto* socket = order[i];
        // Sleeping until an absolute time keeps the cost of earlier sends from adding up over the
        // spread.
        std::this_thread::sleep_until(start + step * static_cast<int>(i));
        sent[static_cast<std::size_t>(socket->index)] = NowMs();
        socket->Send(nlohmann::json{
            { "id", 2 }, { "op", "set" }, { "path", "requests/b-01/" + User(*socket).uid }, { "value", true } }
                         .dump());
    }
    // The counter matched is not reset, so one Searchers object serves one search.
    pool.WaitFor([&] { return matched.load() == static_cast<int>(pool.sockets.size()); });
}

void Searchers::OnMessage(BenchSocket& socket, const std::string& text)
{
    const auto message = nlohmann::json::parse(text, nullptr, false);
    if (message.value("id", 0) == 1) {
        pool.Bump(listening);
    } else if (message.value("event", "") == "data" && message["value"].is_string()) {
        const auto index = static_cast<std::size_t>(socket.index);
        // The time and the id are stored before matched rises, so they are in place when SearchAll
        // returns.
        heard[index] = NowMs();
        {
            const std::lock_guard lock(mutex);
            matchOf[index] = message["value"].get<std::string>();
        }
        pool.Bump(matched);
    }
}

LivePlayers::LivePlayers(const BenchServerProcess& server, Searchers& searchers, PlayOptions options)
    : searchers(searchers)
    , options(options)
    , sides(searchers.users.size())
    , lastTurn(searchers.users.size())
    , rollsHeard(searchers.users.size())
    , entriesWritten(searchers.users.size())
{
    for (std::size_t i = 0; i < searchers.users.size(); ++i) {
        const auto& match = searchers.matchOf[i];
        // A match id that begins with the player's uid and an underscore makes that player "h",
        // otherwise "g": for "u7_u9", u7 gets "h" and u9 gets "g".
        sides[i] = match.rfind(searchers.users[i].uid + "_", 0) == 0 ? "h" : "g";
        // Creates the match's entry now; two players with the same id share it, so the map's size
        // is the number of matches.
        matches[match];
    }
    pool.Connect(
        static_cast<int>(searchers.users.size()), server.Port(),
        [&](int index) { return searchers.users[static_cast<std::size_t>(index)].token; },
        [this](BenchSocket& socket, const std::string& text) { OnMessage(socket, text); }, "random-matches");
    for (auto& socket : pool.sockets) {
        socket->Send(nlohmann::json{
            { "id", 1 }, { "op", "listen" }, { "listen", 1 }, { "path", "matches/" + MatchOf(*socket) + "/roll" } }
                         .dump());
    }
    pool.WaitFor([&] { return listening.load() == static_cast<int>(pool.sockets.size()); });
    if (options.think.count() > 0) {
        pacer = std::thread([this] { Pace(); });
    }
}

LivePlayers::~LivePlayers()
{
    Stop();
    // The pacer plays turns on the pool's sockets, so it has to end before the pool is destroyed.
    if (pacer.joinable()) {
        pacer.join();
    }
}

void LivePlayers::Start()
{
    playing = true;
    for (auto& socket : pool.sockets) {
        const auto index = static_cast<std::size_t>(socket->index);
        // The replies to the listens filled lastTurn, so the player already named by the roll
        // opens its match.
        if (lastTurn[index] == sides[index]) {
            Schedule(*socket);
        }
    }
}

void LivePlayers::WaitForAllTurns()
{
    // With 20 matches of 20 turns the total is 400. The equality holds because a match schedules
    // nothing more after its last counted turn.
    const int total = static_cast<int>(matches.size()) * options.turnsPerMatch;
    pool.WaitFor([&] { return answered.load() == total; });
}

void LivePlayers::Stop()
{
    playing = false;
    const std::lock_guard lock(mutex);
    stopping = true;
    dueChanged.notify_all();
}

std::vector<double> LivePlayers::HandOvers()
{
    const std::lock_guard lock(mutex);
    std::vector<double> all;
    for (const auto& [id, times] : matches) {
        all.insert(all.end(), times.handOvers.begin(), times.handOvers.end());
    }
    return all;
}

void LivePlayers::Schedule(BenchSocket& socket)
{
    // Without thinking time the turn is played on the calling thread, which may be a client thread
    // inside OnMessage.
    if (options.think.count() == 0) {
        PlayTurn(socket);
        return;
    }
    const std::lock_guard lock(mutex);
    due.emplace(Clock::now() + options.think, &socket);
    dueChanged.notify_all();
}

void LivePlayers::Pace()
{
    std::unique_lock lock(mutex);
    while (!stopping) {
        if (due.empty()) {
            // Waking without a due turn does no harm: the loop tests stopping and the queue again.
            dueChanged.wait(lock);
            continue;
        }
        const auto next = due.begin();
        if (next->first > Clock::now()) {
            dueChanged.wait_until(lock, next->first);
            continue; // woken early by another turn, or the end
        }
        BenchSocket* socket = next->second;
        due.erase(next);
        // PlayTurn takes the same mutex, so it must be released first; the entry is already erased
        // and cannot be played twice.
        lock.unlock();
        PlayTurn(*socket);
        lock.lock();
    }
}

// The entries go out back to back, the confirmation last: one socket keeps their order.
void LivePlayers::PlayTurn(BenchSocket& socket)
{
    if (!playing) {
        return;
    }
    const auto index = static_cast<std::size_t>(socket.index);
    const std::string& side = sides[index];
    const std::string events = "matches/" + MatchOf(socket) + "/events/";
    for (int i = 0; i < options.entriesPerTurn; ++i) {
        // The number runs on across turns: with three entries per turn, side "h" writes h1 to h3,
        // then h4 to h6.
        const int counter = ++entriesWritten[index];
        const nlohmann::json entry = i == 0 ? nlohmann::json{ { "ac", 2 } }
                                            : nlohmann::json{ { "ac", 6 }, { "1", side + "#13" }, { "2", side + "#8" } };
        socket.Send(nlohmann::json{
            { "id", 3 }, { "op", "set" }, { "path", events + side + std::to_string(counter) }, { "value", entry } }
                        .dump());
    }
    {
        const std::lock_guard lock(mutex);
        // Stored before the send, so the roll that follows cannot be heard before its starting
        // time exists.
        matches[MatchOf(socket)].confirmedAt.push_back(NowMs());
    }
    socket.Send(nlohmann::json{
        { "id", 2 }, { "op", "set" }, { "path", "matches/" + MatchOf(socket) + "/roll/c" }, { "value", side } }
                    .dump());
}

void LivePlayers::OnMessage(BenchSocket& socket, const std::string& text)
{
    const auto message = nlohmann::json::parse(text, nullptr, false);
    const bool reply = message.value("id", 0) == 1;
    const bool roll = message.value("event", "") == "data" && message.value("path", "").ends_with("/roll");
    if (!reply && !roll) {
        return; // write replies
    }
    const auto index = static_cast<std::size_t>(socket.index);
    const std::string turn = message["value"].value("t", "");
    // A roll event that repeats the known turn is no hand-over; only a change of "t" counts.
    const bool fresh = roll && turn != lastTurn[index];
    lastTurn[index] = turn;
    if (reply) {
        pool.Bump(listening);
        return;
    }
    if (!fresh) {
        return; // the echo of a confirmation
    }
    // The n-th new roll a player hears follows the n-th confirmation of its match.
    const double now = NowMs();
    int turns = 0;
    {
        const std::lock_guard lock(mutex);
        MatchTimes& times = matches[MatchOf(socket)];
        const auto roll = static_cast<std::size_t>(rollsHeard[index]++);
        // The first of the two players to hear a roll only appends to firstHeardAt; the second
        // closes the hand-over. Confirmed at 100, heard at 103 and 105, it counts as 5 ms.
        if (roll < times.firstHeardAt.size()) {
            if (roll < times.confirmedAt.size()) {
                times.handOvers.push_back(now - times.confirmedAt[roll]);
            }
        } else {
            times.firstHeardAt.push_back(now);
        }
        if (turn == sides[index]) {
            // Only the player named by the roll counts it, so a turn heard on both sockets adds
            // one.
            turns = ++times.turns;
        }
    }
    if (turn != sides[index]) {
        return;
    }
    pool.Bump(answered);
    if (playing && (options.turnsPerMatch == 0 || turns < options.turnsPerMatch)) {
        // Called after the lock is released, since Schedule and PlayTurn lock the same mutex.
        Schedule(socket);
    }
}

} // namespace benchserver
