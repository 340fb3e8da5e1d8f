// The game client's entry point: starts the engine, registers the scenes,
// loads "SplashScene" and runs frames at the target rate until asked to quit.
#include <CLI/CLI.hpp>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "core/CoreServices.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneLoader.h"
#include "platform/audio/AudioSystem.h"
#include "platform/ui/Display.h"
#include "server/Server.h"

namespace {

volatile std::sig_atomic_t quitSignal = 0;

extern "C" void OnQuitSignal(int)
{
    quitSignal = 1;
}

// What the command line chooses. Layers with their own switches (the renderer,
// the server connection) add fields and flags here.
struct ClientOptions {
    std::uint64_t frames = 0;
    bool headless = false;
    std::string dataFolder;
    // "ws://host:port" of a remote server; empty: run one in this process.
    std::string serverUrl;
};

void AddClientFlags(CLI::App& app, ClientOptions& options)
{
    app.add_option(
        "--frames", options.frames, "Quit after this many frames (0: run until SIGINT or SIGTERM)");
    app.add_flag("--headless", options.headless, "Run without opening a window");
    app.add_option(
        "--data-dir", options.dataFolder, "Keep the user's data here instead of the usual data folder");
    app.add_option("--server", options.serverUrl,
        "Play through this server (ws://host:port) instead of one in this process");
}

// Without a server address the backend runs in this process on a loopback port,
// with its data in the user's data folder. Returns the address clients use.
std::string StartEmbeddedServer(const ClientOptions& options, const std::filesystem::path& dataFolder,
    std::unique_ptr<server::Server>& embedded)
{
    if (!options.serverUrl.empty()) {
        return options.serverUrl;
    }
    server::ServerConfig config;
    config.bindAddress = "127.0.0.1";
    config.dataDir = dataFolder / "server";
    embedded = std::make_unique<server::Server>(config);
    embedded->Start(0);
    return "ws://127.0.0.1:" + std::to_string(embedded->Port());
}

// The game's three scenes by name and build index; their contents come with the game code.
void RegisterScenes(engine::SceneLoader& scenes)
{
    scenes.Register("SplashScene", 0, [](engine::Scene&) {});
    scenes.Register("MainScene", 1, [](engine::Scene&) {});
    scenes.Register("GamePlayScene", 2, [](engine::Scene&) {});
}

} // namespace

int main(int argc, char** argv)
{
    CLI::App app{ "backgammon: the game client" };
    ClientOptions options;
    AddClientFlags(app, options);
    CLI11_PARSE(app, argc, argv);

    std::signal(SIGINT, OnQuitSignal);
    std::signal(SIGTERM, OnQuitSignal);

    CoreServices::Start();
    engine::EngineOptions engineOptions;
    engineOptions.dataFolder = options.dataFolder;
    engine::Engine engine(std::move(engineOptions));
    RegisterScenes(engine.GetScenes());
    std::unique_ptr<server::Server> embeddedServer;
    const std::string serverUrl = StartEmbeddedServer(options, engine.DataFolder(), embeddedServer);
    engine::Log::Info("backgammon: server " + serverUrl);
    engine.GetScenes().Load("SplashScene");

    // The window (or the recording renderer) and the sound card (or the recording output).
    const auto display = ui::Display::Open(options.headless ? ui::DisplayMode::Headless : ui::DisplayMode::Window);
    audio::AudioSystem sound(audio::AudioSystem::DefaultOutput(options.headless));
    const std::uint64_t frames = display->Run(engine, [] { return quitSignal == 0; }, options.frames);
    engine::Log::Info("backgammon: stopped after " + std::to_string(frames) + " frames");
    return 0;
}
