/*
 * Fills image views from web addresses by handing each load to the functions of
 * UIImageView+WebCache, with a completion that decides what the view ends up showing. The
 * completions hold the view weakly, so a view released during a load is not kept alive and its
 * result is dropped. Both setImageURL functions keep the loader from setting the picture and ask
 * the validity block first; the other two let the loader set it and work on the outcome. A view
 * has one current load, so a new one silences the completion of the one before.
 */
#include "ZMExtensions/UIImageView+Loading.h"

#include "ZMExtensions/UIImage+Extensions.h"
#include "ZMExtensions/UIImageView+WebCache.h"
#include "ZMExtensions/URLEncoding.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/PercentCodec.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIImageView.h"

namespace zm {

using platform::UIImage;
using platform::UIImageView;

void setImageURL(const std::shared_ptr<UIImageView>& imageView, const std::optional<std::string>& url,
                 const std::shared_ptr<UIImage>& placeHolder, std::function<bool()> validityBlock) {
    platform::assertMainQueue();
    std::weak_ptr<UIImageView> weak = imageView;
    // WebImageAvoidAutoSetImage leaves the view untouched when the picture arrives; without it the
    // loader would show the picture before the validity block is asked.
    setImageWithURL(imageView, url, placeHolder, WebImageAvoidAutoSetImage,
                    [weak, validityBlock = std::move(validityBlock)](std::shared_ptr<UIImage> image,
                                                                     std::optional<platform::Error>, WebImageCacheType,
                                                                     const std::string&) {
                        auto view = weak.lock();
                        if (!view || !image) return;
                        // An empty block counts as a refusal, so the placeholder stays. Testing it
                        // first also matters because calling an empty std::function throws.
                        if (validityBlock && validityBlock()) view->setImage(image);
                    });
}

void setImageURL(const std::shared_ptr<UIImageView>& imageView, const std::optional<std::string>& firstURL,
                 const std::optional<std::string>& url, const std::shared_ptr<UIImage>& placeHolder,
                 std::function<bool()> validityBlock) {
    platform::assertMainQueue();
    if (url && WebImageManager::sharedManager()->cachedImageExistsForURL(*url)) {
        setImageURL(imageView, url, placeHolder, std::move(validityBlock));
        return;
    }
    std::weak_ptr<UIImageView> weak = imageView;
    // A missing firstURL ends as a load without picture, so the second stage is not reached
    // either.
    setImageWithURL(imageView, firstURL, placeHolder, WebImageAvoidAutoSetImage,
                    [weak, url, placeHolder, validityBlock = std::move(validityBlock)](
                        std::shared_ptr<UIImage> image, std::optional<platform::Error>, WebImageCacheType,
                        const std::string&) {
                        auto view = weak.lock();
                        if (!view || !image || !validityBlock || !validityBlock()) return;
                        view->setImage(image);
                        // This starts a new load on the same view. The block is copied because it
                        // is asked a second time, when the full picture arrives.
                        setImageURL(view, url, placeHolder, validityBlock);
                    });
}

void loadFacebookAvatar(const std::shared_ptr<UIImageView>& imageView, const std::optional<std::string>& userIdentifier,
                        bool enable, const std::string& graphAddress) {
    platform::assertMainQueue();
    const auto userIcon = UIImage::imageNamed(kUserIconImageName);
    if (!userIdentifier) {
        imageView->setImage(userIcon);
        return;
    }
    const std::string address = graphAddress + platform::PercentCodec::encode(*userIdentifier) +
                                "/picture?type=large&return_ssl_resources=1";
    imageView->setImage(userIcon);
    std::weak_ptr<UIImageView> weak = imageView;
    setImageWithPreviousCachedImageWithURL(
        imageView, isValidURL(address) ? std::optional<std::string>(address) : std::nullopt, userIcon,
        WebImageRefreshCached, [](long long, long long) {},
        [weak, enable](std::shared_ptr<UIImage>, std::optional<platform::Error>, WebImageCacheType,
                       const std::string&) {
            auto view = weak.lock();
            if (!view || enable) return;
            // The picture is read from the view, not from the argument: the loader has already set
            // a loaded one, and after a failure the view still shows the earlier avatar or the
            // icon, which is then greyed.
            if (const auto& shown = view->image()) view->setImage(grayScaleImage(shown));
        });
}

void ZMSetImageWithURL(const std::shared_ptr<UIImageView>& imageView, const std::optional<std::string>& url,
                       const std::shared_ptr<UIImage>& defaultImage) {
    platform::assertMainQueue();
    imageView->setImage(defaultImage);
    if (!url) return;
    std::weak_ptr<UIImageView> weak = imageView;
    setImageWithURL(imageView, url, defaultImage, 0,
                    [weak, defaultImage](std::shared_ptr<UIImage> image, std::optional<platform::Error>,
                                         WebImageCacheType, const std::string&) {
                        // With options 0 a loaded picture is already in the view here. The line
                        // matters when none arrived: the default goes back in.
                        if (auto view = weak.lock()) view->setImage(image ? image : defaultImage);
                    });
}

}  // namespace zm
