/*
 * Runs the maintenance flows for the synchronised store, a forced synchronisation and a full
 * reset, next to its size, its read problems and, on beta builds, a way into the file explorer.
 * Taps on rows are ignored while working_ is set; a flow sets it at its start and its ending
 * method clears it. A forced synchronisation depends on the store: CloudKit synchronises in place,
 * while another store is disconnected and installed again. The callbacks hold the controller
 * weakly, so a flow does not keep a closed screen alive.
 */
#include "ui/sync/SettingiCloud_TroubleShooting.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "common/DoorNotifications.h"
#include "common/NSObject+Dispatch.h"
#include "items/CategoryInteractionController.h"
#include "items/TextFormat.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/UIActivityIndicatorView.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIProgressHUD.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "store/ContextObject.h"
#include "store/NSURL+file_information.h"
#include "sync/cloudkit/CloudKitContextObject.h"
#include "sync/cloudkit/SyncContextReset.h"
#include "sync/cloudkit/SyncParkedRecords.h"
#include "ui/auth/LoginPromptViewController.h"
#include "ui/common/UIViewController+util.h"

namespace kestrin {

namespace {

constexpr long kMainSection = 0;
// The beta section comes last, so leaving it out does not renumber the main section.
constexpr long kBetaSection = 1;

void postTroubleshootingRefresh() {
    platform::NSNotificationCenter::defaultCenter().postNotificationName(
        kRefreshDBNotification);
}

std::shared_ptr<platform::UITableViewCell> troubleshootingRow(const std::string& title,
                                               platform::UITableViewCellStyle style = platform::UITableViewCellStyle::Default) {
    auto cell = std::make_shared<platform::UITableViewCell>(style);
    cell->textLabel()->setText(platform::NSLocalizedString(title));
    return cell;
}

}  // namespace

SettingiCloud_TroubleShooting::SettingiCloud_TroubleShooting(SynchronizationSettingsServices services)
    : AdvancedTableViewController(platform::UITableViewStyle::Grouped), services_(std::move(services)) {}

SettingiCloud_TroubleShooting::~SettingiCloud_TroubleShooting() = default;

void SettingiCloud_TroubleShooting::viewDidLoad() {
    AdvancedTableViewController::viewDidLoad();
    // The rows are built once and kept: later updates write into these cells, and a tap is
    // recognised by comparing cell pointers.
    refreshCacheDBCell_ = troubleshootingRow("Force Synchronization");
    // This row needs the style with a value on the right, because the computed size is written
    // into its detail label.
    resetiCloudCell_ = troubleshootingRow("Reset Data", platform::UITableViewCellStyle::Value1);
    resetiCloudCell_->textLabel()->setTextColor(platform::UIColor::redColor());
    fileExplorerCell_ = troubleshootingRow("Explore iCloud Files");
    fileExplorerCell_->setAccessoryType(platform::UITableViewCellAccessoryType::DisclosureIndicator);
    refreshCellStatus();
    // Stands in until viewDidAppear starts the computation and showSize replaces it.
    resetiCloudCell_->detailTextLabel()->setText(platform::NSLocalizedString(kCalculatingSize));
    std::weak_ptr<SettingiCloud_TroubleShooting> weak = sharedAs<SettingiCloud_TroubleShooting>();
    auto& center = platform::NSNotificationCenter::defaultCenter();
    activityObserver_ = center.addObserverForName(kActivityNotification, nullptr,
                                                  [weak](const platform::NSNotification& note) {
                                                      // A note without the key, or with a value that is
                                                      // not a boolean, counts as not visible and so
                                                      // removes the indicator.
                                                      const bool visible =
                                                          note.userInfo[kActivityVisibleKey].boolean().value_or(false);
                                                      if (auto self = weak.lock()) self->refreshForceSynchCell(visible);
                                                  });
    lockObserver_ = center.addObserverForName(kLockDoorWillCloseNotification, nullptr,
                                              [weak](const platform::NSNotification&) {
                                                  if (auto self = weak.lock()) self->lockDoorWillClose();
                                              });
}

void SettingiCloud_TroubleShooting::viewDidAppear(bool animated) {
    AdvancedTableViewController::viewDidAppear(animated);
    // Measured at each appearance, so returning from the file explorer shows what was changed
    // there.
    refreshiCloudSize();
}

void SettingiCloud_TroubleShooting::refreshCellStatus() {
    // The rows of the layout without a behaviour of their own are not built.
}

void SettingiCloud_TroubleShooting::showSize(const std::string& text) {
    if (resetiCloudCell_) resetiCloudCell_->detailTextLabel()->setText(text);
    // The reload also makes the table ask for its footers again, so the text about read problems
    // is renewed together with the size.
    tableView()->reloadData();
}

void SettingiCloud_TroubleShooting::refreshiCloudSize() {
    auto store = context();
    const std::filesystem::path root = store ? store->contextRootDirectoryPath() : std::filesystem::path();
    // Without a store or a root path there is nothing to measure; the empty text takes the place
    // of the calculating notice.
    if (root.empty()) return showSize(std::string());
    // One computation at a time: a request while one runs is served once it ends.
    if (sizeComputing_) {
        // Requests made meanwhile collapse into one: three calls during a running computation lead
        // to a single further run, which sees the latest state.
        sizeWanted_ = true;
        return;
    }
    sizeComputing_ = true;
    std::weak_ptr<SettingiCloud_TroubleShooting> weak = sharedAs<SettingiCloud_TroubleShooting>();
    // Walking a large folder takes time, so it happens in the background. The block works on its
    // own copy of the path and touches no member; the result returns to the main queue before
    // flags or cells change.
    Dispatch::dispatchAsyncBackgroundDefault([weak, root] {
        const std::string text = file_information::formatSize(file_information::getDirectoryFileSize(root));
        Dispatch::dispatchAsyncMain([weak, text] {
            auto self = weak.lock();
            if (!self) return;
            // Has to be cleared before the waiting request is served; otherwise refreshiCloudSize
            // would find a computation running, mark itself wanted again and return.
            self->sizeComputing_ = false;
            self->showSize(text);
            if (self->sizeWanted_) {
                // Cleared before the new run starts. Left set, it would make the end of that run
                // start another one, without end.
                self->sizeWanted_ = false;
                self->refreshiCloudSize();
            }
        });
    });
}

void SettingiCloud_TroubleShooting::refreshForceSynchCell(bool visible) {
    if (!refreshCacheDBCell_) return;
    // A null view takes the indicator away again.
    refreshCacheDBCell_->setAccessoryView(visible ? activityView() : nullptr);
}

void SettingiCloud_TroubleShooting::lockDoorWillClose() {
    if (!currentHUD_) return;
    // Hidden without animation, so the HUD is gone at once when the lock closes. The flow itself
    // goes on: with the pointer dropped, later progress is ignored and the ending method skips its
    // HUD part.
    currentHUD_->hide(false);
    currentHUD_.reset();
}

std::string SettingiCloud_TroubleShooting::textForProgress(double progress) {
    char text[32];
    // The cast cuts off the fraction: 0.426 gives "42 %" and 0.999 gives "99 %", so "100 %"
    // appears only once the progress reaches 1. The buffer has room for the longest int with its
    // sign.
    std::snprintf(text, sizeof text, "%i %%", static_cast<int>(progress * 100.0));
    return text;
}

// Puts the problems into one text, the damaged service first. A damaged service with three
// unreadable items gives two sentences with a blank line between them; an intact service with none
// gives no value, which the footer methods take as no footer text.
std::optional<std::string> SettingiCloud_TroubleShooting::textForReadProblems(std::size_t unreadableItems,
                                                                              bool serviceDamaged) {
    std::vector<std::string> sentences;
    if (serviceDamaged) sentences.push_back(platform::NSLocalizedString(kServiceDamagedMessage));
    // One item has a sentence of its own, since the format with a number is worded for several.
    if (unreadableItems == 1) {
        sentences.push_back(platform::NSLocalizedString(kOneUnreadableItemMessage));
    } else if (unreadableItems > 1) {
        sentences.push_back(TextFormat::fillFormat(platform::NSLocalizedString(kUnreadableItemsMessageFormat),
                                                   {std::to_string(unreadableItems)}));
    }
    if (sentences.empty()) return std::nullopt;
    std::string text = sentences.front();
    for (std::size_t i = 1; i < sentences.size(); ++i) text += "\n\n" + sentences[i];
    return text;
}

std::optional<std::string> SettingiCloud_TroubleShooting::readProblemsText() const {
    // Only a CloudKit store with a sync engine can report these problems; for another store, or
    // none, the cast or the engine is null and there is no text.
    auto cloudKit = std::dynamic_pointer_cast<CloudKitContextObject>(context());
    const auto& engine = cloudKit ? cloudKit->syncEngine() : nullptr;
    if (!engine) return std::nullopt;
    return textForReadProblems(engine->parkedRecords().count(), engine->isServiceDamaged());
}

std::shared_ptr<platform::UILabel> SettingiCloud_TroubleShooting::readProblemsLabel(const std::string& text) {
    // Clamped at zero, because a table that has no width yet would otherwise give a negative one.
    const double width = std::max(0.0, tableView()->bounds().size.width - 2 * kFooterSideMargin);
    auto label = std::make_shared<platform::UILabel>(platform::CGRectMake(kFooterSideMargin, kFooterVerticalMargin, width, 0));
    label->setNumberOfLines(0);
    label->setLineBreakMode(platform::NSLineBreakMode::ByWordWrapping);
    label->setFont(platform::UIFont::systemFontOfSize(13));
    label->setTextColor(platform::UIColor{0.43, 0.43, 0.45, 1});
    label->setText(text);
    // The height is not known until the text is set, so the label starts with height 0 and is
    // measured at its fixed width with ample height. Rounding up, for example 31.2 to 32, keeps
    // the last line from being clipped.
    const auto size = label->sizeThatFits(platform::CGSizeMake(width, 10000));
    label->setFrame(platform::CGRectMake(kFooterSideMargin, kFooterVerticalMargin, width, std::ceil(size.height)));
    return label;
}

std::shared_ptr<platform::UIView> SettingiCloud_TroubleShooting::tableViewViewForFooterInSection(platform::UITableView&,
                                                                                               long section) {
    const auto text = section == kMainSection ? readProblemsText() : std::nullopt;
    if (!text) return nullptr;
    auto label = readProblemsLabel(*text);
    // The footer is as tall as the label plus a margin above and below.
    // tableViewHeightForFooterInSection does the same sum, and the two have to change together.
    auto footer = std::make_shared<platform::UIView>(platform::CGRectMake(
        0, 0, tableView()->bounds().size.width, label->frame().size.height + 2 * kFooterVerticalMargin));
    footer->setBackgroundColor(platform::UIColor::clearColor());
    footer->addSubview(label);
    return footer;
}

// Builds the same label as the footer view just to measure it, so the reserved height fits the
// text. Sections without a text keep the base class's height.
double SettingiCloud_TroubleShooting::tableViewHeightForFooterInSection(platform::UITableView& table, long section) {
    const auto text = section == kMainSection ? readProblemsText() : std::nullopt;
    if (!text) return AdvancedTableViewController::tableViewHeightForFooterInSection(table, section);
    return readProblemsLabel(*text)->frame().size.height + 2 * kFooterVerticalMargin;
}

void SettingiCloud_TroubleShooting::done() { dismiss(); }

long SettingiCloud_TroubleShooting::numberOfSectionsOfContent(platform::UITableView&) {
    // The beta check is an optional callback; when it is not set, the build counts as not beta and
    // the explorer row is left out.
    return services_.isBetaBuild && services_.isBetaBuild() ? 2 : 1;
}

long SettingiCloud_TroubleShooting::numberOfRowsOfContent(platform::UITableView&, long section) {
    if (section == kMainSection) return 2;
    return section == kBetaSection ? 1 : 0;
}

std::shared_ptr<platform::UITableViewCell> SettingiCloud_TroubleShooting::cellOfContent(
    platform::UITableView&, const platform::NSIndexPath& indexPath) {
    if (indexPath.section == kBetaSection) return fileExplorerCell_;
    // Row 0 is the synchronisation and another row is the reset. This relies on the row count of
    // two given above, so a new row needs a change in both methods.
    return indexPath.row == 0 ? refreshCacheDBCell_ : resetiCloudCell_;
}

void SettingiCloud_TroubleShooting::tableViewDidSelectRowAtIndexPath(platform::UITableView& table,
                                                                    const platform::NSIndexPath& indexPath) {
    auto cell = cellOfContent(table, indexPath);
    // Deselected before the check below, so a tap that is ignored does not leave the row
    // highlighted.
    table.deselectRowAtIndexPath(indexPath, true);
    // A flow under way takes no second one.
    if (working_) return;
    // Compares cells, not row numbers, so the order of the rows is decided in cellOfContent alone.
    if (cell == resetiCloudCell_) return confirmReset();
    if (cell == refreshCacheDBCell_) return forceSynchronization();
    if (cell == fileExplorerCell_ && !performSegueWithIdentifier(kExploreFileSegue, platform::UISender{}))
        DDLogInfo("The iCloud file explorer is not available");
}

// ---- Reset ----

void SettingiCloud_TroubleShooting::confirmReset() {
    auto store = context();
    // Decides only the name used in the question; with no store it reads "iCloud". The reset looks
    // at the store again for itself.
    const bool cloudKit = store && store->isCloudKit();
    auto alert = platform::UIAlertController::alertControllerWithTitle(
        platform::NSLocalizedString("Warning"),
        TextFormat::fillFormat(platform::NSLocalizedString(kResetConfirmationFormat), {cloudKit ? "CloudKit" : "iCloud"}),
        platform::UIAlertControllerStyle::Alert);
    alert->addAction(platform::UIAlertAction::actionWithTitle(platform::NSLocalizedString("No"),
                                                              platform::UIAlertActionStyle::Cancel, nullptr));
    std::weak_ptr<SettingiCloud_TroubleShooting> weak = sharedAs<SettingiCloud_TroubleShooting>();
    alert->addAction(platform::UIAlertAction::actionWithTitle(
        platform::NSLocalizedString("Yes"), platform::UIAlertActionStyle::Destructive, [weak](platform::UIAlertAction&) {
            // Nothing is deleted before this answer; the "No" action has no handler and just
            // closes the alert.
            if (auto self = weak.lock()) self->reset();
        }));
    presentViewController(alert, true);
}

void SettingiCloud_TroubleShooting::reset() {
    // Set before the HUD is requested, because the work starts in the HUD's callback and a second
    // tap could come in between.
    working_ = true;
    std::weak_ptr<SettingiCloud_TroubleShooting> weak = sharedAs<SettingiCloud_TroubleShooting>();
    util::displayHUDIndicatorWithText(platform::NSLocalizedString("iCloud Reset"),
                                      [weak](const std::shared_ptr<platform::UIProgressHUD>& hud) {
        auto self = weak.lock();
        // If the screen is gone by the time the HUD is up, the reset stops here with no data
        // touched.
        if (!self) {
            if (hud) hud->hide(true);
            return;
        }
        // Looked up at this point, so the reset works on the store in use when the deletion
        // starts.
        auto store = self->context();
        auto cloudKit = std::dynamic_pointer_cast<CloudKitContextObject>(store);
        if (cloudKit && cloudKit->isCloudKit()) {
            // The service's data goes first; the local copy only once it went.
            cloudKit->resetRemoteCloudKitAccountWithCompletion([weak, hud, cloudKit](bool deleted) {
                // A failed remote deletion ends the reset with the local copy still in place.
                if (!deleted) {
                    if (auto self = weak.lock()) self->resetEnded(hud, false);
                    else if (hud) hud->hide(true);
                    return;
                }
                // The shared pointer captured by the callback keeps the store alive for this
                // second step, so the local removal also runs when the screen has closed in the
                // meantime; then only the HUD is left to hide. Passing false means that the
                // categories are not kept.
                cloudKit->disconnectFromServerKeepingCategories(false, [weak, hud](bool removed) {
                    if (auto self = weak.lock()) self->resetEnded(hud, removed);
                    else if (hud) hud->hide(true);
                });
            });
            return;
        }
        // An iCloud Drive store stays linked, without categories. No store: nothing to delete.
        const bool deleted = store ? SyncContextReset::deleteAllCategories(*store) : true;
        // With no store this reports success, so the screen closes as it does after a real reset.
        self->resetEnded(hud, deleted);
    });
}

void SettingiCloud_TroubleShooting::resetEnded(const std::shared_ptr<platform::UIProgressHUD>& hud, bool success) {
    working_ = false;
    // Posted after a failure too, because a reset can stop halfway: with the remote data deleted
    // and the disconnect failed, listeners still have something to reread.
    postTroubleshootingRefresh();
    if (hud) hud->hide(true);
    if (!success) {
        util::displayInformationMessage(*this, platform::NSLocalizedString(kResetFailedMessage));
        // The size may have changed even though the reset failed, so it is measured again; after a
        // success the screen is left and needs no figure.
        refreshiCloudSize();
        return;
    }
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

// ---- Forced synchronisation ----

void SettingiCloud_TroubleShooting::forceSynchronization() {
    auto store = context();
    // Returns before working_ is set, so a tap without a store does not block later ones.
    if (!store) return;
    working_ = true;
    const bool cloudKit = store->isCloudKit();
    std::weak_ptr<SettingiCloud_TroubleShooting> weak = sharedAs<SettingiCloud_TroubleShooting>();
    // Held weakly while the HUD comes up, so a store released in that time is not kept alive or
    // synchronised.
    std::weak_ptr<ContextObject> weakStore = store;
    util::displayDeterminateCircularHUDIndicatorWithText(
        textForProgress(0), platform::NSLocalizedString("Synchronization") + "...",
        [weak, weakStore, cloudKit](const std::shared_ptr<platform::UIProgressHUD>& hud) {
            auto self = weak.lock();
            auto store = weakStore.lock();
            if (!self || !store) {
                if (hud) hud->hide(true);
                // synchronizationEnded is not reached on this path, so the flag is cleared here;
                // otherwise the rows would stay blocked.
                if (self) self->working_ = false;
                return;
            }
            // Stored before either flow starts, because rebuildICloudDrive can end at once, for
            // example on unsent changes, and synchronizationEnded hides only the HUD it finds
            // here.
            self->currentHUD_ = hud;
            if (cloudKit) self->forceCloudKit(store);
            else self->rebuildICloudDrive(store);
        });
}

void SettingiCloud_TroubleShooting::setHUDProgress(double progress) {
    // Progress can still arrive after the lock has closed the HUD or the flow has ended; it is
    // then dropped.
    if (!currentHUD_) return;
    currentHUD_->setProgress(static_cast<float>(progress));
    currentHUD_->setLabelText(textForProgress(progress));
}

void SettingiCloud_TroubleShooting::forceCloudKit(const std::shared_ptr<ContextObject>& store) {
    std::weak_ptr<SettingiCloud_TroubleShooting> weak = sharedAs<SettingiCloud_TroubleShooting>();
    // The local data stays in place on this path. The completion carries no reason, so a failure
    // shows the general message.
    store->forceContextSyncWithProgress(
        [weak](double progress) {
            if (auto self = weak.lock()) self->setHUDProgress(progress);
        },
        [weak](bool success) {
            if (auto self = weak.lock()) self->synchronizationEnded(success, std::nullopt);
        });
}

void SettingiCloud_TroubleShooting::rebuildICloudDrive(const std::shared_ptr<ContextObject>& store) {
    // Removing the local data would lose what has not reached iCloud Drive yet.
    if (services_.hasUnsentChanges && services_.hasUnsentChanges(*store))
        return synchronizationEnded(false, platform::NSLocalizedString(kUnsentChangesMessage));
    // Checked before the disconnect, since without an installer the local data would be removed
    // with nothing to bring it back.
    if (!services_.installer) return synchronizationEnded(false, std::nullopt);
    std::weak_ptr<SettingiCloud_TroubleShooting> weak = sharedAs<SettingiCloud_TroubleShooting>();
    store->disconnectFromServerKeepingCategories(false, [weak](bool removed) {
        auto self = weak.lock();
        if (!self) return;
        // Posted before the new installation begins, so listeners can drop the removed items
        // without waiting for it to finish.
        postTroubleshootingRefresh();
        // The installer runs only after a successful removal; otherwise it would start on top of
        // the old local data.
        if (!removed) return self->synchronizationEnded(false, std::nullopt);
        // The installer reports through the same two paths as a CloudKit synchronisation, and its
        // message, when there is one, replaces the general failure text.
        self->services_.installer->reinstall(
            SynchronizationInstallType::ICloudDrive, self->navigationController(),
            [weak](double progress) {
                if (auto self = weak.lock()) self->setHUDProgress(progress);
            },
            [weak](bool success, std::optional<std::string> message) {
                if (auto self = weak.lock()) self->synchronizationEnded(success, message);
            });
    });
}

void SettingiCloud_TroubleShooting::synchronizationEnded(bool success, const std::optional<std::string>& message) {
    working_ = false;
    if (currentHUD_) {
        // A success leaves "100 %" readable a moment before the HUD goes.
        if (success) {
            // Has to come before the pointer is reset below, since setHUDProgress does nothing
            // without a HUD.
            setHUDProgress(1.0);
            currentHUD_->hideAfterDelay(true, kDoneDisplaySeconds);
        } else {
            currentHUD_->hide(true);
        }
        // The HUD finishes its delayed hiding by itself. Dropping the pointer now keeps late
        // progress from overwriting "100 %" during the delay.
        currentHUD_.reset();
    }
    if (!success) {
        util::displayInformationMessage(*this, message.value_or(platform::NSLocalizedString(kSynchronizationFailedMessage)));
        // A rebuild that failed after the disconnect leaves less on the device than before, so the
        // size is measured again.
        refreshiCloudSize();
        return;
    }
    // Only a success leaves the screen; without a navigation controller it stays open.
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

}  // namespace kestrin
