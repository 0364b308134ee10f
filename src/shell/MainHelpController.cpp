/*
 * Builds the help page in code and keeps its two orientation layouts stacked in one root view. The
 * loading steps depend on their order: loadView creates the views with their English texts, then
 * viewDidLoad uses those texts as lookup keys, replaces them with translations and wires the
 * buttons. Both layouts start transparent, so nothing in them shows until
 * refreshLayoutWithOrientation picks one. The page does not close itself: both buttons go through
 * the weakly held delegate.
 */
#include "shell/MainHelpController.h"

#include "platform/foundation/NSBundle.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITextView.h"

namespace kestrin {
namespace {

// The texts of the labels as the page is drawn, before localisation.
const char* const kLabelTexts[] = {
    "Help",          "Add",       "Edit",           "Zoom",       "Search",     "Settings",
    "Your items appear here",      "Delete and change category",  "Category management",
    "Number of items",             "Favorites",     "Turn your device to see more", "Tap an item to open it",
    "Open in the browser",         "Edit category", "Slide show",
};

// The English text itself is the key into the table, so changing a label's wording also changes
// the entry it looks up.
std::string localised(const std::string& key) {
    return platform::NSBundle::mainBundle().localizedStringForKey(key, "", MainHelpController::kStringTable);
}

}  // namespace

// An empty result from the Info key falls back to the built-in page, so openOnlineDocumentation
// does not hand an empty address to the system.
std::string MainHelpController::gettingStartedAddress() {
    const std::string address =
        platform::NSBundle::mainBundle().objectForInfoDictionaryKey(kGettingStartedInfoKey).stringOr();
    return address.empty() ? kDefaultGettingStartedPage : address;
}

// The frames are computed from a fixed 320 by 568 root. The buttons and the favourites mark go
// straight into the root, while the two layouts are attached only in viewDidLoad.
void MainHelpController::loadView() {
    auto root = std::make_shared<platform::UIView>(platform::CGRectMake(0, 0, 320, 568));
    root->setBackgroundColor(platform::UIColor::whiteColor());
    const platform::CGRect bounds = root->bounds();
    portrait_ = std::make_shared<platform::UIView>(bounds);
    landscape_ = std::make_shared<platform::UIView>(bounds);
    portraitTextView_ = std::make_shared<platform::UITextView>(platform::CGRectMake(16, 60, bounds.size.width - 32, 120));
    landscapeTextView_ = std::make_shared<platform::UITextView>(platform::CGRectMake(16, 60, bounds.size.width - 32, 80));
    portrait_->addSubview(portraitTextView_);
    landscape_->addSubview(landscapeTextView_);
    // Sixteen labels at 20-point steps start at y 190, so the last one spans 490 to 508, exactly
    // where the online button begins (568 - 60). Another label would run beneath that button.
    double y = 190;
    for (const char* text : kLabelTexts) {
        auto label = std::make_shared<platform::UILabel>(platform::CGRectMake(16, y, bounds.size.width - 32, 18));
        label->setText(std::string(text));
        portrait_->addSubview(label);
        labels_.push_back(label);
        y += 20;
    }
    closeButton_ = platform::UIButton::buttonWithType(platform::UIButtonType::System);
    closeButton_->setFrame(platform::CGRectMake(bounds.size.width - 80, 20, 64, 30));
    closeButton_->setTitle(std::string("Close"), platform::UIControlStateNormal);
    onlineDocButton_ = platform::UIButton::buttonWithType(platform::UIButtonType::Custom);
    onlineDocButton_->setFrame(platform::CGRectMake(16, bounds.size.height - 60, bounds.size.width - 32, 44));
    onlineDocButton_->setTitle(std::string("Online documentation"), platform::UIControlStateNormal);
    favorisIconImage_ = std::make_shared<platform::UIImageView>(platform::CGRectMake(16, 140, 24, 24));
    favorisLabel_ = std::make_shared<platform::UILabel>(platform::CGRectMake(44, 140, 120, 24));
    // This label is translated here and kept out of labels_, so the loop in viewDidLoad does not
    // look it up a second time.
    favorisLabel_->setText(localised("Favorites"));
    for (const std::shared_ptr<platform::UIView>& part :
         std::vector<std::shared_ptr<platform::UIView>>{closeButton_, onlineDocButton_, favorisIconImage_, favorisLabel_})
        root->addSubview(part);
    setView(root);
}

void MainHelpController::viewDidLoad() {
    platform::UIViewController::viewDidLoad();
    auto root = view();
    // Both layouts are hidden by alpha rather than removed, which lets the orientation change
    // cross-fade between them.
    landscape_->setAlpha(0);
    portrait_->setAlpha(0);
    root->insertSubviewAtIndex(landscape_, 0);
    root->insertSubviewAtIndex(portrait_, 1);
    // Each label's current text is its key. The loop therefore has to run once on the English
    // texts, as a second pass would look up translations.
    for (const auto& label : labels_) label->setText(localised(label->text().value_or("")));
    if (auto image = platform::UIImage::imageNamed(kButtonImage))
        onlineDocButton_->setBackgroundImage(image->stretchableImageWithLeftCapWidth(65, 22),
                                             platform::UIControlStateNormal);
    onlineDocButton_->setTitle(localised(onlineDocButton_->titleForState(platform::UIControlStateNormal).value_or("")),
                               platform::UIControlStateNormal);
    for (const std::shared_ptr<platform::UIView>& mark :
         std::vector<std::shared_ptr<platform::UIView>>{favorisIconImage_, favorisLabel_}) {
        // The shift is added to the frame set in loadView, so running it again would move the mark
        // further.
        auto frame = mark->frame();
        frame.origin.x += kFavoritesShiftX;
        frame.origin.y += kFavoritesShiftY;
        mark->setFrame(frame);
    }
    // The buttons belong to this controller, so a strong capture in their handlers would form a
    // cycle and keep the page alive. While a handler runs, its locked pointer holds the
    // controller, even if the delegate lets go of it.
    std::weak_ptr<MainHelpController> weak = sharedAs<MainHelpController>();
    closeButton_->addTarget(nullptr, "closeButtonPressed", [weak](platform::UIControl&) {
        if (auto self = weak.lock()) self->closeButtonPressed();
    }, platform::UIControlEventTouchUpInside);
    onlineDocButton_->addTarget(nullptr, "openOnlineDocumentation:", [weak](platform::UIControl&) {
        if (auto self = weak.lock()) self->openOnlineDocumentation();
    }, platform::UIControlEventTouchUpInside);
}

void MainHelpController::closeButtonPressed() {
    if (auto d = delegate.lock()) d->MainHelpDismiss(*this);
}

// The delegate is asked first, then the address is opened. Without a delegate the page stays but
// the guide still opens.
void MainHelpController::openOnlineDocumentation() {
    if (auto d = delegate.lock()) d->MainHelpDismiss(*this);
    platform::UIApplication::sharedApplication()->openURL(gettingStartedAddress());
}

// The layouts come from loadView, so the view must be loaded before this is called.
void MainHelpController::refreshLayoutWithOrientation(platform::UIInterfaceOrientation orientation, bool animated) {
    const bool portrait = platform::UIInterfaceOrientationIsPortrait(orientation);
    auto shown = portrait ? portrait_ : landscape_;
    auto hidden = portrait ? landscape_ : portrait_;
    view()->bringSubviewToFront(shown);
    // The pair is captured by value because an animation may use the closure after this method has
    // returned.
    auto change = [shown, hidden] {
        shown->setAlpha(1);
        hidden->setAlpha(0);
    };
    if (animated) {
        platform::UIView::animateWithDuration(kLayoutFadeSeconds, change);
    } else {
        change();
    }
}

}  // namespace kestrin
