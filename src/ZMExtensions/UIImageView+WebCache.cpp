/*
 * Runs picture loads for image views so that only the newest load on a view can still change it.
 * Both public functions end in load, which takes a new generation number for the view, shows a
 * first picture and passes the address to the shared manager. The answer returns through a wrapper
 * that checks its generation before it touches the view or calls the caller's completion. The
 * generations live in one map without a lock, so the calls have to stay on the main queue.
 */
#include "ZMExtensions/UIImageView+WebCache.h"

#include <map>

#include "ZMExtensions/WebImageDownloader.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/dispatch/MainRunLoop.h"
#include "platform/uikit/UIImageView.h"

namespace zm {

namespace {

// The newest load of each image view (main thread only).
struct LoadToken {
    std::weak_ptr<platform::UIImageView> view;
    unsigned long generation = 0;
};

std::map<const platform::UIImageView*, LoadToken>& tokens() {
    static std::map<const platform::UIImageView*, LoadToken> map;
    return map;
}

// Sweeps out the entries of released views first, so the map does not grow with every view ever
// loaded, then hands out the next number: 1 for a view's first load, 2 for the one after.
unsigned long beginLoad(const std::shared_ptr<platform::UIImageView>& view) {
    auto& map = tokens();
    for (auto it = map.begin(); it != map.end();) {
        it = it->second.view.expired() ? map.erase(it) : std::next(it);
    }
    auto& token = map[view.get()];
    // A token just inserted holds an empty weak pointer, so it fails this comparison and is bound
    // to the view at 0. The check also keeps a new view from inheriting the count of a dead one at
    // the same memory address.
    if (token.view.lock() != view) token = LoadToken{view, 0};
    return ++token.generation;
}

// Looks up with find, so asking adds no entry. Once beginLoad has given out 2, the completion
// holding 1 gets false.
bool isCurrent(const std::shared_ptr<platform::UIImageView>& view, unsigned long generation) {
    const auto& map = tokens();
    const auto it = map.find(view.get());
    return it != map.end() && it->second.generation == generation && it->second.view.lock() == view;
}

void load(const std::shared_ptr<platform::UIImageView>& imageView, const std::optional<std::string>& url,
          const std::shared_ptr<platform::UIImage>& shownFirst, WebImageOptions options,
          WebImageManager::Progress progress, WebImageManager::Completion completion) {
    const auto generation = beginLoad(imageView);
    // Set before the load starts, so that a picture delivered at once would not be overwritten by
    // the placeholder.
    imageView->setImage(shownFirst);
    std::weak_ptr<platform::UIImageView> weak = imageView;
    auto done = [weak, generation, options, completion = std::move(completion)](
                    std::shared_ptr<platform::UIImage> image, std::optional<platform::Error> error,
                    WebImageCacheType type, const std::string& address) {
        auto view = weak.lock();
        if (!view || !isCurrent(view, generation)) return;
        // The picture goes in before the completion runs; loadFacebookAvatar depends on this order
        // when it reads the view's image.
        if (image && !(options & WebImageAvoidAutoSetImage)) view->setImage(image);
        if (completion) completion(std::move(image), std::move(error), type, address);
    };
    if (!url || url->empty()) {
        const auto error = platform::Error::withDescription(kWebImageErrorDomain, kWebImageErrorInvalidURL,
                                                            "There is no address to load.");
        // Queued, not called directly, so the completion does not run inside the caller's own
        // call. The generation is already taken: an older load is replaced even by a missing
        // address, and a newer load begun before this runs drops the error.
        platform::MainRunLoop::enqueue([done, error] { done(nullptr, error, WebImageCacheType::None, std::string()); });
        return;
    }
    WebImageManager::sharedManager()->loadImage(*url, options, std::move(done), std::move(progress));
}

}  // namespace

void setImageWithURL(const std::shared_ptr<platform::UIImageView>& imageView, const std::optional<std::string>& url,
                     const std::shared_ptr<platform::UIImage>& placeholder, WebImageOptions options,
                     WebImageManager::Completion completion) {
    platform::assertMainQueue();
    load(imageView, url, placeholder, options, {}, std::move(completion));
}

void setImageWithPreviousCachedImageWithURL(const std::shared_ptr<platform::UIImageView>& imageView,
                                            const std::optional<std::string>& url,
                                            const std::shared_ptr<platform::UIImage>& placeholder,
                                            WebImageOptions options, WebImageManager::Progress progress,
                                            WebImageManager::Completion completion) {
    platform::assertMainQueue();
    std::shared_ptr<platform::UIImage> previous;
    if (url) previous = WebImageManager::sharedManager()->cachedImageForURL(*url);
    load(imageView, url, previous ? previous : placeholder, options, std::move(progress), std::move(completion));
}

}  // namespace zm
