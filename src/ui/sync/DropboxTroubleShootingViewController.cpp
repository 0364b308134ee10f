/*
 * Offers two maintenance actions on the local Dropbox store and reports how they end. A tapped row
 * leads to rebuildCache directly, or to confirmReset and from there to reset. Both actions open a
 * progress HUD, start the work from the HUD's callback and meet again in finish, which closes the
 * screen or shows the failure. The flag working_ is shared by the two, so neither starts while the
 * other runs. The size text follows its own path from refreshSize to the reset row. Callbacks hold
 * the screen weakly, so a result that arrives after it is gone is dropped.
 */
#include "ui/sync/DropboxTroubleShootingViewController.h"

#include "items/CategoryInteractionController.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIProgressHUD.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "settings/UIFont+kestrin.h"
#include "sync/icloud-dropbox/DropboxStoreMaintenance.h"
#include "ui/common/AppearanceManager.h"
#include "ui/common/UIViewController+util.h"
#include "ZMExtensions/UIViewController+Alerts.h"

namespace kestrin {

DropboxTroubleShootingViewController::DropboxTroubleShootingViewController(
    std::shared_ptr<DropboxStoreMaintenance> maintenance)
    : platform::UITableViewController(platform::UITableViewStyle::Grouped), maintenance_(std::move(maintenance)) {}

// Hands over the lookup function itself rather than a store it returned, so no store is fixed here
// when the screen is made.
std::shared_ptr<DropboxTroubleShootingViewController> DropboxTroubleShootingViewController::makeForLinkedStore() {
    return std::make_shared<DropboxTroubleShootingViewController>(
        std::make_shared<DropboxStoreMaintenance>(&DropboxStoreMaintenance::currentlyLinkedStore));
}

void DropboxTroubleShootingViewController::viewDidLoad() {
    platform::UITableViewController::viewDidLoad();
    // Containers such as popovers take their size from this value; a full-screen push ignores it.
    setPreferredContentSize({320, 700});
}

void DropboxTroubleShootingViewController::viewDidAppear(bool animated) {
    platform::UITableViewController::viewDidAppear(animated);
    refreshSize();
}

// Starts the size computation unless one is pending. The flag is cleared in the callback, so an
// appearance during a long computation adds no second one, and the next appearance after it
// computes afresh.
void DropboxTroubleShootingViewController::refreshSize() {
    if (computingSize_ || !maintenance_) return;
    computingSize_ = true;
    std::weak_ptr<DropboxTroubleShootingViewController> weak = sharedAs<DropboxTroubleShootingViewController>();
    maintenance_->computeLocalSize([weak](std::optional<std::string> text) {
        auto self = weak.lock();
        if (!self) return;
        self->computingSize_ = false;
        // A missing result becomes an empty text, not an unset one: the row then turns blank
        // instead of staying on the processing text.
        self->sizeText_ = text.value_or("");
        // The label is known once the reset row has been built. If the result comes earlier, it
        // waits in sizeText_ and the row picks it up when it is made.
        if (self->sizeLabel_) self->sizeLabel_->setText(self->sizeText_);
    });
}

std::shared_ptr<platform::UITableViewCell> DropboxTroubleShootingViewController::tableViewCellForRowAtIndexPath(
    platform::UITableView& tableView, const platform::NSIndexPath& indexPath) {
    // Both rows share one identifier, so a reused cell may have served the other row. That is why
    // each branch sets the image, the title and the detail text.
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell)
        cell = std::make_shared<platform::UITableViewCell>(platform::UITableViewCellStyle::Subtitle, kCellIdentifier);
    if (indexPath.section == 0) {
        cell->imageView()->setImage(platform::UIImage::imageNamed(kRebuildImage));
        cell->textLabel()->setText(platform::NSLocalizedString(kRebuildTitle));
        // Clears a size left over from use as the reset row.
        cell->detailTextLabel()->setText(std::nullopt);
    } else {
        cell->imageView()->setImage(platform::UIImage::imageNamed(kResetImage));
        cell->textLabel()->setText(platform::NSLocalizedString(kResetTitle));
        cell->detailTextLabel()->setText(sizeText_ ? *sizeText_ : platform::NSLocalizedString(kProcessingText));
        // Keeps the label so that refreshSize can replace the text in place, without reloading the
        // table.
        sizeLabel_ = cell->detailTextLabel();
    }
    return cell;
}

// Builds a centred footnote of up to two lines for either section. Label and container share the
// same frame size, taken from the current view width when the footer is asked for.
std::shared_ptr<platform::UIView> DropboxTroubleShootingViewController::tableViewViewForFooterInSection(
    platform::UITableView&, long section) {
    const double width = view()->bounds().size.width;
    auto footer = std::make_shared<platform::UIView>(platform::CGRectMake(0, 0, width, kFooterViewHeight));
    auto label = std::make_shared<platform::UILabel>(platform::CGRectMake(0, 0, width, kFooterViewHeight));
    label->setNumberOfLines(2);
    label->setLineBreakMode(platform::NSLineBreakMode::ByWordWrapping);
    label->setTextAlignment(platform::NSTextAlignment::Center);
    label->setBackgroundColor(platform::UIColor::clearColor());
    label->setFont(customPreferredFontWithTextStyle(platform::UIFontTextStyleFootnote));
    label->setTextColor(AppearanceManager::sharedInstance()->tableViewHeaderFooterTintColor());
    label->setText(platform::NSLocalizedString(section == 0 ? kRebuildFooter : kResetFooter));
    footer->addSubview(label);
    return footer;
}

void DropboxTroubleShootingViewController::tableViewDidSelectRowAtIndexPath(platform::UITableView&,
                                                                            const platform::NSIndexPath& indexPath) {
    // Each section has a single row, so the section alone identifies the action.
    if (indexPath.section == 0) rebuildCache();
    else confirmReset();
}

// Does nothing when there is no table or no selected row, so it can be called from any end of an
// action.
void DropboxTroubleShootingViewController::deselect() {
    auto table = tableView();
    if (const auto selected = table ? table->indexPathForSelectedRow() : std::nullopt)
        table->deselectRowAtIndexPath(*selected, true);
}

// Claims working_ first, then asks for the HUD and starts the rebuild from its callback, because
// both the progress and the completion handler need the HUD object. The flag stays set until
// finish.
void DropboxTroubleShootingViewController::rebuildCache() {
    if (working_) return;
    working_ = true;
    std::weak_ptr<DropboxTroubleShootingViewController> weak = sharedAs<DropboxTroubleShootingViewController>();
    util::displayDeterminateCircularHUDIndicatorWithText(
        platform::NSLocalizedString(kHUDText) + "...", std::nullopt,
        [weak](const std::shared_ptr<platform::UIProgressHUD>& hud) {
            auto self = weak.lock();
            if (!self) return;
            // The progress handler holds the HUD weakly, while the completion handler holds it
            // strongly: the HUD lives until finish can hide it, and late progress after that is
            // ignored.
            std::weak_ptr<platform::UIProgressHUD> weakHUD = hud;
            self->maintenance_->rebuildCache(
                [weakHUD](double progress) {
                    if (auto hud = weakHUD.lock()) hud->setProgress(static_cast<float>(progress));
                },
                [weak, hud](bool success, const std::optional<std::string>& failure) {
                    if (auto self = weak.lock()) self->finish(hud, success, failure);
                });
        });
    deselect();
}

// Checks working_ but does not set it, since the user may still cancel; the flag is claimed in
// reset once the question is answered with Continue.
void DropboxTroubleShootingViewController::confirmReset() {
    if (working_) return;
    std::weak_ptr<DropboxTroubleShootingViewController> weak = sharedAs<DropboxTroubleShootingViewController>();
    auto alert = platform::UIAlertController::alertControllerWithTitle(platform::NSLocalizedString(kNoticeTitle),
                                                                       platform::NSLocalizedString(kResetQuestion),
                                                                       platform::UIAlertControllerStyle::Alert);
    alert->addAction(platform::UIAlertAction::actionWithTitle(
        platform::NSLocalizedString("Cancel"), platform::UIAlertActionStyle::Cancel, [weak](platform::UIAlertAction&) {
            if (auto self = weak.lock()) self->deselect();
        }));
    alert->addAction(platform::UIAlertAction::actionWithTitle(
        platform::NSLocalizedString("Continue"), platform::UIAlertActionStyle::Default,
        [weak](platform::UIAlertAction&) {
            if (auto self = weak.lock()) self->reset();
        }));
    presentViewController(alert, true);
}

void DropboxTroubleShootingViewController::reset() {
    // Checked again here, because reset is public and can be entered without passing through
    // confirmReset.
    if (working_) return;
    working_ = true;
    std::weak_ptr<DropboxTroubleShootingViewController> weak = sharedAs<DropboxTroubleShootingViewController>();
    util::displayHUDIndicatorWithText(std::nullopt, [weak](const std::shared_ptr<platform::UIProgressHUD>& hud) {
        auto self = weak.lock();
        if (!self) return;
        self->maintenance_->reset([weak, hud](bool success, const std::optional<std::string>& failure) {
            if (auto self = weak.lock()) self->finish(hud, success, failure);
        });
    });
    deselect();
}

// The common end of both actions. It frees working_ before anything else, so after a failure the
// user can try again from the same screen.
void DropboxTroubleShootingViewController::finish(const std::shared_ptr<platform::UIProgressHUD>& hud, bool success,
                                                  const std::optional<std::string>& failure) {
    working_ = false;
    // Posted after failures as well as successes, before the screen closes or the alert appears.
    platform::NSNotificationCenter::defaultCenter().postNotificationName(kRefreshDBNotification);
    // The HUD goes before the alert is shown, so that the two do not overlap.
    if (hud) hud->hide(true);
    if (success) {
        lastFailure_.reset();
        if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
        return;
    }
    // When the maintenance gives no reason, the alert's message falls back to the same word as its
    // title.
    lastFailure_ = failure.value_or(platform::NSLocalizedString(kErrorTitle));
    zm::showAlert(*this, platform::NSLocalizedString(kErrorTitle), *lastFailure_);
}

}  // namespace kestrin
