/*
 * Shows how far a first download from a cloud has come and closes itself when it is complete. A
 * background block counts the remote items, then the main queue starts observing the notification
 * sent for a downloaded item. Each notification raises a counter, and a block on the main queue
 * turns it into a progress value and pops the screen when the total is reached. The flag popped_
 * makes blocks still queued after that return early. The back button stays hidden at first and
 * appears after a delay.
 */
#include "ui/sync/ImportingDropboxViewController.h"

#include <algorithm>

#include "items/TextFormat.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIProgressView.h"
#include "platform/uikit/UITextView.h"
#include "common/DeviceUtil.h"
#include "ui/common/AppearanceManager.h"

namespace kestrin {

namespace {
// The grouped-table background of a tablet.
const platform::UIColor kGroupedBackground = platform::UIColor::colorWithRed(239.0 / 255, 239.0 / 255, 244.0 / 255, 1);
}  // namespace

ImportingDropboxViewController::ImportingDropboxViewController(ItemCounter counter) : counter_(std::move(counter)) {}

// Covers a screen released while still observing; viewWillDisappear clears observer_, so the
// observer is not removed twice.
ImportingDropboxViewController::~ImportingDropboxViewController() {
    if (observer_) platform::NSNotificationCenter::defaultCenter().removeObserver(observer_);
}

void ImportingDropboxViewController::buildViews() {
    const auto bounds = view()->bounds();
    const double width = bounds.size.width;
    titleLabel_ = std::make_shared<platform::UILabel>(platform::CGRectMake(20, 90, width - 40, 30));
    titleLabel_->setTextAlignment(platform::NSTextAlignment::Center);
    subTitleLabel_ = std::make_shared<platform::UILabel>(platform::CGRectMake(20, 130, width - 40, 44));
    subTitleLabel_->setTextAlignment(platform::NSTextAlignment::Center);
    subTitleLabel_->setNumberOfLines(2);
    waitTextView_ = std::make_shared<platform::UITextView>(platform::CGRectMake(20, 190, width - 40, 120));
    waitTextView_->setEditable(false);
    waitTextView_->setTextAlignment(platform::NSTextAlignment::Center);
    waitTextView_->setBackgroundColor(platform::UIColor::clearColor());
    progressView_ = std::make_shared<platform::UIProgressView>();
    progressView_->setFrame(platform::CGRectMake(40, 330, width - 80, 2));
    for (const auto& sub : std::initializer_list<std::shared_ptr<platform::UIView>>{titleLabel_, subTitleLabel_,
                                                                                   waitTextView_, progressView_})
        view()->addSubview(sub);
}

void ImportingDropboxViewController::viewDidLoad() {
    platform::UIViewController::viewDidLoad();
    buildViews();
    if (DeviceUtil::isCurrentDeviceiPad()) view()->setBackgroundColor(kGroupedBackground);
    else view()->setBackgroundColor(platform::UIColor::whiteColor());
    // Holds the user on the screen until showBackButton runs. That delay is counted from the start
    // of the observation, not from loading, so a slow item count lengthens the wait.
    navigationItem()->setHidesBackButton(true);
    auto navigation = navigationController();
    // Remembers that the bar was hidden, so that viewWillDisappear can hide it again for the
    // screen below.
    hideBack_ = navigation && navigation->isNavigationBarHidden();
    if (hideBack_) navigation->setNavigationBarHidden(false);
    progressView_->progressTintColor = AppearanceManager::sharedInstance()->mainTintColor();

    setTitle(TextFormat::fillFormat(platform::NSLocalizedString(kTitleFormat), {cloudName_}));
    subTitleLabel_->setText(TextFormat::fillFormat(platform::NSLocalizedString(kDetectedFormat), {cloudName_}));
    // The inner format is filled with the cloud's name first; the outer one then puts a blank line
    // and the request to wait, ending in dots, beneath it.
    waitTextView_->setText(TextFormat::fillFormat(
        "%@\n\n%@...", {TextFormat::fillFormat(platform::NSLocalizedString(kDownloadingFormat), {cloudName_}),
                        platform::NSLocalizedString(kPleaseWait)}));
    progressView_->setProgress(0);
    nbrRemoteItemsDownloaded_ = 0;

    std::weak_ptr<ImportingDropboxViewController> weak = sharedAs<ImportingDropboxViewController>();
    // A copy for the background block, which can then count without keeping the screen alive.
    auto counter = counter_;
    platform::DispatchQueue::global()->async([weak, counter] {
        // Without a counter the total is zero, which updateProgressView handles separately.
        const int64_t count = counter ? counter("/") : 0;
        auto self = weak.lock();
        if (!self) return;
        // Stored before the main-queue block is posted, so the total is in place before the first
        // notification is counted.
        self->nbrRemoteItems_ = count;
        platform::DispatchQueue::main()->async([weak] {
            auto self = weak.lock();
            if (!self || self->popped_) return;
            // No queue is given, so the handler runs on the thread that posts the notification;
            // updateProgressView moves to the main queue for its view work.
            self->observer_ = platform::NSNotificationCenter::defaultCenter().addObserverForName(
                kItemDownloadedNotification, nullptr, [weak](const platform::NSNotification&) {
                    if (auto self = weak.lock()) self->updateProgressView();
                });
            self->observing_ = true;
            platform::DispatchQueue::main()->after(kBackButtonDelay, [weak] {
                if (auto self = weak.lock()) self->showBackButton();
            });
        });
    });
}

// Counts at once on the calling thread and passes that value to the main-queue block, so each
// block shows its own step: 3 of 12 gives 0.25.
void ImportingDropboxViewController::updateProgressView() {
    const int64_t downloaded = ++nbrRemoteItemsDownloaded_;
    std::weak_ptr<ImportingDropboxViewController> weak = sharedAs<ImportingDropboxViewController>();
    platform::DispatchQueue::main()->async([weak, downloaded] {
        auto self = weak.lock();
        if (!self || self->popped_) return;
        const int64_t total = self->nbrRemoteItems_;
        // A zero total would divide by zero, so it counts as a full bar. The cap below keeps extra
        // notifications, such as 13 of 12, at 1.
        const double fraction = total == 0 ? 1.0 : static_cast<double>(downloaded) / static_cast<double>(total);
        self->progressView_->setProgress(static_cast<float>(std::min(1.0, fraction)), true);
        // Compares the live counter, not the captured value. With a total of 2 and both
        // notifications in before the first block runs, that block sets 0.5 but already pops the
        // screen, and the second one returns on popped_.
        if (total != 0 && self->nbrRemoteItemsDownloaded_ == total) {
            self->popped_ = true;
            if (auto navigation = self->navigationController()) navigation->popViewControllerAnimated(true);
        }
    });
}

void ImportingDropboxViewController::showBackButton() { navigationItem()->setHidesBackButton(false, true); }

// Undoes what viewDidLoad changed on the shared navigation bar and ends the observation, so later
// downloads no longer reach a screen that is leaving.
void ImportingDropboxViewController::viewWillDisappear(bool animated) {
    platform::UIViewController::viewWillDisappear(animated);
    if (hideBack_) {
        if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true, animated);
    }
    if (observer_) {
        platform::NSNotificationCenter::defaultCenter().removeObserver(observer_);
        observer_.reset();
    }
    observing_ = false;
}

}  // namespace kestrin
