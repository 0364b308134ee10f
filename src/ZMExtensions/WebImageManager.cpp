/*
 * Answers picture requests from memory on the calling thread, or else from disk or the server on a
 * background queue, and reports back through the main run loop. loadImage checks the address and
 * the memory copy, fetch does the blocking work and fills one Result, and finish unpacks that
 * Result into the progress and completion callbacks. The background block shares ownership of the
 * cache and the fetch counter, so a load can outlive the manager that started it.
 */
#include "ZMExtensions/WebImageManager.h"

#include "ZMExtensions/URLEncoding.h"
#include "ZMExtensions/WebImageDownloader.h"
#include "ZMExtensions/ZMExtensionsSingletons.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainRunLoop.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Singleton.h"
#include "platform/graphics/UIImage.h"
#include "platform/log/DDLog.h"

namespace zm {

namespace {

platform::Singleton<WebImageManager>& shared() {
    static platform::Singleton<WebImageManager> manager(&ZMExtensionsSingletons::group());
    return manager;
}

struct Result {
    std::shared_ptr<platform::UIImage> image;
    std::optional<platform::Error> error;
    WebImageCacheType type = WebImageCacheType::None;
    // Stays -1 when no server response arrived, which tells finish to skip the progress call.
    long long bytes = -1;
};

platform::Error loadError(long code, const std::string& description) {
    return platform::Error::withDescription(kWebImageErrorDomain, code, description);
}

// The whole load of one address, off the main thread: the disk copy when it
// may be used, else the server (asked with the copy's validators when there is one).
Result fetch(const std::shared_ptr<WebImageCache>& cache, const std::string& url, WebImageOptions options,
             std::atomic<long>& fetches) {
    Result result;
    const bool refresh = (options & WebImageRefreshCached) != 0;
    auto cached = cache->diskEntry(url);
    // Without the refresh option a disk copy is used whatever its age; with it, only while its
    // rules call it fresh. A stale copy is kept at hand for the validators and as a fallback.
    if (cached && (!refresh || cached->rules.isFresh(platform::Clock::now()))) {
        result.image = cached->image;
        result.type = WebImageCacheType::Disk;
        return result;
    }
    std::map<std::string, std::string> headers;
    // The validators let the server answer 304 without sending the picture again.
    if (cached) {
        if (!cached->rules.etag.empty()) headers["If-None-Match"] = cached->rules.etag;
        if (!cached->rules.lastModified.empty()) headers["If-Modified-Since"] = cached->rules.lastModified;
    }
    WebImageDownloader::Response response;
    platform::Error error;
    // Counts attempts, failed ones included. The counter is atomic because several loads can run
    // at once.
    ++fetches;
    if (!WebImageDownloader::get(url, headers, &response, &error)) {
        // Without the network a kept copy is better than nothing.
        if (cached) {
            result.image = cached->image;
            result.type = WebImageCacheType::Disk;
            return result;
        }
        result.error = error;
        return result;
    }
    // Read here because the body is moved into the cache entry further down.
    result.bytes = static_cast<long long>(response.body.size());
    const auto rules = HTTPCacheRules::fromHeaders(response.headers, response.receivedAt);
    // Must precede the status check, which would treat 304 as a failure. Without a cached copy a
    // 304 has nothing to refer to and does end as that failure.
    if (response.status == 304 && cached) {
        cache->updateRules(url, rules);
        result.image = cached->image;
        result.type = WebImageCacheType::Disk;
        return result;
    }
    if (response.status < 200 || response.status >= 300) {
        result.error = loadError(kWebImageErrorHTTPStatus, "The server answered " + std::to_string(response.status) + ".");
        return result;
    }
    bool tooLarge = false;
    auto image = WebImageCache::decodeThumbnail(response.body, &tooLarge);
    // decodeThumbnail answers null for both an oversized picture and unreadable bytes, so the flag
    // is tested before the pointer.
    if (tooLarge) {
        result.error = loadError(kWebImageErrorTooLarge, "The picture is too large.");
        return result;
    }
    if (!image) {
        result.error = loadError(kWebImageErrorNotAnImage, "The server's answer is not a picture.");
        return result;
    }
    WebImageCache::Entry entry;
    entry.data = std::move(response.body);
    entry.image = image;
    entry.rules = rules;
    // Reached only after a successful decode, so an error page sent with status 200 is not stored.
    // The type stays None, which marks a picture fresh from the server.
    cache->store(url, entry);
    result.image = image;
    return result;
}

}  // namespace

std::shared_ptr<WebImageManager> WebImageManager::sharedManager() { return shared().get(); }

void WebImageManager::resetSharedManager() { shared().reset(); }

WebImageManager::WebImageManager(std::shared_ptr<WebImageCache> cache) : cache_(std::move(cache)) {}

bool WebImageManager::cachedImageExistsForURL(const std::string& url) const {
    return !url.empty() && cache_->contains(url);
}

// Ignores freshness, and on a memory miss reads and decodes the disk copy on the calling thread.
std::shared_ptr<platform::UIImage> WebImageManager::cachedImageForURL(const std::string& url) const {
    if (url.empty()) return nullptr;
    if (auto entry = cache_->memoryEntry(url)) return entry->image;
    if (auto entry = cache_->diskEntry(url)) return entry->image;
    return nullptr;
}

void WebImageManager::loadImage(const std::string& url, WebImageOptions options, Completion completion,
                                Progress progress) {
    // Queues the callbacks even for a memory hit or a bad address, so they follow one path.
    // Progress comes once, just before completion, with the total twice: a body of 5,000 bytes
    // gives progress(5000, 5000).
    auto finish = [url, completion = std::move(completion), progress = std::move(progress)](Result result) {
        platform::MainRunLoop::enqueue([url, completion, progress, result = std::move(result)] {
            if (progress && result.bytes >= 0) progress(result.bytes, result.bytes);
            if (completion) completion(result.image, result.error, result.type, url);
        });
    };
    if (url.empty() || !isValidURL(url)) {
        Result result;
        result.error = loadError(kWebImageErrorInvalidURL, "The address is not valid.");
        finish(std::move(result));
        return;
    }
    const bool refresh = (options & WebImageRefreshCached) != 0;
    // With the refresh option, a stale memory copy falls through to fetch, which can ask the
    // server about the disk copy.
    if (auto entry = cache_->memoryEntry(url); entry && (!refresh || entry->rules.isFresh(platform::Clock::now()))) {
        Result result;
        result.image = entry->image;
        result.type = WebImageCacheType::Memory;
        finish(std::move(result));
        return;
    }
    // Copied into locals so that the block below captures these pointers and not the manager
    // itself.
    auto cache = cache_;
    auto fetches = fetches_;
    // The network library is loaded by the first fetch, on the calling thread.
    WebImageDownloader::globalInit();
    // The downloader blocks its thread, so it must stay off the caller's. Loads are not joined:
    // two calls for one uncached address can both fetch it.
    platform::DispatchQueue::global()->async([cache, fetches, url, options, finish = std::move(finish)] {
        finish(fetch(cache, url, options, *fetches));
    });
}

}  // namespace zm
