/*
 * Lays out one search hit and fetches its full picture in the background. Loading the view builds
 * the controls, then sends the fetch to a worker queue and its result back to the main queue,
 * where the image view receives it. The image view is the only place the picture is kept: the done
 * action reads it from there for the delegate. The hit has to be set before the view loads.
 */
#include "ui/pictures/GooglePickerCollectionDetail.h"

#include "media/GoogleThumbnail.h"
#include "media/WebAddress.h"
#include "media/WebPictureLoader.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/graphics/UIImage.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIProgressView.h"
#include "platform/uikit/UIScreen.h"
#include "ui/pictures/GooglePickerCollectionDelegate.h"

namespace kestrin {

GooglePickerCollectionDetail::GooglePickerCollectionDetail() = default;

GooglePickerCollectionDetail::~GooglePickerCollectionDetail() = default;

void GooglePickerCollectionDetail::viewDidLoad() {
    platform::UIViewController::viewDidLoad();
    view()->setBackgroundColor(platform::UIColor::whiteColor());
    const double width = view()->bounds().size.width;
    std::weak_ptr<GooglePickerCollectionDetail> weak = sharedAs<GooglePickerCollectionDetail>();
    // The layout follows the view's width. At 320 points the picture is a 300 point square ending
    // at y 310, the bar lies at 314, and the two buttons start at 320 and 350.
    imageView_ = std::make_shared<platform::UIImageView>(platform::CGRectMake(10, 10, width - 20, width - 20));
    imageView_->setContentMode(platform::UIViewContentMode::ScaleAspectFit);
    view()->addSubview(imageView_);
    googleDetailProgressBar_ = std::make_shared<platform::UIProgressView>();
    googleDetailProgressBar_->setFrame(platform::CGRectMake(10, width - 6, width - 20, 2));
    view()->addSubview(googleDetailProgressBar_);
    imageNameButton_ = platform::UIButton::buttonWithType(platform::UIButtonType::System);
    imageNameButton_->setFrame(platform::CGRectMake(10, width, width - 20, 30));
    imageURLButton_ = platform::UIButton::buttonWithType(platform::UIButtonType::System);
    imageURLButton_->setFrame(platform::CGRectMake(10, width + 30, width - 20, 30));
    imageURLButton_->addTarget(
        weak, "openLink", [weak](platform::UIControl&) { if (auto me = weak.lock()) me->openLink(); },
        platform::UIControlEventTouchUpInside);
    view()->addSubview(imageNameButton_);
    view()->addSubview(imageURLButton_);
    auto doneItem = std::make_shared<platform::UIBarButtonItem>(platform::UIBarButtonSystemItem::Done);
    doneItem->setTitle(std::string("done"));
    doneItem->setTargetAction(weak, "done", [weak](platform::UIBarButtonItem&) {
        if (auto me = weak.lock()) me->done();
    });
    navigationItem()->setRightBarButtonItem(doneItem);
    // Without a hit the controls stay untitled and nothing is fetched.
    if (!googleThumbnail_) return;
    imageNameButton_->setTitle(googleThumbnail_->title, platform::UIControlStateNormal);
    imageURLButton_->setTitle(googleThumbnail_->visibleURL, platform::UIControlStateNormal);

    // Address and scale are read here on the main thread and copied into the block, so the worker
    // touches neither the hit nor the screen.
    const std::string url = googleThumbnail_->imageURL;
    const double scale = platform::UIScreen::mainScreen()->scale();
    platform::DispatchQueue::global()->async([weak, url, scale] {
        platform::Error error;
        auto image = WebPictureLoader::load(url, scale, &error);
        if (!image) DDLogInfo("Search picture not loaded: {}", error.localizedDescription());
        platform::DispatchQueue::main()->async([weak, image] {
            // The screen is locked only on the main queue, so a fetch neither keeps a closed
            // screen alive nor touches its views from a worker. A failed load leaves the image
            // view empty.
            auto me = weak.lock();
            if (me && image) me->imageView_->setImage(image);
        });
    });
}

void GooglePickerCollectionDetail::done() {
    // The image view does not exist before the view loads; the picture is null then, as it is
    // after a failed load, and the delegate has to accept that.
    auto image = imageView_ ? imageView_->image() : nullptr;
    if (auto delegate = delegate_.lock()) delegate->GooglePickerCollectionDetailChoosenImage(*this, image);
}

// Opens the address of the picture itself, while the button's title shows the hit's short form of
// it.
void GooglePickerCollectionDetail::openLink() {
    if (!googleThumbnail_ || !WebAddress::isWeb(googleThumbnail_->imageURL)) return;
    if (auto application = platform::UIApplication::sharedApplication()) application->openURL(googleThumbnail_->imageURL);
}

}  // namespace kestrin
