/*
 * Lists the categories of the data source's section 0 and imports the pending share into the one
 * tapped. Rows, cells and the selection each query the data source again, as no category list is
 * cached here. A tap runs the import in the HUD's callback, closes the flow and then announces the
 * refresh, while Cancel forgets the share and closes without importing. The end of item sharing is
 * posted when the view disappears, which covers both exits.
 */
#include "ui/sharing/SharingChooseCategoryViewController.h"

#include "items/CategoryInteractionController.h"
#include "items/SectionCategoryDataSource.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIProgressHUD.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "ui/common/UIViewController+util.h"
#include "ui/sharing/SharingImportStoryboard.h"
#include "ui/sharing/SharingSendSteps.h"

namespace kestrin {

// The receiver must not be null, as it is used unchecked. A null data source is accepted and gives
// an empty list, so no cell or selection follows from it.
SharingChooseCategoryViewController::SharingChooseCategoryViewController(
    std::shared_ptr<SharingReceiver> receiver, std::shared_ptr<SectionCategoryDataSource> dataSource)
    : AdvancedTableViewController(platform::UITableViewStyle::Plain),
      receiver_(std::move(receiver)),
      dataSource_(std::move(dataSource)) {}

void SharingChooseCategoryViewController::viewDidLoad() {
    AdvancedTableViewController::viewDidLoad();
    navigationItem()->setTitle(platform::NSLocalizedString(kTitle));
    auto cancel = std::make_shared<platform::UIBarButtonItem>(platform::UIBarButtonSystemItem::Cancel);
    // The button is held by this screen's navigation item, so its handler refers back weakly to
    // avoid an ownership cycle.
    std::weak_ptr<SharingChooseCategoryViewController> weak = sharedAs<SharingChooseCategoryViewController>();
    cancel->setTargetAction({}, "cancelClicked:", [weak](platform::UIBarButtonItem&) {
        if (auto self = weak.lock()) self->cancelClicked();
    });
    navigationItem()->setLeftBarButtonItem(cancel);
    // Without a back button, the exits offered here are Cancel and choosing a category, and each
    // of them closes the flow itself.
    navigationItem()->setHidesBackButton(true);
}

void SharingChooseCategoryViewController::viewWillDisappear(bool animated) {
    AdvancedTableViewController::viewWillDisappear(animated);
    // UIKit also calls this when another full-screen controller covers the view, so the
    // notification does not by itself prove that the flow was closed.
    platform::NSNotificationCenter::defaultCenter().postNotificationName(SharingSendSteps::kEndItemSharing);
}

long SharingChooseCategoryViewController::numberOfRowsOfContent(platform::UITableView&, long) {
    return dataSource_ ? static_cast<long>(dataSource_->categoryICsForSectionIndex(0).size()) : 0;
}

std::shared_ptr<platform::UITableViewCell> SharingChooseCategoryViewController::cellOfContent(
    platform::UITableView& tableView, const platform::NSIndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    // The Value1 style puts the detail label at the right edge, where the item count goes.
    if (!cell) cell = std::make_shared<platform::UITableViewCell>(platform::UITableViewCellStyle::Value1, kCellIdentifier);
    cell->setSelectionStyle(platform::UITableViewCellSelectionStyle::Gray);
    // The list is held in a local so that the category reference taken below stays valid, and the
    // row is checked against this list rather than the earlier row count.
    const auto categories = dataSource_->categoryICsForSectionIndex(0);
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(categories.size())) return cell;
    const auto& category = categories[indexPath.row];
    cell->textLabel()->setText(category->localizedName().value_or(""));
    cell->detailTextLabel()->setText(std::to_string(category->itemCount()));
    return cell;
}

void SharingChooseCategoryViewController::tableViewDidSelectRowAtIndexPath(platform::UITableView&,
                                                                           const platform::NSIndexPath& indexPath) {
    std::weak_ptr<SharingChooseCategoryViewController> weak = sharedAs<SharingChooseCategoryViewController>();
    // The section is fixed to 0, the one the rows were built from: a tap on row 2 looks up {0, 2}.
    const platform::NSIndexPath path{0, indexPath.row};
    util::displayHUDIndicatorWithText(platform::NSLocalizedString(kImportingText),
                                      [weak, path](const std::shared_ptr<platform::UIProgressHUD>& hud) {
                                          auto self = weak.lock();
                                          // The screen may be gone when the callback runs. The
                                          // import is then skipped, but the HUD must still be
                                          // hidden or it would stay up.
                                          if (!self) {
                                              if (hud) hud->hide(false);
                                              return;
                                          }
                                          auto category = self->dataSource_->categoryICAtIndexPath(path);
                                          // A category that can no longer be found skips only the
                                          // import; the HUD still goes and the flow still closes.
                                          if (category) self->receiver_->importInCategory(category);
                                          if (hud) hud->hide(false);
                                          std::weak_ptr<platform::UIViewController> chooser = self;
                                          // The refresh is posted from the completion, so the
                                          // lists reload after the flow has closed. The screen is
                                          // held weakly until then, and the notification has a
                                          // null sender if it is already gone.
                                          SharingImportStoryboard::closeFlow(*self, [chooser] {
                                              auto me = chooser.lock();
                                              platform::NSNotificationCenter::defaultCenter().postNotificationName(
                                                  kRefreshDBNotification, me.get());
                                          });
                                      });
}

void SharingChooseCategoryViewController::cancelClicked() {
    // Nothing was imported, so the flow closes without a completion and no refresh is posted.
    receiver_->clearPendingShare();
    SharingImportStoryboard::closeFlow(*this);
}

}  // namespace kestrin
