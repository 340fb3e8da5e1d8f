// Auth calls as JSON over HTTP. Errors keep the server's kind, so "user invalid"
// reaches the game apart from network errors and time-outs.
#include "platform/backend/AuthClient.h"

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/backend/HttpClient.h"
#include "platform/engine/Log.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/realtime/HostedServiceProtocol.h"

namespace backend {

namespace protocol = realtime::HostedServiceProtocol;

namespace {

// A token this close to its expiry is refreshed before use.
constexpr std::int64_t REFRESH_MARGIN_SECONDS = 60;
constexpr auto REQUEST_TIMEOUT = std::chrono::seconds(10);

// Hands the result to the main thread's queue instead of calling `done` here. That makes it usable
// while the mutex is held, as GetToken does, and the callback may call back into the client. An
// empty callback is skipped.
template <class T>
void Complete(engine::MainThreadQueue& queue, const AuthClient::Done<T>& done, HostedResult<T> result)
{
    if (done) {
        queue.Post([done, result = std::move(result)] { done(result); });
    }
}

} // namespace

// Starts with the sign-in saved by an earlier run, if there is one. No listener can be registered
// yet, so a restored user is not announced; callers find it through CurrentUser.
AuthClient::AuthClient(std::string serverUrl, engine::MainThreadQueue& mainThread, HttpClient& http,
    std::filesystem::path signInFile)
    : serverUrl(std::move(serverUrl))
    , mainThread(mainThread)
    , http(http)
    , signInFile(std::move(signInFile))
    , nowSeconds([] {
        return std::chrono::duration_cast<std::chrono::seconds>(
            std::chrono::system_clock::now().time_since_epoch())
            .count();
    })
{
    Restore();
}

// Replaces the clock that GetToken compares expiry times with. It has to count seconds on the same
// scale as the server's expiry, which by default is taken as seconds since the Unix epoch.
void AuthClient::SetClock(std::function<std::int64_t()> clock)
{
    const std::lock_guard lock(mutex);
    nowSeconds = std::move(clock);
}

AuthClient::UserPtr AuthClient::CurrentUser() const
{
    const std::lock_guard lock(mutex);
    return user;
}

// An empty string means that nobody is signed in; LinkWithIdentity and FinishRefresh depend on
// that.
std::string AuthClient::UserId() const
{
    const std::lock_guard lock(mutex);
    return user ? user->uid : std::string();
}

std::string AuthClient::Token() const
{
    const std::lock_guard lock(mutex);
    return credentials.token;
}

// The route is appended to the server's address as it stands, with no separator added. An empty
// token sends no Authorization header, as the sign-in and refresh calls need, since they prove
// themselves by their body.
void AuthClient::Post(const std::string& route, const std::string& body, const std::string& token,
    std::function<void(const WebResponse&)> done)
{
    WebRequest request;
    request.method = "POST";
    request.url = serverUrl + route;
    request.body = body;
    request.timeout = REQUEST_TIMEOUT;
    request.headers.emplace_back("Content-Type", "application/json");
    if (!token.empty()) {
        request.headers.emplace_back("Authorization", "Bearer " + token);
    }
    http.Send(std::move(request), std::move(done));
}

// Takes over the user and tokens of a sign-in or refresh reply. The three text fields are checked
// before anything is changed, so an unreadable reply returns null and leaves the current sign-in
// as it was.
AuthClient::AuthClient::UserPtr AuthClient::Accept(const std::string& body)
{
    const auto json = nlohmann::json::parse(body, nullptr, false);
    if (!json.is_object() || !json.contains(protocol::KEY_UID) || !json[protocol::KEY_UID].is_string()
        || !json.contains(protocol::KEY_TOKEN) || !json[protocol::KEY_TOKEN].is_string()
        || !json.contains(protocol::KEY_REFRESH_TOKEN) || !json[protocol::KEY_REFRESH_TOKEN].is_string()) {
        return nullptr;
    }
    bool changed = false;
    UserPtr result;
    {
        const std::lock_guard lock(mutex);
        const auto uid = json[protocol::KEY_UID].get<std::string>();
        credentials.token = json[protocol::KEY_TOKEN].get<std::string>();
        credentials.refreshToken = json[protocol::KEY_REFRESH_TOKEN].get<std::string>();
        // Without an expiry the token counts as expired, so GetToken refreshes it before each use.
        credentials.expiresAt = json.value(protocol::KEY_EXPIRES_AT, std::int64_t{ 0 });
        // The same uid keeps the existing user object, so pointers held elsewhere stay current and
        // a plain token refresh does not notify the listeners. Another uid gets a new object.
        if (!user || user->uid != uid) {
            auto fresh = std::make_shared<AuthUser>();
            fresh->uid = uid;
            user = fresh;
            changed = true;
        }
        result = user;
    }
    // Outside the block above because Persist and NotifyState's queued work lock the same mutex
    // themselves.
    Persist();
    if (changed) {
        NotifyState();
    }
    return result;
}

// Shared by the three sign-in calls, which differ in route, body and token. The reply goes through
// Accept, which stores it and announces a changed user, and then `done` gets the user or the
// error.
void AuthClient::SignInWith(
    const std::string& route, const std::string& body, const std::string& token, Done<UserPtr> done)
{
    // Worked out before the request is sent, since the callback captures only this flag and not
    // the route.
    const bool identity = route != protocol::AUTH_ANONYMOUS;
    Post(route, body, token, [this, done, identity](const WebResponse& response) {
        if (response.IsConnectionError() || response.status != 200) {
            return Complete(
                mainThread, done, HostedResult<UserPtr>::Failure(HostedServiceError::FromResponse(response)));
        }
        auto signedIn = Accept(response.body);
        if (!signedIn) {
            return Complete(mainThread, done,
                HostedResult<UserPtr>::Failure(
                    { HostedServiceErrorKind::Failed, 1, "unreadable sign-in reply" }));
        }
        if (identity) {
            // A link keeps the user object: only its providers change.
            const std::lock_guard lock(mutex);
            signedIn->anonymous = false;
            signedIn->providers = { protocol::IDENTITY_PROVIDER };
        }
        Complete(mainThread, done, HostedResult<UserPtr>::Success(signedIn));
    });
}

void AuthClient::SignInAnonymously(Done<UserPtr> done)
{
    // An existing user of either kind is returned without a request, so calling this at each start
    // does not create another account.
    if (auto current = CurrentUser()) {
        return Complete(mainThread, done, HostedResult<UserPtr>::Success(current));
    }
    SignInWith(protocol::AUTH_ANONYMOUS, "{}", "", std::move(done));
}

void AuthClient::SignInWithIdentity(const std::string& idToken, Done<UserPtr> done)
{
    SignInWith(protocol::AUTH_SIGN_IN_WITH_IDENTITY,
        nlohmann::json{ { protocol::KEY_ID_TOKEN, idToken } }.dump(), "", std::move(done));
}

// Unlike SignInWithIdentity, this sends the current user's token along with the identity, so the
// server knows which account to link. The token may need a refresh first, and the link request
// waits for it.
void AuthClient::LinkWithIdentity(const std::string& idToken, Done<UserPtr> done)
{
    const auto uid = UserId();
    if (uid.empty()) {
        return Complete(mainThread, done,
            HostedResult<UserPtr>::Failure(
                { HostedServiceErrorKind::NotSignedIn, 1, "no user is signed in" }));
    }
    GetToken(false, [this, idToken, done](const HostedResult<std::string>& token) {
        if (!token.Ok()) {
            return Complete(mainThread, done, HostedResult<UserPtr>::Failure(*token.error));
        }
        SignInWith(protocol::AUTH_LINK_WITH_IDENTITY,
            nlohmann::json{ { protocol::KEY_ID_TOKEN, idToken } }.dump(), *token.value, done);
    });
}

// Answers from memory while the token is fresh, and otherwise joins or starts a refresh.
// `forceRefresh` skips the stored token even if it has time left. The check and the joining happen
// under one lock, so two callers cannot both start a refresh.
void AuthClient::GetToken(bool forceRefresh, Done<std::string> done)
{
    Credentials current;
    std::string uid;
    {
        const std::lock_guard lock(mutex);
        if (!user) {
            return Complete(mainThread, done,
                HostedResult<std::string>::Failure(
                    { HostedServiceErrorKind::NotSignedIn, 1, "no user is signed in" }));
        }
        current = credentials;
        // With an expiry of 1000 the token is used up to second 939 and refreshed from 940 on.
        // After Restore the token is empty, so the first call refreshes.
        if (!forceRefresh && !current.token.empty()
            && current.expiresAt - REFRESH_MARGIN_SECONDS > nowSeconds()) {
            return Complete(mainThread, done, HostedResult<std::string>::Success(current.token));
        }
        // One refresh at a time: callers meanwhile (each database connection) share its outcome.
        refreshWaiters.push_back(std::move(done));
        // The first in the list sends the request; later ones only wait for FinishRefresh to
        // answer them all.
        if (refreshWaiters.size() > 1) {
            return;
        }
        // Remembered so that FinishRefresh can tell whether the reply still belongs to the
        // signed-in user.
        uid = user->uid;
    }
    Post(protocol::AUTH_REFRESH,
        nlohmann::json{ { protocol::KEY_REFRESH_TOKEN, current.refreshToken } }.dump(), "",
        [this, uid](const WebResponse& response) { FinishRefresh(uid, response); });
}

void AuthClient::FinishRefresh(const std::string& uid, const WebResponse& response)
{
    // Starts out as the failure the response describes and is replaced only when the server
    // answered 200.
    auto result = HostedResult<std::string>::Failure(HostedServiceError::FromResponse(response));
    if (!response.IsConnectionError() && response.status == 200) {
        // A sign-out or another sign-in meanwhile wins over this late reply.
        if (UserId() != uid) {
            result = HostedResult<std::string>::Failure(
                { HostedServiceErrorKind::NotSignedIn, 1, "the user signed out during the refresh" });
        } else if (!Accept(response.body)) {
            result = HostedResult<std::string>::Failure(
                { HostedServiceErrorKind::Failed, 1, "unreadable token reply" });
        } else {
            result = HostedResult<std::string>::Success(Token());
        }
    }
    std::vector<Done<std::string>> waiters;
    {
        const std::lock_guard lock(mutex);
        // Taken out under the lock, which also empties the list: the next GetToken that needs a
        // refresh sends a new request. This is reached after failures too, or the waiters would
        // never be answered.
        waiters.swap(refreshWaiters);
    }
    for (const auto& waiter : waiters) {
        Complete(mainThread, waiter, result);
    }
}

// Asks the server for the user's current state and updates the shared user object in place, so
// holders of the pointer see the change. Listeners are not notified, because the user is still the
// same one.
void AuthClient::Reload(Done<UserPtr> done)
{
    GetToken(false, [this, done](const HostedResult<std::string>& token) {
        if (!token.Ok()) {
            return Complete(mainThread, done, HostedResult<UserPtr>::Failure(*token.error));
        }
        Post(protocol::AUTH_LOOKUP, "{}", *token.value, [this, done](const WebResponse& response) {
            if (response.IsConnectionError() || response.status != 200) {
                return Complete(mainThread, done,
                    HostedResult<UserPtr>::Failure(HostedServiceError::FromResponse(response)));
            }
            const auto json = nlohmann::json::parse(response.body, nullptr, false);
            UserPtr current;
            {
                const std::lock_guard lock(mutex);
                // The uid is compared because another user may have signed in while the request
                // was under way; the reply must not be written onto that user.
                if (user && json.is_object() && json.value(protocol::KEY_UID, std::string()) == user->uid) {
                    user->anonymous = json.value(protocol::KEY_ANONYMOUS, true);
                    user->providers = json.value(protocol::KEY_PROVIDERS, std::vector<std::string>{});
                }
                // Whoever is signed in now is returned, even when the reply did not match and
                // changed nothing.
                current = user;
            }
            if (!current) {
                return Complete(mainThread, done,
                    HostedResult<UserPtr>::Failure(
                        { HostedServiceErrorKind::NotSignedIn, 1, "no user is signed in" }));
            }
            Complete(mainThread, done, HostedResult<UserPtr>::Success(current));
        });
    });
}

void AuthClient::SignOut()
{
    SetSignedOut();
}

// Forgets the user and the tokens together, then writes the file so that the next start does not
// restore them. Signing out twice notifies the listeners only once.
void AuthClient::SetSignedOut()
{
    bool changed = false;
    {
        const std::lock_guard lock(mutex);
        changed = user != nullptr;
        user.reset();
        credentials = {};
    }
    Persist();
    if (changed) {
        NotifyState();
    }
}

int AuthClient::AddStateListener(StateListener listener)
{
    const std::lock_guard lock(mutex);
    listeners.emplace(nextListener, std::move(listener));
    // Returns the id just used and moves on, so ids are not reused and an old one cannot remove a
    // newer listener.
    return nextListener++;
}

void AuthClient::RemoveStateListener(int id)
{
    const std::lock_guard lock(mutex);
    listeners.erase(id);
}

// Runs the listeners later on the main thread, and they get no arguments: they ask the client for
// the state. By then it may have changed again.
void AuthClient::NotifyState()
{
    mainThread.Post([this] {
        // Ids are collected first and looked up one by one, since a listener may add or remove
        // others. One added during the round waits for the next change.
        std::vector<int> ids;
        {
            const std::lock_guard lock(mutex);
            for (const auto& [id, listener] : listeners) {
                ids.push_back(id);
            }
        }
        for (const int id : ids) {
            StateListener listener;
            {
                const std::lock_guard lock(mutex);
                const auto found = listeners.find(id);
                if (found == listeners.end()) {
                    continue; // removed by an earlier listener of this round
                }
                // Copied so that it can run without the lock; a listener may then call the client,
                // and removing itself does not destroy the function being run.
                listener = found->second;
            }
            engine::RunGuarded("auth state listener", listener);
        }
    });
}

// Saves the refresh token but not the short-lived one, which can be fetched anew. With no user it
// writes "{}", which Restore reads as signed out. An empty path turns saving off.
void AuthClient::Persist() const
{
    if (signInFile.empty()) {
        return;
    }
    nlohmann::json state = nlohmann::json::object();
    {
        const std::lock_guard lock(mutex);
        if (user) {
            state = { { protocol::KEY_UID, user->uid }, { protocol::KEY_ANONYMOUS, user->anonymous },
                { protocol::KEY_REFRESH_TOKEN, credentials.refreshToken } };
        }
    }
    std::error_code ignored;
    std::filesystem::create_directories(signInFile.parent_path(), ignored);
    {
        // The inner block closes the stream, so the text is written out before the permissions are
        // set.
        std::ofstream out(signInFile, std::ios::trunc);
        out << state.dump();
    }
    // The refresh token is a credential: only this user may read the file.
    ::chmod(signInFile.c_str(), S_IRUSR | S_IWUSR);
}

// Called from the constructor alone, before other threads can know the object, so it takes no
// lock. A missing or unreadable file simply leaves nobody signed in.
void AuthClient::Restore()
{
    if (signInFile.empty()) {
        return;
    }
    std::ifstream in(signInFile);
    if (!in) {
        return;
    }
    std::stringstream text;
    text << in.rdbuf();
    const auto state = nlohmann::json::parse(text.str(), nullptr, false);
    if (!state.is_object() || !state.contains(protocol::KEY_UID) || !state[protocol::KEY_UID].is_string()
        || !state.contains(protocol::KEY_REFRESH_TOKEN) || !state[protocol::KEY_REFRESH_TOKEN].is_string()) {
        return;
    }
    auto restored = std::make_shared<AuthUser>();
    restored->uid = state[protocol::KEY_UID].get<std::string>();
    // A file without this field restores the user as anonymous. The providers are not in the file
    // and stay empty until Reload or an identity sign-in fills them.
    restored->anonymous = state.value(protocol::KEY_ANONYMOUS, true);
    user = restored;
    credentials.refreshToken = state[protocol::KEY_REFRESH_TOKEN].get<std::string>();
}

} // namespace backend
