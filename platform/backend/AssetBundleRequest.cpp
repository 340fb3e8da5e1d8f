// The download is checked and stored when the routine first sees it done.
#include "platform/backend/AssetBundleRequest.h"

#include "platform/backend/AssetBundleArchive.h"

namespace backend {

// Leaves `hash` and `cache` empty, which makes Finish skip both the version check and the storing.
std::shared_ptr<AssetBundleRequest> AssetBundleRequest::Get(
    HttpClient& http, std::string url, std::string name, std::chrono::milliseconds timeout)
{
    std::shared_ptr<AssetBundleRequest> request(new AssetBundleRequest());
    request->name = std::move(name);
    request->web = WebRequestOperation::Get(http, std::move(url), timeout);
    return request;
}

std::shared_ptr<AssetBundleRequest> AssetBundleRequest::GetCached(HttpClient& http, std::string url,
    AssetBundleCache cache, std::string name, std::string hash, std::chrono::milliseconds timeout)
{
    std::shared_ptr<AssetBundleRequest> request(new AssetBundleRequest());
    request->name = std::move(name);
    request->hash = std::move(hash);
    // Invalid input gives a request that is already finished, not null, so callers poll and read
    // the error in the usual way. No download is started.
    if (!AssetBundleCache::IsValidName(request->name) || !AssetBundleCache::IsValidHash(request->hash)) {
        request->result = Result::DataError;
        request->error = "not a valid bundle name or version";
        return request;
    }
    if (const auto stored = cache.Find(request->name, request->hash)) {
        // Loading adds the bundle to the process's loaded list, as a download does. `web` stays
        // null on this path, which Progress reads as complete.
        request->bundle = AssetBundle::Load(request->name, *stored);
        request->fromCache = true;
        request->result = request->bundle ? Result::Success : Result::DataError;
        request->error = request->bundle ? "" : "the stored copy is not a bundle";
        return request;
    }
    request->cache = std::make_unique<AssetBundleCache>(std::move(cache));
    request->web = WebRequestOperation::Get(http, std::move(url), timeout);
    return request;
}

bool AssetBundleRequest::IsDone()
{
    // The result is tested first because `web` is null in requests that finished at once. Finish
    // leaves InProgress on each of its paths, so it runs only once.
    if (result == Result::InProgress && web->IsDone()) {
        Finish();
    }
    return result != Result::InProgress;
}

void AssetBundleRequest::Finish()
{
    const WebResponse& response = web->Response();
    if (response.IsConnectionError()) {
        result = Result::ConnectionError;
        error = response.error;
        return;
    }
    // Failed replies are sorted out before the body is looked at; an error page would otherwise be
    // reported as a bad bundle.
    if (response.IsProtocolError()) {
        result = Result::ProtocolError;
        error = "HTTP " + std::to_string(response.status);
        return;
    }
    // The check precedes Load, so bytes of another version never reach the loaded list.
    if (!hash.empty() && AssetBundleArchive::ContentHash(response.body) != hash) {
        result = Result::DataError;
        error = "the downloaded bytes do not match the version asked for";
        return;
    }
    bundle = AssetBundle::Load(name, response.body);
    if (!bundle) {
        result = Result::DataError;
        error = "the reply is not a bundle";
        return;
    }
    if (cache) {
        // The outcome is not used: if the disk refuses, the bundle in memory still serves this run
        // and a later request downloads it again.
        cache->Store(name, hash, response.body);
    }
    result = Result::Success;
}

float AssetBundleRequest::Progress() const
{
    return web ? web->Progress() : 1.0f;
}

AssetBundleRequest::Result AssetBundleRequest::GetResult()
{
    // Polls first, so a caller that never asks IsDone still sees a finished download. Error and
    // Bundle do the same.
    IsDone();
    return result;
}

const std::string& AssetBundleRequest::Error()
{
    IsDone();
    return error;
}

std::shared_ptr<AssetBundle> AssetBundleRequest::Bundle()
{
    IsDone();
    return bundle;
}

} // namespace backend
