// The client program from its command line to its last frame.
#include "app/ClientProgram.h"

#include <filesystem>
#include <variant>

#include "account/GameAdManager.h"
#include "account/PersistentGameObject.h"
#include "account/SplashScene.h"
#include "account/UltimateAccountManager.h"
#include "app/ClientCommandLine.h"
#include "core/CoreServices.h"
#include "core/SoundPlayer.h"
#include "platform/audio/AudioSystem.h"
#include "platform/backend/BackendConfiguration.h"
#include "platform/engine/DataFolder.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneLoader.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/Display.h"
#include "server/Server.h"

namespace app {
namespace {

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
    scenes.Register("SplashScene", 0, SplashScene::Build);
    scenes.Register("MainScene", 1, [](engine::Scene&) {});
    scenes.Register("GamePlayScene", 2, [](engine::Scene&) {});
}

int RunGame(const ClientOptions& options, const std::filesystem::path& dataFolder,
    const ClientEnvironment& environment)
{
    CoreServices::Start();
    engine::EngineOptions engineOptions;
    engineOptions.dataFolder = dataFolder;
    engineOptions.clock = environment.clock;
    engineOptions.waiter = environment.waiter;
    engine::Engine engine(std::move(engineOptions));
    RegisterScenes(engine.GetScenes());
    PersistentGameObject::seams.GameAdManager
        = [](engine::SceneObject& game) { game.AddComponent<GameAdManager>(); };
    std::unique_ptr<server::Server> embeddedServer;
    const std::string serverUrl = StartEmbeddedServer(options, engine.DataFolder(), embeddedServer);
    engine::Log::Info("backgammon: server " + serverUrl);
    // Every backend service of the game (the account's first of all) uses this server.
    backend::BackendConfiguration::Use({ serverUrl });

    // The window (or the recording renderer) and the sound card (or the recording output).
    const auto display
        = ui::Display::Open(options.headless ? ui::DisplayMode::Headless : ui::DisplayMode::Window);
    audio::AudioSystem sound(audio::AudioSystem::DefaultOutput(options.headless));
    // The game's sounds hear the bus from the first scene on.
    const SoundPlayer::Scope sounds;
    engine.GetScenes().Load("SplashScene");
    // The account and its persistent object come with the splash scene, once the
    // window is open (the object's screen adapter reads its size). A server that
    // does not answer is the offline case: the account keeps trying.
    UltimateAccountManager::instance();
    const std::uint64_t frames = engine.Run(environment.keepRunning, options.frames);
    // Its connections go before the server and the engine they run on.
    UltimateAccountManager::Release();
    engine::Log::Info("backgammon: stopped after " + std::to_string(frames) + " frames");
    return 0;
}

} // namespace

int ClientProgram::Run(const std::vector<std::string>& args, const ClientEnvironment& environment)
{
    const auto parsed = ClientCommandLine::Parse(args);
    if (const auto* stop = std::get_if<CommandLineStop>(&parsed)) {
        return CommandLine::Report(*stop, *environment.out, *environment.err);
    }
    const ClientOptions& options = std::get<ClientOptions>(parsed);
    const std::filesystem::path dataFolder
        = options.dataFolder.empty() ? engine::DataFolder::Default() : options.dataFolder;
    if (const auto problem = engine::DataFolder::Prepare(dataFolder)) {
        *environment.err << ClientCommandLine::PROGRAM << ": cannot use the data folder "
                         << dataFolder.string() << ": " << *problem << std::endl;
        return START_ERROR;
    }
    try {
        return RunGame(options, dataFolder, environment);
    } catch (const std::exception& error) {
        *environment.err << ClientCommandLine::PROGRAM << ": " << error.what() << std::endl;
        return START_ERROR;
    }
}

} // namespace app
