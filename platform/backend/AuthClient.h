// The client of our auth service: anonymous sign-in, the current user (one
// stable object per sign-in), its id and token with refresh, reload, sign-out,
// sign-in with and linking of an identity ID token, and auth-state listeners.
// Every completion and listener call runs on the main thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/backend/HostedServiceError.h"

namespace engine {
class MainThreadQueue;
}

namespace backend {

class HttpClient;
struct WebResponse;

struct AuthUser {
    std::string uid;
    bool anonymous = true;
    std::vector<std::string> providers;
};

class AuthClient {
public:
    // Fields change in place (a link, a reload) on the main thread; the object stays.
    using UserPtr = std::shared_ptr<AuthUser>;
    template <class T> using Done = std::function<void(const HostedResult<T>&)>;
    using StateListener = std::function<void()>;

    // serverUrl: "http://host:port". With a sign-in file, the sign-in is kept across runs.
    AuthClient(std::string serverUrl, engine::MainThreadQueue& mainThread, HttpClient& http,
        std::filesystem::path signInFile = {});

    // The signed-in user or null. The same object until the next sign-in or sign-out.
    UserPtr CurrentUser() const;
    std::string UserId() const;
    // The cached access token ("" when signed out); safe from any thread.
    std::string Token() const;

    // While a user is signed in, completes with that user (no new account).
    void SignInAnonymously(Done<UserPtr> done);
    // A token, refreshed when forced or about to expire. Safe from any thread;
    // calls while a refresh is in flight wait for it instead of starting another.
    void GetToken(bool forceRefresh, Done<std::string> done);
    // Asks the service whether the user still exists and is enabled.
    void Reload(Done<UserPtr> done);
    void SignOut();
    void SignInWithIdentity(const std::string& idToken, Done<UserPtr> done);
    // A credential that another user holds fails with CredentialInUse (code 10).
    void LinkWithIdentity(const std::string& idToken, Done<UserPtr> done);

    int AddStateListener(StateListener listener);
    void RemoveStateListener(int id);

    // Seconds since 1970 that decide whether the cached token is fresh; tests replace it.
    void SetClock(std::function<std::int64_t()> nowSeconds);

private:
    struct Credentials {
        std::string token;
        std::string refreshToken;
        std::int64_t expiresAt = 0;
    };

    void Post(const std::string& route, const std::string& body, const std::string& token,
        std::function<void(const WebResponse&)> done);
    void SignInWith(
        const std::string& route, const std::string& body, const std::string& token, Done<UserPtr> done);
    // Takes a session reply; a different uid makes a new user object.
    UserPtr Accept(const std::string& body);
    // Completes every caller waiting for the refresh started for uid.
    void FinishRefresh(const std::string& uid, const WebResponse& response);
    void SetSignedOut();
    void NotifyState();
    void Persist() const;
    void Restore();

    std::string serverUrl;
    engine::MainThreadQueue& mainThread;
    HttpClient& http;
    std::filesystem::path signInFile;
    std::function<std::int64_t()> nowSeconds;

    mutable std::mutex mutex;
    UserPtr user;
    Credentials credentials;
    std::map<int, StateListener> listeners;
    int nextListener = 1;
    std::vector<Done<std::string>> refreshWaiters;
};

} // namespace backend
