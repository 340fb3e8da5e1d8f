// An asset-bundle download that routines poll, as the engine's bundle requests
// are: the manifest is fetched without the cache; a board's bundle goes
// through the versioned cache, where a stored copy of that version loads
// without a download and a downloaded one is used only when its bytes match
// the hash it was asked for.
//
//     auto request = backend::AssetBundleRequest::GetCached(http, url, cache, "b-01", hash, timeout);
//     while (!request->IsDone()) { co_await engine::WaitRealSeconds(0.1); }
//     if (request->GetResult() == backend::AssetBundleRequest::Result::Success) { use(request->Bundle()); }
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "platform/backend/AssetBundle.h"
#include "platform/backend/AssetBundleCache.h"
#include "platform/backend/WebRequestOperation.h"

namespace backend {

class AssetBundleRequest {
public:
    enum class Result {
        InProgress,
        Success,
        // No reply: no connection, or the time-out passed.
        ConnectionError,
        // The server answered with an error status.
        ProtocolError,
        // The reply is not a bundle, or not the version asked for.
        DataError,
    };

    static std::shared_ptr<AssetBundleRequest> Get(
        HttpClient& http, std::string url, std::string name, std::chrono::milliseconds timeout);
    static std::shared_ptr<AssetBundleRequest> GetCached(HttpClient& http, std::string url,
        AssetBundleCache cache, std::string name, std::string hash, std::chrono::milliseconds timeout);

    bool IsDone();
    // 0 to 1; a copy from the cache is 1 at once.
    float Progress() const;
    Result GetResult();
    // What went wrong, for the log; empty on success.
    const std::string& Error();
    // The loaded bundle after a success, else null.
    std::shared_ptr<AssetBundle> Bundle();
    // Whether the bundle came from the device's cache rather than the network.
    bool FromCache() const { return fromCache; }

private:
    AssetBundleRequest() = default;
    void Finish();

    std::string name;
    std::string hash; // empty: no cache and no version check
    std::shared_ptr<WebRequestOperation> web;
    std::unique_ptr<AssetBundleCache> cache;
    Result result = Result::InProgress;
    std::string error;
    std::shared_ptr<AssetBundle> bundle;
    bool fromCache = false;
};

} // namespace backend
