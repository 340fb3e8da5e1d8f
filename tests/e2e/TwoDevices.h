// Two devices play one match through one real server: the server runs in the test on a loopback
// port (its data in a fresh folder, its clock the test's world clock), and each device is a child
// process of the test program with its own engine on a simulated clock, data folder, account and
// sockets, running the real gameplay scene. The test steps both devices frame by frame in lockstep
// (each frame waits until its device's requests are answered), so simulated time on both devices
// and on the server moves together and no test sleeps for seconds.
//
//     class MyTest : public e2e::TwoDevices { };
//     TEST_F(MyTest, APlayedMatchEnds) {
//         StartMatch();                                   // signed in, paired, opening decided
//         ASSERT_TRUE(RunUntil([&] { return Both([](const json& s) { return s.contains("result"); }); },
//             600.0, AutoPlay::Both));                    // both users press Roll, move, Done
//         EXPECT_EQ(Host().state["user"], Guest().state["opponent"]);
//     }
//
// Devices (Host(), Guest(), InTurn(), Waiting(); each keeps its last answer in `state`):
//     device.Command({{"op","click"},{"button","roll"}})   roll, done, double, accept, reject,
//                                                          redouble, resign, emoji (+ "id");
//                                                          reject is the answer panel's refusal,
//                                                          which refuses the cube and resigns
//     Network(device, false / true)                       the device goes off the network and back
//     Background(device, seconds)                         the device's app away while the other plays
//     device.Command({{"op","write"},{"path",p},{"value",v}})  a raw write of that user ("ok","code")
//     device.Command({{"op","pref"},{"key",k},{"value",n}})    a preference changed in the settings
// A state holds: uid, matchId, isHost, turnDecided, isMyTurn, finished, dice, turn, rollTimestamp,
// serverTime, user and opponent (checker counts by index in that side's own numbering, 0 borne
// off, 25 the bar), cube, userClock and opponentClock ({started, bank, shown, used, held}), result
// ({userWon, winCount}), confirms (each CONFIRM_MOVE_RESULT), emoji (ids received), heard (how
// often each event id reached the bus, both channels), opponentDice, respondDouble, rollButton,
// doneButton.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "GameCatalogue.h"
#include "ServerFixture.h"
#include "server/CommandedChild.h"

namespace e2e {

class TwoDevices : public ServerFixture {
public:
    using json = nlohmann::json;
    static constexpr double FRAME_SECONDS = 0.05;
    enum class AutoPlay { None, Host, Guest, Both };

    struct Device : server::testing::CommandedChild {
        Device(std::uint16_t port, const std::filesystem::path& folder)
            : CommandedChild({ { "BG_HEADLESS_DEVICE_FOLDER", folder.string() },
                                 { "BG_HEADLESS_DEVICE_PORT", std::to_string(port) } },
                std::chrono::seconds(60))
        {
        }

        std::string uid;
    };

    TwoDevices()
    {
        SeedGameCatalogue(*server);
        SetWorld(0);
        host = std::make_unique<Device>(Port(), dataDir / "first");
        guest = std::make_unique<Device>(Port(), dataDir / "second");
    }

    ~TwoDevices() override
    {
        host.reset();
        guest.reset();
        if (::testing::Test::HasFailure()) {
            KeepLogs();
        }
    }

    Device& Host() { return *host; }
    Device& Guest() { return *guest; }
    Device& Other(const Device& device) { return &device == host.get() ? *guest : *host; }
    Device& InTurn() { return host->state.value("isMyTurn", false) ? *host : *guest; }
    Device& Waiting() { return Other(InTurn()); }

    // Signs both in, puts both in the queue of the board, and steps until both show the match with
    // its opening decided. The first device to sign in becomes Host() once the match is known.
    void StartMatch(const std::string& board = "b-01")
    {
        for (Device* device : { host.get(), guest.get() }) {
            const json& answer = device->Command({ { "op", "init" } });
            ASSERT_TRUE(answer.value("ok", false)) << answer.dump();
            device->uid = answer.value("uid", "");
        }
        for (Device* device : { host.get(), guest.get() }) {
            device->Command({ { "op", "sync" }, { "serverTime", base + worldMs } });
            device->Command({ { "op", "search" }, { "board", board } });
        }
        ASSERT_TRUE(RunUntil([&] { return Both([](const json& s) { return s.value("turnDecided", false); }); }, 60.0))
            << host->state.dump() << "\n"
            << guest->state.dump();
        if (!host->state.value("isHost", false)) {
            std::swap(host, guest);
        }
    }

    // One frame on both devices at once.
    void Step(int frames = 1, AutoPlay autoPlay = AutoPlay::None)
    {
        SetWorld(worldMs + static_cast<std::int64_t>(frames * FRAME_SECONDS * 1000.0));
        const bool hostPlays = autoPlay == AutoPlay::Host || autoPlay == AutoPlay::Both;
        const bool guestPlays = autoPlay == AutoPlay::Guest || autoPlay == AutoPlay::Both;
        host->Send({ { "op", "step" }, { "frames", frames }, { "auto", hostPlays } });
        guest->Send({ { "op", "step" }, { "frames", frames }, { "auto", guestPlays } });
        host->Receive();
        guest->Receive();
    }

    // Steps until the condition holds (checked after every frame); false after maxSeconds of world time.
    bool RunUntil(const std::function<bool()>& condition, double maxSeconds, AutoPlay autoPlay = AutoPlay::None)
    {
        const std::int64_t end = worldMs + static_cast<std::int64_t>(maxSeconds * 1000.0);
        while (!condition()) {
            if (worldMs > end) {
                return false;
            }
            Step(1, autoPlay);
        }
        return true;
    }
    void RunFor(double seconds, AutoPlay autoPlay = AutoPlay::None)
    {
        Step(static_cast<int>(seconds / FRAME_SECONDS + 0.5), autoPlay);
    }

    bool Both(const std::function<bool(const json&)>& test) const { return test(host->state) && test(guest->state); }
    static bool Finished(const json& state) { return state.contains("result"); }

    // The device's app is away for that long while the other device plays on.
    void Background(Device& device, double seconds, AutoPlay otherPlays = AutoPlay::None)
    {
        device.Command({ { "op", "background" }, { "seconds", seconds } });
        Device& other = Other(device);
        const int frames = static_cast<int>(seconds / FRAME_SECONDS + 0.5);
        SetWorld(worldMs + static_cast<std::int64_t>(frames * FRAME_SECONDS * 1000.0));
        other.Command({ { "op", "step" }, { "frames", frames }, { "auto", otherPlays != AutoPlay::None } });
    }

    void Network(Device& device, bool up) { device.Command({ { "op", "network" }, { "up", up } }); }

    // The world's time: the server's clock, which the devices' server clocks follow.
    std::int64_t WorldServerTime() const { return base + worldMs; }

protected:
    // A failed test's device logs go to the build folder's device-logs/.
    void KeepLogs() const
    {
        server::testing::KeepChildLogs(
            { { "first", dataDir / "first" / "device.log" }, { "second", dataDir / "second" / "device.log" } });
    }

    std::unique_ptr<Device> host;
    std::unique_ptr<Device> guest;
};

} // namespace e2e
