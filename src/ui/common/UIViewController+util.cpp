/*
 * Shows progress HUDs and quick texts on views, presents alerts and modal screens, answers
 * rotation questions and maps a sender to an index path. The HUD functions find a HUD on the view
 * or add one; those taking a completion hand it to completeThroughWorker, which goes by a global
 * queue back to the main queue. Hiding starts from the view and looks the HUD up again, so callers
 * need not keep the pointer. Functions without a view or controller argument work on topView() and
 * must cope with it being null.
 */
#include "ui/common/UIViewController+util.h"

#include "ZMExtensions/UIImage+Extensions.h"
#include "common/DeviceUtil.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainQueueReleased.h"
#include "platform/dispatch/NSThread.h"
#include "platform/graphics/UIImage+ImageEffects.h"
#include "platform/graphics/UIImage.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UICollectionView.h"
#include "platform/uikit/UICollectionViewCell.h"
#include "platform/uikit/UICollectionViewController.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "platform/uikit/UITableViewController.h"
#include "platform/uikit/UIWindow.h"
#include "ui/common/BlurredProgressHUD.h"
#include "ui/common/LargeTypeTextDisplay.h"
#include "ui/common/UIWindow+Utils.h"

namespace util {

namespace {

using platform::DispatchPriority;
using platform::DispatchQueue;
using platform::MainQueueReleased;
using platform::UIProgressHUD;
using platform::UIProgressHUDMode;

// A new HUD of the app's look on the view.
std::shared_ptr<UIProgressHUD> addHUD(const std::shared_ptr<platform::UIView>& view) {
    // The HUD is only attached here, not shown: the caller sets mode and label first and calls
    // show() last, so it does not appear half configured.
    auto hud = std::make_shared<BlurredProgressHUD>(view);
    view->addSubview(hud);
    return hud;
}

// Hands the HUD to the completion on the main queue, by way of a worker of
// high priority that waits `delay` seconds first (none: it only queues). The
// worker never lets go of the HUD itself: views are released on the main queue.
void completeThroughWorker(const std::shared_ptr<UIProgressHUD>& hud, HUDCompletion completion, double delay) {
    // Without a completion nothing is queued and no delay is waited. A null HUD is not filtered
    // out, so a completion must be ready to receive null, for instance when topView() found no
    // view.
    if (!completion) return;
    // The lambda is mutable because it moves its captures on into the main-queue block; in a const
    // lambda std::move could not hand them over.
    DispatchQueue::global(DispatchPriority::High)
        ->async([held = MainQueueReleased<UIProgressHUD>(hud), completion = std::move(completion),
                 delay]() mutable {
            // The sleep blocks the worker and not the main thread, which stays free to draw the
            // HUD meanwhile.
            if (delay > 0) platform::NSThread::sleepForTimeInterval(delay);
            DispatchQueue::main()->async(
                [held = std::move(held), completion = std::move(completion)] { completion(held.get()); });
        });
}

}  // namespace

std::shared_ptr<platform::UIView> topView() {
    auto window = platform::UIApplication::sharedApplication()->keyWindow();
    // The emptiness test must come before back(), which is undefined on an empty list. Later
    // subviews lie in front of earlier ones, so the last is the front-most.
    if (!window || window->subviews().empty()) return nullptr;
    return window->subviews().back();
}

std::shared_ptr<UIProgressHUD> displayHUDIndicatorOnView(const std::shared_ptr<platform::UIView>& view,
                                                         const std::optional<std::string>& text) {
    if (!view) return nullptr;
    // The text is ignored for a HUD that is already there, and its mode stays: a round-progress
    // HUD does not become a spinner.
    if (auto hud = UIProgressHUD::HUDForView(*view)) return hud;
    auto hud = addHUD(view);
    hud->setMode(UIProgressHUDMode::Indeterminate);
    if (text) hud->setLabelText(*text);
    hud->show(false);
    return hud;
}

void displayHUDIndicatorWithText(const std::optional<std::string>& text, HUDCompletion completion) {
    // The HUD is created before anything is queued, so it is already on the view when the
    // completion runs.
    completeThroughWorker(displayHUDIndicatorOnView(topView(), text), std::move(completion), 0);
}

void displayOnCurrentViewHUDIndicatorWithText(platform::UIViewController& controller,
                                              const std::optional<std::string>& text, HUDCompletion completion) {
    completeThroughWorker(displayHUDIndicatorOnView(controller.view(), text), std::move(completion), 0);
}

std::shared_ptr<UIProgressHUD> displayDeterminateCircularHUDIndicatorOnView(
    const std::shared_ptr<platform::UIView>& view, const std::optional<std::string>& text, double graceTime) {
    if (!view) return nullptr;
    if (auto hud = UIProgressHUD::HUDForView(*view)) {
        // Neither the text nor the determinate mode is applied to a HUD found here, even if it is
        // a spinner.
        hud->graceTime = graceTime;
        return hud;
    }
    auto hud = addHUD(view);
    hud->graceTime = graceTime;
    hud->setMode(UIProgressHUDMode::Determinate);
    if (text) hud->setLabelText(*text);
    hud->show(true);
    return hud;
}

void displayDeterminateCircularHUDIndicatorWithText(const std::optional<std::string>& text,
                                                    const std::optional<std::string>& detailText,
                                                    HUDCompletion completion, double graceTime) {
    auto hud = displayDeterminateCircularHUDIndicatorOnView(topView(), text, graceTime);
    // This also reaches a HUD that was already on the view: its details and progress are reset
    // while its label and mode stay. Without a top view there is nothing to set, yet the
    // completion below still runs, with null.
    if (hud) {
        hud->setDetailsLabelText(detailText);
        hud->setProgress(0);
    }
    completeThroughWorker(hud, std::move(completion), kDeterminateCompletionDelay);
}

void displayDeterminateCircularHUDIndicatorWithText(const std::optional<std::string>& text, HUDCompletion completion) {
    displayDeterminateCircularHUDIndicatorWithText(text, std::nullopt, std::move(completion), 0);
}

void hideHUDIndicatorOnView(const std::shared_ptr<platform::UIView>& view) {
    if (!view) return;
    auto hud = UIProgressHUD::HUDForView(*view);
    if (!hud) return;
    // Set before hide(), so that the HUD leaves the view once hidden; one left attached could be
    // found by a later HUDForView and returned in place of a new HUD.
    hud->removeFromSuperViewOnHide = true;
    hud->hide(true);
}

void clearAllHUDInView(const std::shared_ptr<platform::UIView>& view) {
    if (!view) return;
    for (const auto& hud : UIProgressHUD::allHUDsForView(*view)) {
        hud->removeFromSuperViewOnHide = true;
        // Hiding without animation and then removing directly means the HUD does not wait for a
        // fade to leave its superview.
        hud->hide(false);
        hud->removeFromSuperview();
    }
}

void displayQuicklyText(const std::optional<std::string>& text, double duration) {
    auto view = topView();
    // A busy view drops the text instead of queueing it, so no timer is started against a HUD that
    // was already showing.
    if (!view || UIProgressHUD::HUDForView(*view)) return;
    auto hud = addHUD(view);
    hud->setMode(UIProgressHUDMode::Text);
    if (text) hud->setLabelText(*text);
    hud->show(true);
    // The block holds the view, not the HUD, which keeps the view alive until the timer fires. If
    // the HUD has gone by then, hideHUDIndicatorOnView finds none and does nothing.
    DispatchQueue::main()->after(duration, [view] { hideHUDIndicatorOnView(view); });
}

void diplayQuicklyText(const std::optional<std::string>& text) { displayQuicklyText(text, kQuickTextDuration); }

void displayQuicklyTextWithImageName(const std::optional<std::string>& text, const std::string& imageName,
                                     double duration) {
    auto view = topView();
    if (!view) return;
    // There is no HUDForView test here, unlike in displayQuicklyText, so the picture appears even
    // over a HUD already in place.
    auto hud = addHUD(view);
    hud->setCustomView(std::make_shared<platform::UIImageView>(platform::UIImage::imageNamed(imageName)));
    hud->setMode(UIProgressHUDMode::CustomView);
    if (text) hud->setLabelText(*text);
    hud->show(true);
    DispatchQueue::main()->after(duration, [view] { hideHUDIndicatorOnView(view); });
}

void displayInformationMessage(platform::UIViewController& controller, const std::string& message) {
    controller.presentViewController(Utils::informationAlert(std::nullopt, message), true);
}

void presentInNavControllerModalyFormSheetiPadFullScreeniPhoneViewController(
    platform::UIViewController& presenter, const std::shared_ptr<platform::UIViewController>& controller, bool) {
    // The styles below go on the navigation controller because it is the one presented; set on the
    // wrapped controller they would not shape this presentation. They must be set before
    // presentViewController.
    auto navigation = std::make_shared<platform::UINavigationController>(controller);
    if (DeviceUtil::isCurrentDeviceiPad()) {
        navigation->setModalPresentationStyle(platform::UIModalPresentationStyle::FormSheet);
        navigation->setModalTransitionStyle(platform::UIModalTransitionStyle::CrossDissolve);
    } else {
        navigation->setModalPresentationStyle(platform::UIModalPresentationStyle::FullScreen);
        navigation->setModalTransitionStyle(platform::UIModalTransitionStyle::CoverVertical);
    }
    // Always animated: the screens that call this expect the slide or fade.
    presenter.presentViewController(navigation, true);
}

bool defaultShouldAutorotate() { return true; }

platform::UIInterfaceOrientationMask defaultSupportedInterfaceOrientations() {
    if (DeviceUtil::isCurrentDeviceiPad() || DeviceUtil::isCurrentDeviceiPhone6Plus()) {
        return platform::UIInterfaceOrientationMaskAll;
    }
    return platform::UIInterfaceOrientationMaskPortrait;
}

platform::UIInterfaceOrientation defaultPreferredInterfaceOrientationForPresentation() {
    // The large phones count as phones here: they may rotate to every orientation but are first
    // shown in portrait.
    if (!DeviceUtil::isCurrentDeviceiPad()) return platform::UIInterfaceOrientation::Portrait;
    return platform::UIApplication::sharedApplication()->statusBarOrientation();
}

void displayTextInLargeType(platform::UIViewController& controller, const std::string& text,
                            const std::shared_ptr<platform::UILabel>& label,
                            const std::shared_ptr<platform::UIView>& fromView,
                            const std::shared_ptr<platform::UIView>& sourceView) {
    auto storyboard = platform::UIStoryboard::storyboardWithName(kLargeTypeStoryboard);
    auto screen = storyboard ? storyboard->instantiateInitialViewController() : nullptr;
    // A missing storyboard, a storyboard without an initial controller and a controller of another
    // type all end as a null display, since casting a null pointer gives null. Afterwards
    // `display` and `screen` are one object seen through two types: the first takes the content,
    // the second is presented.
    auto display = std::dynamic_pointer_cast<LargeTypeTextDisplay>(screen);
    if (!display) {
        DDLogWarn("The large-type text screen is not available; the text is not enlarged");
        return;
    }
    display->setTextToDisplay(text);
    display->setFromView(fromView);
    display->setSourceView(sourceView);
    display->setOriginalLabel(label);
    // The picture is captured before the presentation, so the large-type screen is not in it.
    // Without a top view the screen is still presented, only with no background image set.
    if (auto top = topView()) {
        display->setBackgroundImage(platform::ImageEffects::applyBlurWithRadius(
            zm::captureView(top), 20, platform::UIColor::colorWithWhite(1, 0.5), 1.3));
    }
    screen->setModalPresentationStyle(platform::UIModalPresentationStyle::Custom);
    controller.presentViewController(screen, false);
}

void displayTextInLargeType(platform::UIViewController& controller, const std::string& text) {
    displayTextInLargeType(controller, text, nullptr, nullptr, nullptr);
}

std::optional<platform::NSIndexPath> indexPathForSender(platform::UIViewController& controller,
                                                        const platform::UISender& sender) {
    // The pointer form of any_cast gives null on a mismatch instead of throwing. It matches the
    // exact stored type: a shared_ptr to a derived cell class is not found as a
    // shared_ptr<UITableViewCell>, so senders must be stored under the base types named here.
    if (const auto* path = std::any_cast<platform::NSIndexPath>(&sender)) {
        // A ready index path is accepted only for a table or collection controller; with any other
        // controller it gives nullopt.
        const bool listController = dynamic_cast<platform::UITableViewController*>(&controller) ||
                                    dynamic_cast<platform::UICollectionViewController*>(&controller);
        return listController ? std::optional(*path) : std::nullopt;
    }
    if (auto* table = dynamic_cast<platform::UITableViewController*>(&controller)) {
        if (const auto* cell = std::any_cast<std::shared_ptr<platform::UITableViewCell>>(&sender)) {
            // The sender may hold a cell pointer that is itself null, so the pointer is tested as
            // well as the type.
            return *cell ? table->tableView()->indexPathForCell(cell->get()) : std::nullopt;
        }
        if (const auto* view = std::any_cast<std::shared_ptr<platform::UITableView>>(&sender)) {
            // The selection is read from the table that was sent, not from the controller's own
            // table.
            return *view ? (*view)->indexPathForSelectedRow() : std::nullopt;
        }
        return std::nullopt;
    }
    if (auto* collection = dynamic_cast<platform::UICollectionViewController*>(&controller)) {
        if (const auto* cell = std::any_cast<std::shared_ptr<platform::UICollectionViewCell>>(&sender)) {
            return *cell ? collection->collectionView()->indexPathForCell(cell->get()) : std::nullopt;
        }
        if (const auto* view = std::any_cast<std::shared_ptr<platform::UICollectionView>>(&sender)) {
            if (!*view) return std::nullopt;
            const auto selected = (*view)->indexPathsForSelectedItems();
            // front() needs at least one element, so an empty selection is answered first. With
            // several items selected, only the first one listed counts.
            if (selected.empty()) return std::nullopt;
            return selected.front();
        }
    }
    return std::nullopt;
}

}  // namespace util
