/*
 * Shows one search result at a larger size and lets the user take it or open its page. viewDidLoad
 * builds the views from the metadata, then loads the picture on a background queue and returns to
 * the main queue, where pictureLoaded shows it and enables both use buttons. The metadata
 * therefore has to be set before the view loads. Taking the picture only informs the delegate;
 * nothing here closes the screen.
 */
#include "ui/pictures/GoogleImageDetailController.h"

#include <cmath>

#include "media/GoogleImageMetadata.h"
#include "media/WebAddress.h"
#include "media/WebPictureLoader.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/NSBundle.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/UIActivityIndicatorView.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIScreen.h"
#include "ui/common/AppearanceManager.h"
#include "ui/pictures/GoogleImageDetailControllerDelegate.h"

namespace kestrin {

using platform::NSLocalizedString;

namespace {

// Gives the file name of an address: the query and fragment are cut first, since they may hold
// slashes of their own, then trailing slashes. "pics/cat.png?s=2" gives "cat.png", "a/b//" gives
// "b", and an empty text stays empty.
std::string lastPathComponent(const std::string& url) {
    std::string path = url.substr(0, url.find_first_of("?#"));
    while (!path.empty() && path.back() == '/') path.pop_back();
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::shared_ptr<platform::UIButton> textButton(const platform::CGRect& frame, const std::string& title) {
    auto button = platform::UIButton::buttonWithType(platform::UIButtonType::System);
    button->setFrame(frame);
    button->setTitle(title, platform::UIControlStateNormal);
    return button;
}

}  // namespace

// Shrinks the frame's height to the picture's and centres it vertically; x and width stay. Pixels
// become points by whole-number division, with the scale cut to a whole number of at least 1. A
// 500 x 300 picture at scale 2 is 250 x 150 points, so the frame (10, 10, 300, 300) becomes (10,
// 85, 300, 150).
platform::CGRect GoogleImageDetailController::fittedFrame(const platform::CGRect& frame, int64_t width, int64_t height,
                                                          double scale) {
    const int64_t f = std::max<int64_t>(1, int64_t(scale));
    const int64_t pointsWide = width / f;
    const int64_t pointsHigh = height / f;
    // A picture too large in either direction keeps the full frame, and the view's aspect-fit mode
    // scales it down.
    if (double(pointsWide) > frame.size.width || double(pointsHigh) > frame.size.height) return frame;
    platform::CGRect fitted = frame;
    fitted.origin.y = frame.origin.y + (frame.size.height - double(pointsHigh)) / 2;
    fitted.size.height = double(pointsHigh);
    return fitted;
}

GoogleImageDetailController::GoogleImageDetailController() = default;

GoogleImageDetailController::~GoogleImageDetailController() = default;

platform::UIInterfaceOrientationMask GoogleImageDetailController::supportedInterfaceOrientations() {
    return platform::UIInterfaceOrientationMaskPortrait;
}

// Loading is judged by whether the spinner is still in a view, so it stays true after a failed
// load and is false before the view loads.
bool GoogleImageDetailController::isLoading() const { return spinner_ && spinner_->superview(); }

void GoogleImageDetailController::viewDidLoad() {
    platform::UIViewController::viewDidLoad();
    view()->setBackgroundColor(platform::UIColor::whiteColor());
    const double width = view()->bounds().size.width;
    const double side = width - 20;
    std::weak_ptr<GoogleImageDetailController> weak = sharedAs<GoogleImageDetailController>();

    buttonBackgroundImage_ = std::make_shared<platform::UIView>(platform::CGRectMake(0, side + 20, width, 120));
    view()->addSubview(buttonBackgroundImage_);
    fullSizeImageView_ = std::make_shared<platform::UIImageView>(platform::CGRectMake(10, 10, side, side));
    fullSizeImageView_->setContentMode(platform::UIViewContentMode::ScaleAspectFit);
    view()->addSubview(fullSizeImageView_);
    const std::string source = imageMetadata_ && imageMetadata_->sourceURL ? *imageMetadata_->sourceURL : "";
    imageNameButton_ = textButton(platform::CGRectMake(10, side + 20, side, 30), lastPathComponent(source));
    openLinkPageButton_ = textButton(platform::CGRectMake(10, side + 50, side, 30), source);
    openLinkPageButton_->titleLabel()->setFont(platform::UIFont::systemFontOfSize(11));
    openLinkPageButton_->addTarget(
        weak, "openLinkPage", [weak](platform::UIControl&) { if (auto me = weak.lock()) me->openLinkPage(); },
        platform::UIControlEventTouchUpInside);
    useThisImageButton_ = textButton(platform::CGRectMake(10, side + 90, side, 44), NSLocalizedString("Use this image"));
    useThisImageButton2_ = textButton(platform::CGRectMake(0, 0, 90, 30), NSLocalizedString("Use"));
    // Both buttons stay disabled until pictureLoaded has a picture to hand over.
    for (const auto& use : {useThisImageButton_, useThisImageButton2_}) {
        use->setTitleColor(AppearanceManager::sharedInstance()->mainTintColor(), platform::UIControlStateNormal);
        use->addTarget(
            weak, "useThisImage", [weak](platform::UIControl&) { if (auto me = weak.lock()) me->useThisImage(); },
            platform::UIControlEventTouchUpInside);
        use->setEnabled(false);
    }
    view()->addSubview(imageNameButton_);
    view()->addSubview(openLinkPageButton_);
    view()->addSubview(useThisImageButton_);
    navigationItem()->setRightBarButtonItem(std::make_shared<platform::UIBarButtonItem>(useThisImageButton2_));

    if (imageMetadata_) {
        fullSizeImageView_->setFrame(fittedFrame(fullSizeImageView_->frame(), imageMetadata_->width,
                                                 imageMetadata_->height, platform::UIScreen::mainScreen()->scale()));
    }
    spinner_ = std::make_shared<platform::UIActivityIndicatorView>(platform::UIActivityIndicatorViewStyle::Gray);
    // The centre is in the picture view's own coordinates and depends on its size, so this must
    // follow the fitting above.
    spinner_->setCenter({fullSizeImageView_->bounds().size.width / 2, fullSizeImageView_->bounds().size.height / 2});
    fullSizeImageView_->addSubview(spinner_);
    spinner_->startAnimating();

    setTitle(NSLocalizedString("Image Detail"));
    buttonBackgroundImage_->removeFromSuperview();

    if (!imageMetadata_) return;
    // The addresses and scale are copied here so that the background job never touches the
    // controller.
    const auto first = imageMetadata_->sourceURL;
    const auto second = imageMetadata_->thumbURL;
    const double scale = platform::UIScreen::mainScreen()->scale();
    platform::DispatchQueue::global(platform::DispatchPriority::Low)->async([weak, first, second, scale] {
        std::shared_ptr<platform::UIImage> image;
        // The source picture is tried first and the thumbnail is the fallback; a missing address
        // is skipped and the first picture loaded ends the loop.
        for (const auto& url : {first, second}) {
            if (!url) continue;
            platform::Error error;
            image = WebPictureLoader::load(*url, scale, &error);
            if (image) break;
            DDLogInfo("Search picture not loaded: {}", error.localizedDescription());
        }
        // Views may only be changed on the main queue. If the screen is gone by then, the result
        // is dropped.
        platform::DispatchQueue::main()->async([weak, image] {
            if (auto me = weak.lock()) me->pictureLoaded(image);
        });
    });
}

void GoogleImageDetailController::pictureLoaded(const std::shared_ptr<platform::UIImage>& image) {
    // Nothing came: the spinner keeps turning and the picture cannot be taken.
    if (!image) return;
    fullSizeImageView_->setImage(image);
    spinner_->stopAnimating();
    spinner_->removeFromSuperview();
    useThisImageButton_->setEnabled(true);
    useThisImageButton2_->setEnabled(true);
}

void GoogleImageDetailController::useThisImage() {
    // Without a loaded picture there is nothing to hand over, so the delegate is not called.
    auto image = fullSizeImageView_ ? fullSizeImageView_->image() : nullptr;
    if (!image) return;
    if (auto delegate = delegate_.lock()) delegate->googleImageDetailControllerChoosedImageAtURL(*this, image, URL_);
}

// Opens detailURL, not the sourceURL shown as the button's title. A missing address, or one that
// isWeb rejects, does nothing; the presence checks must come first because the address is
// dereferenced after them.
void GoogleImageDetailController::openLinkPage() {
    if (!imageMetadata_ || !imageMetadata_->detailURL || !WebAddress::isWeb(*imageMetadata_->detailURL)) return;
    if (auto application = platform::UIApplication::sharedApplication()) application->openURL(*imageMetadata_->detailURL);
}

}  // namespace kestrin
