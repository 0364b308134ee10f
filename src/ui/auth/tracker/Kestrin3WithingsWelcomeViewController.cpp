/*
 * Shows a page offering to lock the app by watch, and records in the user defaults that the offer
 * was answered. viewDidLoad clears the way by styling the navigation bar, has buildViews create
 * the labels, pictures and buttons, then translates the result. Each button closure calls one of
 * three press methods. Two of them dismiss the page and mark the offer answered, at different
 * moments; the third opens the tracker gateway.
 */
#include "ui/auth/tracker/Kestrin3WithingsWelcomeViewController.h"

#include <algorithm>

#include "common/DoorNotifications.h"
#include "common/SystemVersionManager.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIInterfaceOrientation.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIStoryboard.h"
#include "ui/auth/AuthColors.h"
#include "ui/auth/tracker/TrackerGateway.h"
#include "ui/auth/tracker/TrackerImages.h"
#include "ui/common/UIView+UTIL.h"

namespace kestrin {

namespace {

using platform::CGRectMake;

void post(const char* name) { platform::NSNotificationCenter::defaultCenter().postNotificationName(name); }

// The flag is only ever set to true here, so a repeated call changes nothing. synchronize asks for
// the write now instead of leaving it to the next periodic save.
void markAnswered() {
    auto defaults = platform::NSUserDefaults::standardUserDefaults();
    defaults->setBool(true, Kestrin3WithingsWelcomeViewController::kAnsweredKey);
    defaults->synchronize();
}

}  // namespace

// Has to run before the scene is requested from the storyboard by its identifier. The factory
// makes a new controller each time it is called.
void Kestrin3WithingsWelcomeViewController::registerStoryboard() {
    platform::UIStoryboard::registerScene(kStoryboardName, kSceneIdentifier, [](platform::UIStoryboard&) {
        return std::make_shared<Kestrin3WithingsWelcomeViewController>();
    });
}

platform::UIInterfaceOrientationMask Kestrin3WithingsWelcomeViewController::supportedInterfaceOrientations() {
    return platform::UIInterfaceOrientationMaskPortrait;
}

void Kestrin3WithingsWelcomeViewController::viewDidLoad() {
    // The page can also be shown without a navigation controller, and then there is no bar to
    // style.
    if (auto navigation = navigationController()) {
        auto bar = navigation->navigationBar();
        bar->setTranslucent(true);
        // UIKit uses a custom shadow picture only when the bar has a custom background picture
        // too, so these two settings belong together.
        bar->shadowImage = platform::UIImage::imageWithSize({1, 1});
        bar->setBackgroundImage(platform::UIImage::imageWithSize({1, 1}), platform::UIBarMetrics::Default);
    }
    buildViews();
    // Comes last because it works on the finished view tree, whose texts buildViews has set in
    // English.
    UTIL::translateView(view());
}

// Frames are worked out once, from the root's bounds at load time. The page supports portrait
// only, so no layout for a turned screen is made.
void Kestrin3WithingsWelcomeViewController::buildViews() {
    auto root = view();
    const double width = root->bounds().size.width;
    const double height = root->bounds().size.height;
    const auto tint = AuthColors::mainTintForLightBackground();
    root->setBackgroundColor(platform::UIColor::whiteColor());
    // The controller owns the buttons, directly and through its view. A strong pointer in their
    // closures would close a cycle and the page would never be freed.
    auto weak = std::weak_ptr<Kestrin3WithingsWelcomeViewController>(
        std::static_pointer_cast<Kestrin3WithingsWelcomeViewController>(shared_from_this()));

    titleLabel_ = std::make_shared<platform::UILabel>(CGRectMake(20, 50, width - 40, 60));
    titleLabel_->setText(std::string("Lock Kestrin with your watch"));
    titleLabel_->setFont(platform::UIFont::boldSystemFontOfSize(22));
    titleLabel_->setNumberOfLines(2);
    titleLabel_->setTextAlignment(platform::NSTextAlignment::Center);
    root->addSubview(titleLabel_);

    watchImageView_ = std::make_shared<platform::UIImageView>(CGRectMake(width / 2 - 70, 120, 140, 140));
    watchImageView_->setImage(TrackerImages::watchBody(140));
    root->addSubview(watchImageView_);
    // The dial shares the body's frame and is added after it, so it is drawn on top.
    auto dial = std::make_shared<platform::UIImageView>(CGRectMake(width / 2 - 70, 120, 140, 140));
    dial->setImage(TrackerImages::watchScreen(140, tint));
    root->addSubview(dial);

    messageLabel_ = std::make_shared<platform::UILabel>(CGRectMake(24, 276, width - 48, 90));
    messageLabel_->setText(std::string(
        "Kestrin stays unlocked while your Withings Activite watch is near, and locks when you walk away."));
    messageLabel_->setFont(platform::UIFont::systemFontOfSize(16));
    messageLabel_->setNumberOfLines(4);
    messageLabel_->setTextAlignment(platform::NSTextAlignment::Center);
    root->addSubview(messageLabel_);

    // The buttons start 170 points above the bottom, but never higher than y 380, which keeps them
    // clear of the message ending at 276 + 90 = 366. A height of 568 gives 398, and the third
    // button then ends at 398 + 100 + 44 = 542, leaving 26 points below it.
    const double buttonsY = std::max(380.0, height - 170);
    connectButton_ = platform::UIButton::buttonWithType(platform::UIButtonType::System);
    connectButton_->setTitle(std::string("Connect my watch"), platform::UIControlStateNormal);
    connectButton_->setTitleColor(tint, platform::UIControlStateNormal);
    connectButton_->setFrame(CGRectMake(20, buttonsY, width - 40, 44));
    connectButton_->addTarget(nullptr, "connectButtonPressed:", [weak](platform::UIControl&) {
        if (auto s = weak.lock()) s->connectButtonPressed();
    }, platform::UIControlEventTouchUpInside);
    root->addSubview(connectButton_);

    doneButton_ = platform::UIButton::buttonWithType(platform::UIButtonType::System);
    doneButton_->setTitle(std::string("Not now"), platform::UIControlStateNormal);
    doneButton_->setTitleColor(platform::UIColor::grayColor(), platform::UIControlStateNormal);
    doneButton_->setFrame(CGRectMake(20, buttonsY + 50, width - 40, 44));
    doneButton_->addTarget(nullptr, "doneButtonPressed:", [weak](platform::UIControl&) {
        if (auto s = weak.lock()) s->doneButtonPressed();
    }, platform::UIControlEventTouchUpInside);
    root->addSubview(doneButton_);

    urlButton_ = platform::UIButton::buttonWithType(platform::UIButtonType::System);
    urlButton_->setTitle(std::string("About the Withings watch"), platform::UIControlStateNormal);
    urlButton_->setTitleColor(tint, platform::UIControlStateNormal);
    urlButton_->setFrame(CGRectMake(20, buttonsY + 100, width - 40, 44));
    urlButton_->addTarget(nullptr, "urlButtonPressed:", [weak](platform::UIControl&) {
        if (auto s = weak.lock()) s->urlButtonPressed();
    }, platform::UIControlEventTouchUpInside);
    root->addSubview(urlButton_);
}

// Declining counts as an answer too, and it is recorded before the dismissal starts.
void Kestrin3WithingsWelcomeViewController::doneButtonPressed() {
    markAnswered();
    dismissViewControllerAnimated(true);
}

// On iPhone the settings tab and then the advanced security page are requested while this page is
// still up. On iPad only the tab is requested, and not until the page has gone.
void Kestrin3WithingsWelcomeViewController::connectButtonPressed() {
    if (SystemVersionManager::isIphone()) {
        post(kSelectSettingsTabNotification);
        post(kSelectAdvancedSecurityNotification);
    }
    // The completion captures nothing, so it can still record the answer and post if the
    // controller has been freed by then.
    dismissViewControllerAnimated(true, [] {
        markAnswered();
        if (SystemVersionManager::isIpad()) post(kSelectSettingsTabNotification);
    });
}

// Leaves the answered flag alone, so reading about the watch does not count as an answer.
void Kestrin3WithingsWelcomeViewController::urlButtonPressed() { TrackerGateway::openGateway(); }

}  // namespace kestrin
