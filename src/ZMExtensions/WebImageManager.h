#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ZMExtensions/WebImageCache.h"
#include "platform/foundation/Error.h"

namespace platform {
class UIImage;
}

namespace zm {

using WebImageOptions = unsigned;
// A cached picture is used only while the server's cache rules say it is
// fresh; otherwise the server is asked again (with the copy's validators).
inline constexpr WebImageOptions WebImageRefreshCached = 1 << 0;
// The image view is left alone after the placeholder: the completion puts the picture.
inline constexpr WebImageOptions WebImageAvoidAutoSetImage = 1 << 1;

// The shared picture loader: answers from its cache (memory, then disk) or
// fetches over HTTP(S) on a background queue, keeps what the server allows,
// and calls every completion on the main queue, never inside the call.
class WebImageManager {
public:
    // image (or null), error (set when there is no image), where it came from, the address.
    using Completion = std::function<void(std::shared_ptr<platform::UIImage>, std::optional<platform::Error>,
                                          WebImageCacheType, const std::string&)>;
    // Bytes received and expected (-1 when unknown), on the main queue.
    using Progress = std::function<void(long long, long long)>;

    // The one loader of the app, made on first use.
    static std::shared_ptr<WebImageManager> sharedManager();
    // Drops the shared loader and its memory cache (tests); loads under way
    // finish into the old one.
    static void resetSharedManager();

    explicit WebImageManager(std::shared_ptr<WebImageCache> cache = std::make_shared<WebImageCache>());

    // True when memory or disk holds a picture for the address.
    bool cachedImageExistsForURL(const std::string& url) const;
    // The picture last kept for the address (memory, else disk), or null.
    std::shared_ptr<platform::UIImage> cachedImageForURL(const std::string& url) const;

    // Loads the address. An empty or invalid address ends as a failed load.
    void loadImage(const std::string& url, WebImageOptions options, Completion completion,
                   Progress progress = {});

    const std::shared_ptr<WebImageCache>& cache() const { return cache_; }
    // Fetches made over the network since this loader was made (tests).
    long networkFetchCount() const { return fetches_->load(); }

private:
    std::shared_ptr<WebImageCache> cache_;
    std::shared_ptr<std::atomic<long>> fetches_ = std::make_shared<std::atomic<long>>(0);
};

}  // namespace zm
