// The client's side of every hosted service of one server, made from the
// backend configuration: the HTTP client, the sign-in, the identity provider,
// the file store and the database instances (one socket each, signed in with
// the current user's token and signed in again after each change of user).
// Completions run on the queue given, the engine's main-thread queue.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/backend/AuthClient.h"
#include "platform/backend/BackendConfiguration.h"
#include "platform/backend/DatabaseInstances.h"
#include "platform/backend/FileStoreClient.h"
#include "platform/backend/HttpClient.h"
#include "platform/backend/IdentityClient.h"
#include "platform/backend/WebSocketTransport.h"

namespace engine {
class MainThreadQueue;
}

namespace backend {

class HostedBackend {
public:
    struct Options {
        // Where the sign-in is kept across runs; empty keeps it in memory only.
        std::filesystem::path signInFile;
        // Reconnection pauses of the database sockets.
        std::chrono::milliseconds initialBackoff{ 100 };
        std::chrono::milliseconds maxBackoff{ 5000 };
        // Wraps each instance's socket (tests put faults between the client and the server).
        std::function<std::unique_ptr<DatabaseTransport>(
            const std::string& instance, std::unique_ptr<DatabaseTransport> socket)>
            wrapTransport;
    };

    // The queue must outlive this object.
    HostedBackend(BackendConfiguration configuration, engine::MainThreadQueue& queue, Options options);
    ~HostedBackend();
    HostedBackend(const HostedBackend&) = delete;
    HostedBackend& operator=(const HostedBackend&) = delete;

    const BackendConfiguration& Configuration() const { return configuration; }
    HttpClient& Http() { return *http; }
    AuthClient& Auth() { return *auth; }
    IdentityClient& Identity() { return identity; }
    FileStoreClient& Files() { return files; }
    DatabaseInstances& Databases() { return databases; }

    // Signs every database socket in again with the current token: after a
    // refresh that kept the user (a restored sign-in's first token), as the
    // sign-in listener does after a change of user.
    void ReauthenticateAll();

private:
    std::unique_ptr<DatabaseTransport> MakeTransport(const std::string& instance);

    BackendConfiguration configuration;
    Options options;
    std::shared_ptr<HttpClient> http;
    std::shared_ptr<AuthClient> auth;
    IdentityClient identity;
    FileStoreClient files;
    int authListener = 0;
    std::mutex transportsMutex;
    // Owned by their database clients, which the instances below keep for this object's life.
    std::vector<WebSocketTransport*> transports;
    DatabaseInstances databases;
};

} // namespace backend
