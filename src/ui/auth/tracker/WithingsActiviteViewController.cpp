/*
 * Runs the pairing screen as three modes: looking, found and paired. The manager's notification
 * leads to activiteDetected, which reads the manager's state and picks looking or found; the
 * buttons move the screen to paired and back. Each mode method sets mode_ first and then fades the
 * views it needs in or out, and callbacks that finish late check mode_ before acting. Apart from
 * that, refreshData takes a snapshot of the trackers seen and watchRows turns it into text, so
 * refreshData has to be called first.
 */
#include "ui/auth/tracker/WithingsActiviteViewController.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "common/DeviceUtil.h"
#include "common/DoorNotifications.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/CABasicAnimation.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIStoryboard.h"
#include "ui/auth/AuthColors.h"
#include "ui/auth/tracker/BluetoothCentralManager.h"
#include "ui/auth/tracker/TrackerGateway.h"
#include "ui/auth/tracker/TrackerImages.h"
#include "ui/auth/tracker/WithingsActiviteManager.h"

namespace kestrin {

namespace {

using platform::CGRectMake;

// Side of the body and dial views, in points; the ring's view is 40 larger.
constexpr double kWatchSide = 180;

// The disabled grey of the dial: 230 of 255 in each channel.
platform::UIColor disabledWatchColor() { return platform::UIColor(230 / 255.0, 230 / 255.0, 230 / 255.0, 1.0); }

// Whether this build shows the diagnostic MAC text: only test builds announced
// as newer than the store's, which the remote messages would tell; none yet.
bool isBetaBuild() { return false; }

// The title is looked up as a localisation key, so callers pass the untranslated text and not an
// already localised one.
std::shared_ptr<platform::UIButton> makeButton(const std::string& title, const platform::UIColor& color) {
    auto button = platform::UIButton::buttonWithType(platform::UIButtonType::System);
    button->setTitle(platform::NSLocalizedString(title), platform::UIControlStateNormal);
    button->setTitleColor(color, platform::UIControlStateNormal);
    return button;
}

}  // namespace

void WithingsActiviteViewController::registerStoryboard() {
    platform::UIStoryboard::registerScene(kStoryboardName, kSceneIdentifier, [](platform::UIStoryboard&) {
        return std::make_shared<WithingsActiviteViewController>();
    });
}

// Needs a shared_ptr that already owns the controller, so it cannot be used in the constructor;
// the work that captures a weak pointer waits for viewDidLoad.
std::shared_ptr<WithingsActiviteViewController> WithingsActiviteViewController::self() {
    return std::static_pointer_cast<WithingsActiviteViewController>(shared_from_this());
}

WithingsActiviteViewController::~WithingsActiviteViewController() = default;

void WithingsActiviteViewController::viewDidLoad() {
    // Has to come before buildViews, which uses the colour for the ring, the check mark and the
    // buttons.
    mainColor_ = AuthColors::mainTintForLightBackground();
    buildViews();
    registerObservers();

    // Everything starts hidden, the dial grey and the ring still.
    for (const auto& view : std::vector<std::shared_ptr<platform::UIView>>{
             macAddressLabel_, connectButton_, disconnectButton_, okImageView_, scanningImageView_}) {
        // Set directly and not through hideComponent, so nothing flashes up and fades out when the
        // screen opens; the mode methods then fade in from zero.
        view->setAlpha(0);
    }
    // buildViews gives the dial view no picture, so this call supplies its first one.
    setWatchScreenColor(disabledWatchColor());

    if (WithingsActiviteManager::isAWithingsActiviteRegistered()) {
        macAddressLabel_->setText(WithingsActiviteManager::macAddress());
        showPaired();
    } else {
        auto central = BluetoothCentralManager::sharedInstance();
        // The central is shared and may already be running, so it is initialised only when it is
        // not.
        if (!central->isCentralManagerStarted()) central->initCentralManager();
        // A tracker that is already visible is offered at once, without waiting for its next
        // sighting; otherwise this puts the screen in the looking mode.
        activiteDetected();
        // A scan that is already running is ended first, so the search starts afresh with
        // duplicates off.
        central->stopScanningForPeripherals();
        central->startScanningForPeripheralsWithDuplicates(false);
    }
    // Only Disconnect moves: from its y of 344 to 352 on the first of these devices and to 358 on
    // the second. Connect keeps 344.
    if (DeviceUtil::isCurrentDeviceiPhone5()) {
        auto frame = disconnectButton_->frame();
        frame.origin.y += 8;
        disconnectButton_->setFrame(frame);
    } else if (DeviceUtil::isCurrentDeviceiPhone4S()) {
        auto frame = disconnectButton_->frame();
        frame.origin.y += 14;
        disconnectButton_->setFrame(frame);
    }
}

void WithingsActiviteViewController::buildViews() {
    // Frames are computed once from the bounds at load. The order of addSubview is the stacking
    // order: the ring lies lowest, then the body, the dial and the check mark, so the dial would
    // be covered if it were added before the body.
    auto root = view();
    const double width = root->bounds().size.width;
    const double height = root->bounds().size.height;
    root->setBackgroundColor(platform::UIColor::whiteColor());
    root->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth | platform::UIViewAutoresizingFlexibleHeight);
    auto weak = std::weak_ptr<WithingsActiviteViewController>(self());

    explanationLabel_ = std::make_shared<platform::UILabel>(CGRectMake(20, 40, width - 40, 66));
    explanationLabel_->setText(platform::NSLocalizedString(
        "Connect your Withings watch to automatically lock Kestrin based on your location."));
    explanationLabel_->setFont(platform::UIFont::preferredFontForTextStyle(platform::UIFontTextStyleBody));
    explanationLabel_->setNumberOfLines(3);
    explanationLabel_->setTextAlignment(platform::NSTextAlignment::Center);
    root->addSubview(explanationLabel_);

    // A width of 320 gives (320 - 180) / 2 = 70, so the watch spans 70 to 250.
    const double watchX = (width - kWatchSide) / 2;
    const double watchY = 120;
    // Twenty points larger on each side, so ring and watch share a centre and the ring turns
    // around the watch. At a side of 220 its radius is about 101 points, which clears the straps'
    // half height of 90.
    scanningImageView_ = std::make_shared<platform::UIImageView>(
        CGRectMake(watchX - 20, watchY - 20, kWatchSide + 40, kWatchSide + 40));
    scanningImageView_->setImage(TrackerImages::scanningRing(kWatchSide + 40, mainColor_));
    root->addSubview(scanningImageView_);
    watchBodyImageView_ = std::make_shared<platform::UIImageView>(CGRectMake(watchX, watchY, kWatchSide, kWatchSide));
    watchBodyImageView_->setImage(TrackerImages::watchBody(kWatchSide));
    root->addSubview(watchBodyImageView_);
    watchScreenImageView_ = std::make_shared<platform::UIImageView>(CGRectMake(watchX, watchY, kWatchSide, kWatchSide));
    root->addSubview(watchScreenImageView_);
    // At a width of 320 the mark spans 206 to 242, inside the watch's upper right corner and 8
    // points from its edge.
    okImageView_ = std::make_shared<platform::UIImageView>(CGRectMake(watchX + kWatchSide - 44, watchY + 4, 36, 36));
    okImageView_->setImage(TrackerImages::checkMark(36, mainColor_));
    root->addSubview(okImageView_);

    macAddressLabel_ = std::make_shared<platform::UILabel>(CGRectMake(20, watchY + kWatchSide + 12, width - 40, 20));
    macAddressLabel_->setTextAlignment(platform::NSTextAlignment::Center);
    macAddressLabel_->setFont(platform::UIFont::systemFontOfSize(13));
    macAddressLabel_->setTextColor(platform::UIColor::grayColor());
    root->addSubview(macAddressLabel_);

    // This comes to 120 + 180 + 44 = 344. Connect and Disconnect get the same frame, which works
    // because no mode shows both.
    const double buttonsY = watchY + kWatchSide + 44;
    connectButton_ = makeButton("Connect", mainColor_);
    connectButton_->setFrame(CGRectMake(width / 2 - 90, buttonsY, 180, 44));
    // The handler holds the controller weakly: the controller owns the button, so a strong capture
    // would form a cycle and neither would be released.
    connectButton_->addTarget(nullptr, "pairButtonPressed:", [weak](platform::UIControl&) {
        if (auto s = weak.lock()) s->pairButtonPressed();
    }, platform::UIControlEventTouchUpInside);
    root->addSubview(connectButton_);
    disconnectButton_ = makeButton("Disconnect", platform::UIColor::redColor());
    disconnectButton_->setFrame(CGRectMake(width / 2 - 90, buttonsY, 180, 44));
    disconnectButton_->addTarget(nullptr, "upairButtonPressed:", [weak](platform::UIControl&) {
        if (auto s = weak.lock()) s->upairButtonPressed();
    }, platform::UIControlEventTouchUpInside);
    root->addSubview(disconnectButton_);
    urlButton_ = makeButton("About the Withings watch", mainColor_);
    // Near the bottom edge, but never above 404: a height of 568 gives 498, while one of 460 would
    // give 390 and gets 404. That stays clear of Disconnect, which ends at 402 when moved down by
    // 14.
    urlButton_->setFrame(CGRectMake(20, std::max(buttonsY + 60, height - 70), width - 40, 44));
    urlButton_->addTarget(nullptr, "urlButtonPressed:", [weak](platform::UIControl&) {
        if (auto s = weak.lock()) s->urlButtonPressed();
    }, platform::UIControlEventTouchUpInside);
    root->addSubview(urlButton_);
}

void WithingsActiviteViewController::registerObservers() {
    auto weak = std::weak_ptr<WithingsActiviteViewController>(self());
    // The observation is tied to observer_ and not to the screen being visible, so updates can
    // still arrive after the view has disappeared.
    observer_ = platform::NSNotificationCenter::defaultCenter().addObserverForName(
        WithingsActiviteManager::kDetectedNotification, nullptr, [weak](const platform::NSNotification&) {
            if (auto s = weak.lock()) s->activiteDetected();
        });
}

void WithingsActiviteViewController::viewWillDisappear(bool animated) {
    platform::UIViewController::viewWillDisappear(animated);
    // Leaving without a pairing ends the search; a paired tracker keeps it.
    if (!WithingsActiviteManager::isAWithingsActiviteRegistered()) {
        BluetoothCentralManager::sharedInstance()->stopScanningForPeripherals();
    }
}

void WithingsActiviteViewController::pairButtonPressed() {
    // The tracker may have vanished during the button's fade-out: then there
    // is nothing to pair and the screen stays as it is.
    auto visible = WithingsActiviteManager::sharedInstance()->currentlyVisibleActivite();
    if (!visible) {
        // With no pairing and no visible tracker this leads to showLooking.
        activiteDetected();
        return;
    }
    WithingsActiviteManager::sharedInstance()->registerWithingsActivite(visible);
    // Read after the registration, since macAddress takes the identifier from the stored pairing.
    macAddressLabel_->setText(WithingsActiviteManager::macAddress());
    showPaired();
}

void WithingsActiviteViewController::upairButtonPressed() {
    WithingsActiviteManager::sharedInstance()->unregisterWithingsActivite();
    showLooking();
    // Posted after the unpairing on purpose: the manager observes this same notification, and
    // while its observations were in place it would start the lock countdown.
    platform::NSNotificationCenter::defaultCenter().postNotificationName(
        kResetIdleTimerNotification);
}

void WithingsActiviteViewController::urlButtonPressed() { TrackerGateway::openGateway(); }

std::string WithingsActiviteViewController::macAddressFromBluetoothData(const platform::Bytes& data) {
    return WithingsActiviteManager::macAddressForIdentifier(data);
}

void WithingsActiviteViewController::activiteDetected() {
    DDLogInfo("ACTIVITE DETECTED --> UPDATE NEEDED");
    // The labels and image views exist only once the view is loaded, and the calls below use them
    // without a check.
    if (!isViewLoaded()) return;
    auto manager = WithingsActiviteManager::sharedInstance();
    // Repeated sightings of a paired tracker arrive here too. Only the text is refreshed, because
    // viewDidLoad and pairButtonPressed have already shown the paired layout and its fades need
    // not run again.
    if (WithingsActiviteManager::isAWithingsActiviteRegistered()) {
        macAddressLabel_->setText(WithingsActiviteManager::macAddress());
    } else if (auto visible = manager->currentlyVisibleActivite()) {
        macAddressLabel_->setText(macAddressFromBluetoothData(visible->identifier()));
        showFound();
    } else {
        macAddressLabel_->setText(std::string());
        showLooking();
    }
}

void WithingsActiviteViewController::showLooking() {
    mode_ = Mode::Looking;
    runRefreshAnimation();
    hideComponent(connectButton_);
    hideComponent(disconnectButton_);
    hideComponent(okImageView_);
    showComponent(scanningImageView_);
    // Drawn at the view's current width, so the picture fits even if the frame has changed since
    // buildViews.
    scanningImageView_->setImage(TrackerImages::scanningRing(scanningImageView_->bounds().size.width, mainColor_));
    setWatchScreenColor(disabledWatchColor());
    updateMacAddressVisibility();
}

// The dial stays grey here; it takes the main colour only once the tracker is paired.
void WithingsActiviteViewController::showFound() {
    mode_ = Mode::Found;
    showComponent(connectButton_);
    hideComponent(scanningImageView_);
    hideComponent(disconnectButton_);
    hideComponent(okImageView_);
    auto weak = std::weak_ptr<WithingsActiviteViewController>(self());
    setWatchScreenColor(disabledWatchColor(), [weak] {
        // The ring keeps turning while it fades out and is stopped when the dial's transition, of
        // the same duration, ends. If the tracker was lost meanwhile, showLooking has started the
        // rotation again and it must go on, hence the check of the mode.
        if (auto s = weak.lock(); s && s->mode_ != Mode::Looking) s->stopRefreshAnimation();
    });
    updateMacAddressVisibility();
}

void WithingsActiviteViewController::showPaired() {
    mode_ = Mode::Paired;
    hideComponent(connectButton_);
    hideComponent(scanningImageView_);
    showComponent(disconnectButton_);
    showComponent(okImageView_);
    okImageView_->setImage(TrackerImages::checkMark(okImageView_->bounds().size.width, mainColor_));
    stopRefreshAnimation();
    setWatchScreenColor(mainColor_);
    updateMacAddressVisibility();
}

// Decides only the fading; the text is set by the callers. While looking there is no identifier to
// show, so the label is hidden in any build.
void WithingsActiviteViewController::updateMacAddressVisibility() {
    if (isBetaBuild() && mode_ != Mode::Looking) showComponent(macAddressLabel_);
    else hideComponent(macAddressLabel_);
}

void WithingsActiviteViewController::showComponent(const std::shared_ptr<platform::UIView>& view) {
    // The block holds its own reference to the view, which therefore outlives the call. Fading by
    // alpha leaves the frame alone, so nothing has to be laid out again.
    platform::UIView::animateWithDuration(kFadeDuration, [view] { view->setAlpha(1.0); });
}

void WithingsActiviteViewController::hideComponent(const std::shared_ptr<platform::UIView>& view) {
    platform::UIView::animateWithDuration(kFadeDuration, [view] { view->setAlpha(0.0); });
}

void WithingsActiviteViewController::setWatchScreenColor(const platform::UIColor& color, std::function<void()> completion) {
    // The new colour is recorded at once, while the picture changes in the transition below.
    watchScreenColor_ = color;
    auto screen = watchScreenImageView_;
    platform::UIView::transitionWithView(
        screen, kFadeDuration, platform::UIViewAnimationOptionAllowUserInteraction,
        [screen, color] { screen->setImage(TrackerImages::watchScreen(screen->bounds().size.width, color)); },
        [completion = std::move(completion)](bool) {
            // Most callers pass no completion, and calling an empty std::function would throw.
            if (completion) completion();
        });
}

void WithingsActiviteViewController::runRefreshAnimation() {
    auto rotation = platform::CABasicAnimation::animationWithKeyPath("transform.rotation.z");
    rotation->toValue = 2 * std::numbers::pi;
    rotation->duration = 2.0;
    // Each repeat goes on from the angle the last one reached. One turn takes 2 s, and the huge
    // repeat count below keeps it going until stopRefreshAnimation.
    rotation->cumulative = true;
    rotation->repeatCount = std::numeric_limits<float>::max();
    // Adding under the same key replaces the earlier rotation, so repeated calls of showLooking do
    // not pile up animations.
    scanningImageView_->layer()->addAnimation(rotation, kRotationKey);
}

void WithingsActiviteViewController::stopRefreshAnimation() { scanningImageView_->layer()->removeAllAnimations(); }

bool WithingsActiviteViewController::isRotating() const {
    // The first test covers a call before buildViews has made the ring.
    return scanningImageView_ && scanningImageView_->layer()->animationForKey(kRotationKey) != nullptr;
}

void WithingsActiviteViewController::refreshData() {
    // Emptied first, so a second refresh replaces the rows instead of doubling them.
    allWatches_.clear();
    for (const auto& [mac, entry] : WithingsActiviteManager::sharedInstance()->allDiscoveredWatches()) {
        allWatches_.push_back(entry);
    }
    // Strongest signal first: -60 comes before -75. Equal signals keep the order in which the
    // dictionary gave them.
    std::stable_sort(allWatches_.begin(), allWatches_.end(), [](const platform::Value& a, const platform::Value& b) {
        return a["db"].integerOr() > b["db"].integerOr();
    });
}

std::vector<std::string> WithingsActiviteViewController::watchRows() const {
    std::vector<std::string> rows;
    // Taken once, so the ages in all rows refer to the same instant. They are worked out anew at
    // each call, even when the snapshot is old.
    const double now = platform::Date::now().timeIntervalSince1970();
    for (const auto& entry : allWatches_) {
        const auto* seen = entry["timestamp"].date();
        // Part seconds are cut off, so 12.9 shows as 12, and an entry without a date shows 0. A
        // row then reads a1:b2, -60 and 12 s, with tabs and bars between them.
        const long seconds = seen ? static_cast<long>(std::trunc(now - seen->timeIntervalSince1970())) : 0;
        rows.push_back(entry["mac"].stringOr() + "\t|\t" + std::to_string(entry["db"].integerOr()) + "\t\t|\t" +
                       std::to_string(seconds) + " s");
    }
    return rows;
}

}  // namespace kestrin
