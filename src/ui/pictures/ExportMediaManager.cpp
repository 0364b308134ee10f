/*
 * Exports a queue of items to the photo library one at a time, behind an alert with a progress
 * bar. begin() claims the single shared manager and resets the run's state; startItemsExport()
 * checks the screen and the library access, then walk() and itemDone() alternate until the queue
 * is empty. Normal end, cancel, denied access and a lacking screen all pass through
 * processEndOfItemsExport(), which takes down the screens, and complete(), which frees the manager
 * and calls the caller back. Blocks that outlive a call hold the manager weakly and do nothing
 * once it is gone.
 */
#include "ui/pictures/ExportMediaManager.h"

#include <algorithm>

#include "items/DocumentType.h"
#include "items/ItemInterationController.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSBundle.h"
#include "platform/log/DDLog.h"
#include "platform/media/PHPhotoLibrary.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "ui/pictures/ExportMediaController.h"
#include "ui/pictures/ItemInterationController+ALAssetClass.h"
#include "ui/pictures/MediaProgressAlert.h"
#include "ZMExtensions/DispatchMainAfter.h"

namespace kestrin {

using platform::NSLocalizedString;

// Ownership by a shared_ptr is required, not just convenient: the methods call shared_from_this(),
// which throws on an object that no shared_ptr owns.
std::shared_ptr<ExportMediaManager> ExportMediaManager::sharedInstance() {
    static auto shared = std::make_shared<ExportMediaManager>();
    return shared;
}

std::string ExportMediaManager::progressMessageFor(const std::string& localizedExporting, std::size_t done,
                                                   std::size_t total) {
    return MediaProgressAlert::messageFor(localizedExporting, " ", done, total);
}

std::string ExportMediaManager::progressMessage() const {
    // Both counts are unsigned, so the smaller one is taken to keep the subtraction below from
    // wrapping. With 5 items in total and 3 left, the message reports 2 done of 5.
    const auto left = std::min(itemICsToExport_.size(), totalItemsCount_);
    return progressMessageFor(NSLocalizedString("exporting..."), totalItemsCount_ - left, totalItemsCount_);
}

// Refuses a second export while one runs: the new completion is called at once with a busy report,
// and the running export's queue, report and callback stay untouched. The state has no lock, hence
// the main queue check.
bool ExportMediaManager::begin(const Items& items, Completion completion) {
    platform::assertMainQueue();
    if (exporting_) {
        DDLogWarn("An export to the photo library is already running; the new one is refused.");
        ExportMediaReport busy;
        busy.total = items.size();
        busy.firstError = platform::Error::withDescription(kErrorDomain, kErrorBusy, "An export is already running.");
        if (completion) completion(busy);
        return false;
    }
    // A new number for each accepted run lets itemDone() recognise a delayed step that belongs to
    // an earlier one.
    ++run_;
    exporting_ = true;
    itemICsToExport_ = items;
    totalItemsCount_ = items.size();
    callback_ = std::move(completion);
    report_ = ExportMediaReport{};
    report_.total = items.size();
    return true;
}

// Only prepares the export. The caller has to present the returned controller, whose first
// appearance calls startItemsExport(); the manager already counts as busy by then. Returns null if
// another export is running.
std::shared_ptr<platform::UIViewController> ExportMediaManager::exportItemICs(const Items& items,
                                                                             Completion completion) {
    auto me = sharedInstance();
    if (!me->begin(items, std::move(completion))) return nullptr;
    auto controller = std::make_shared<ExportMediaController>();
    controller->setModalPresentationStyle(platform::UIModalPresentationStyle::OverFullScreen);
    controller->setModalTransitionStyle(platform::UIModalTransitionStyle::CrossDissolve);
    me->privateController_ = controller;
    me->fromController_.reset();
    return controller;
}

void ExportMediaManager::exportItemICs(const Items& items,
                                       const std::shared_ptr<platform::UIViewController>& fromController,
                                       Completion completion) {
    auto me = sharedInstance();
    if (!me->begin(items, std::move(completion))) return;
    me->privateController_.reset();
    me->fromController_ = fromController;
    me->startItemsExport({});
}

// The manager's own controller goes first. The caller's screen is held weakly, so the result is
// null once that screen has been destroyed.
std::shared_ptr<platform::UIViewController> ExportMediaManager::presenter() const {
    if (privateController_) return privateController_;
    return fromController_.lock();
}

void ExportMediaManager::startItemsExport(std::function<void()> continuation) {
    // Clears the stop left by a cancelled run; without this the first walk() would return at once.
    stopImporting_ = false;
    auto from = presenter();
    if (!from) {
        // Nowhere to show the export: it does not start, and says so.
        report_.firstError =
            platform::Error::withDescription(kErrorDomain, kErrorNoScreen, "There is no screen to show the export on.");
        return processEndOfItemsExport([weak = weak_from_this(), continuation] {
            if (continuation) continuation();
            if (auto me = weak.lock()) me->complete();
        });
    }
    const auto status = platform::PHPhotoLibrary::authorizationStatus();
    if (status == platform::PHAuthorizationStatus::Denied || status == platform::PHAuthorizationStatus::Restricted)
        return reportDenied();
    std::weak_ptr<ExportMediaManager> weak = shared_from_this();
    alertController_ = MediaProgressAlert::make(progressMessage(), [weak] {
        if (auto me = weak.lock()) me->cancel();
    });
    auto alert = alertController_;
    auto end = [weak, continuation] {
        if (auto me = weak.lock()) me->walkEnded(continuation);
    };
    from->presentViewController(alert, true, [weak, alert, end] {
        auto me = weak.lock();
        // A cancel during the presentation resets alertController_, so a late completion finds a
        // different alert here and does not start the walk.
        if (!me || me->alertController_ != alert) return;
        me->progressView_ = MediaProgressAlert::addBar(alert, [weak, end] {
            if (auto m = weak.lock()) m->walk(end);
        });
    });
}

void ExportMediaManager::updateProgress() {
    // With 5 items and 3 left this gives 1 - 3/5 = 0.4. An empty export counts as full and passes
    // no bar, which also avoids dividing by zero.
    const float progress =
        totalItemsCount_ > 0 ? 1.0f - float(itemICsToExport_.size()) / float(totalItemsCount_) : 1.0f;
    MediaProgressAlert::update(alertController_, totalItemsCount_ > 0 ? progressView_ : nullptr, progress,
                               progressMessage());
}
void ExportMediaManager::walk(std::function<void()> end) {
    // A stopped walk returns without calling end, because cancel() runs the ending itself.
    if (stopImporting_) return;
    if (itemICsToExport_.empty()) return end();
    auto item = itemICsToExport_.front();
    // The item leaves the queue before it is handled, so the progress derived from the queue's
    // size already counts it as done. A null item gets the unsupported type and is counted as
    // skipped.
    itemICsToExport_.erase(itemICsToExport_.begin());
    const int32_t type = item ? item->docType() : DocumentType::kNotSupported;
    if (type != DocumentType::kImage && type != DocumentType::kVideo) {
        ++report_.skipped;
        return itemDone(std::move(end));
    }
    auto added = [this](const std::optional<platform::Error>& error) {
        if (!error) {
            ++report_.exported;
            return;
        }
        ++report_.failed;
        // Only the first error is kept for the report; later ones just raise the failed count and
        // go to the log.
        if (!report_.firstError) report_.firstError = error;
        DDLogError("An item could not be added to the photo library ({} {})", error->domain, error->code);
    };
    if (type == DocumentType::kImage)
        ALAssetClass::exportPhotoToLibraryCompletionBlock(*item, added);
    else
        ALAssetClass::exportVideoToLibraryCompletionBlock(*item, added);
    itemDone(std::move(end));
}

void ExportMediaManager::itemDone(std::function<void()> end) {
    if (stopImporting_) return;
    updateProgress();
    std::weak_ptr<ExportMediaManager> weak = shared_from_this();
    const auto run = run_;
    // The pause returns control to the main queue between items, so the bar can redraw and a tap
    // on cancel can be handled.
    zm::dispatchMainAfter(kPauseBetweenItems, [weak, run, end] {
        auto me = weak.lock();
        // The stop flag alone is not enough: a new run clears it, and a step still pending from
        // the cancelled run would then walk the new queue alongside the new run's own steps.
        if (me && me->run_ == run) me->walk(end);
    });
}

// The order matters: the progress alert goes first, because the same screen has to present the
// summary next. The continuation and complete() follow only after the summary is closed and the
// export's screen is gone.
void ExportMediaManager::walkEnded(std::function<void()> continuation) {
    std::weak_ptr<ExportMediaManager> weak = shared_from_this();
    dismissAlert([weak, continuation] {
        auto me = weak.lock();
        if (!me) return;
        me->reportThen([weak, continuation] {
            auto m = weak.lock();
            if (!m) return;
            m->processEndOfItemsExport([weak, continuation] {
                if (continuation) continuation();
                if (auto last = weak.lock()) last->complete();
            });
        });
    });
}

// Calls then in either case: after the animation if the alert is on screen, at once if there is
// none or it has already gone. It can therefore be called again during the same ending.
void ExportMediaManager::dismissAlert(std::function<void()> then) {
    auto alert = alertController_;
    std::weak_ptr<ExportMediaManager> weak = shared_from_this();
    auto gone = [weak, then] {
        if (auto me = weak.lock()) {
            me->alertController_.reset();
            me->progressView_.reset();
        }
        if (then) then();
    };
    auto presenting = alert ? alert->presentingViewController() : nullptr;
    if (presenting)
        presenting->dismissViewControllerAnimated(true, gone);
    else
        gone();
}

void ExportMediaManager::reportThen(std::function<void()> then) {
    auto from = presenter();
    // A run in which nothing was skipped or failed ends without a summary, as does one whose
    // screen has gone. Otherwise the ending waits for the OK button. For 5 items with 3 exported,
    // 1 skipped and 1 failed, the text begins with "3 of 5".
    if ((report_.skipped == 0 && report_.failed == 0) || !from) return then();
    std::string message = std::to_string(report_.exported) + " of " + std::to_string(report_.total) + " " +
                          NSLocalizedString("items were exported to the photo library.");
    if (report_.skipped > 0)
        message += " " + std::to_string(report_.skipped) + " " + NSLocalizedString("were neither pictures nor videos.");
    if (report_.failed > 0) {
        message += " " + std::to_string(report_.failed) + " " + NSLocalizedString("could not be exported:") + " " +
                   (report_.firstError ? report_.firstError->localizedDescription() : std::string());
    }
    auto alert = platform::UIAlertController::alertControllerWithTitle(NSLocalizedString("Export"), message,
                                                                      platform::UIAlertControllerStyle::Alert);
    alert->addAction(platform::UIAlertAction::actionWithTitle(NSLocalizedString("OK"), platform::UIAlertActionStyle::Default,
                                                              [then](platform::UIAlertAction&) { then(); }));
    from->presentViewController(alert, true);
}

void ExportMediaManager::reportDenied() {
    report_.denied = true;
    report_.failed = 0;
    report_.firstError = platform::Error::withDescription(platform::PhotoLibrary::kErrorDomain,
                                                          platform::PhotoLibrary::kErrorAccessDenied,
                                                          "The access to the photo library is denied.");
    std::weak_ptr<ExportMediaManager> weak = shared_from_this();
    auto finish = [weak] {
        auto me = weak.lock();
        if (!me) return;
        me->processEndOfItemsExport([weak] {
            if (auto m = weak.lock()) m->complete();
        });
    };
    // With no screen for the notice the run ends directly; otherwise it ends when OK is tapped,
    // and the manager stays busy until then.
    auto from = presenter();
    if (!from) return finish();
    auto alert = platform::UIAlertController::alertControllerWithTitle(
        NSLocalizedString("Notice"),
        NSLocalizedString("Kestrin may not add to the photo library: nothing was exported. Allow the access to the "
                          "photo library in the settings."),
        platform::UIAlertControllerStyle::Alert);
    alert->addAction(platform::UIAlertAction::actionWithTitle(NSLocalizedString("OK"), platform::UIAlertActionStyle::Default,
                                                              [finish](platform::UIAlertAction&) { finish(); }));
    from->presentViewController(alert, true);
}

void ExportMediaManager::processEndOfItemsExport(std::function<void()> continuation) {
    itemICsToExport_.clear();
    std::weak_ptr<ExportMediaManager> weak = shared_from_this();
    dismissAlert([weak, continuation] {
        auto me = weak.lock();
        if (!me) return;
        // Taking the controller out of the member first means presenter() no longer offers a
        // screen that is being dismissed, while the local pointer keeps it alive for the call. A
        // controller that is not presented needs no dismissal, so the continuation runs directly.
        auto screen = std::move(me->privateController_);
        me->privateController_.reset();
        auto presenting = screen ? screen->presentingViewController() : nullptr;
        if (presenting)
            presenting->dismissViewControllerAnimated(false, continuation);
        else if (continuation)
            continuation();
    });
}

void ExportMediaManager::cancel() {
    if (!exporting_) return;
    // Set before the ending starts, so that a step already waiting in the queue does nothing when
    // it fires.
    stopImporting_ = true;
    report_.cancelled = true;
    std::weak_ptr<ExportMediaManager> weak = shared_from_this();
    processEndOfItemsExport([weak] {
        if (auto me = weak.lock()) me->complete();
    });
}

void ExportMediaManager::complete() {
    // The guard lets just one call per run reach the callback, even if two endings overlap.
    if (!exporting_) return;
    exporting_ = false;
    // The busy flag is cleared and the callback moved out before it is called, so it may begin a
    // new export without being refused or having its own function object overwritten while it
    // runs.
    auto callback = std::move(callback_);
    callback_ = nullptr;
    fromController_.reset();
    if (callback) callback(report_);
}

}  // namespace kestrin
