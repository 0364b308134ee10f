/*
 * Offers four file actions on one item, url_, and carries them out through root_. A tap is matched
 * to its cell, run raises the progress display and makes the file call from its callback, and
 * finish clears the busy flag, reloads the table and reports a failure. working_ spans that whole
 * path, so one action runs at a time. url_ has to be set before viewDidLoad, which takes the title
 * from it; without root_ the footer is empty and taps start nothing.
 */
#include "ui/sync/SettingiCloud_FileActionsViewController.h"

#include <algorithm>

#include "items/TextFormat.h"
#include "platform/foundation/NSBundle.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIProgressHUD.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "settings/UIFont+kestrin.h"
#include "sync/icloud-dropbox/FileExplorerRoot.h"
#include "ui/common/UIViewController+util.h"
#include "ZMExtensions/UIViewController+Alerts.h"

namespace kestrin {

namespace {

// The title is translated when the cell is created, so a cell keeps that wording for its whole
// life.
std::shared_ptr<platform::UITableViewCell> actionCell(const char* title) {
    auto cell = std::make_shared<platform::UITableViewCell>(platform::UITableViewCellStyle::Default,
                                                            SettingiCloud_FileActionsViewController::kCellIdentifier);
    cell->textLabel()->setText(platform::NSLocalizedString(title));
    return cell;
}

}  // namespace

// The cells are made here, before any view loads, and kept. Taps are told apart by comparing these
// pointers, so a cell built anew for each request would match no action.
SettingiCloud_FileActionsViewController::SettingiCloud_FileActionsViewController()
    : AdvancedTableViewController(platform::UITableViewStyle::Grouped),
      forceDownload_(actionCell(kDownloadTitle)),
      evict_(actionCell(kEvictTitle)),
      delete_(actionCell(kDeleteTitle)),
      exportToiTunesSharing_(actionCell(kExportTitle)) {}

void SettingiCloud_FileActionsViewController::viewDidLoad() {
    AdvancedTableViewController::viewDidLoad();
    setTitle(url_.filename().string());
}

// Fixes the order of the rows and nothing else, since the action follows the cell. Row 3 and
// anything above it gives the export cell.
std::shared_ptr<platform::UITableViewCell> SettingiCloud_FileActionsViewController::cellOfContent(
    platform::UITableView&, const platform::NSIndexPath& indexPath) {
    switch (indexPath.row) {
        case 0: return forceDownload_;
        case 1: return evict_;
        case 2: return delete_;
        default: return exportToiTunesSharing_;
    }
}

// Breaks the item's detail text at " - " and drops blank lines: "A - B" becomes "A" and "B" on two
// lines.
std::string SettingiCloud_FileActionsViewController::footerText() const {
    if (!root_) return "";
    // One fact a line, without the list's line mark.
    const std::string text = TextFormat::replaceAll(TextFormat::replaceAll(root_->detailText(url_), "/n", ""), " - ", "\n");
    std::string lines;
    size_t start = 0;
    // The <= lets the last piece through without a closing newline. For "a\n \nb", of size 5,
    // start goes 0, 2, 4 and then 6, which ends the loop; the blank middle piece is dropped and
    // the result is "a\nb". An empty text makes one pass and gives an empty result.
    while (start <= text.size()) {
        // find gives npos when no newline is left; min turns that into the end of the text.
        const auto end = std::min(text.find('\n', start), text.size());
        const auto line = text.substr(start, end - start);
        // The newline goes in front of each line but the first, so the footer neither starts nor
        // ends with an empty line.
        if (line.find_first_not_of(' ') != std::string::npos) lines += (lines.empty() ? "" : "\n") + line;
        start = end + 1;
    }
    return lines;
}

// Built anew at each request, so the reload in finish also brings the text up to date after an
// action.
std::shared_ptr<platform::UIView> SettingiCloud_FileActionsViewController::tableViewViewForFooterInSection(
    platform::UITableView&, long) {
    const double width = view()->bounds().size.width;
    auto footer = std::make_shared<platform::UIView>(platform::CGRectMake(0, 0, width, kFooterHeight));
    // Leaves 15 points at each side and 6 above and below: a view 320 wide gives a label 290 wide.
    auto label = std::make_shared<platform::UILabel>(platform::CGRectMake(15, 6, width - 30, kFooterHeight - 12));
    // Zero means no limit on the number of lines, which the one-fact-a-line text needs.
    label->setNumberOfLines(0);
    label->setFont(customPreferredFontWithTextStyle(platform::UIFontTextStyleFootnote));
    label->setTextColor(platform::UIColor::grayColor());
    label->setText(footerText());
    footer->addSubview(label);
    return footer;
}

void SettingiCloud_FileActionsViewController::tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView,
                                                                               const platform::NSIndexPath& indexPath) {
    const auto cell = cellOfContent(tableView, indexPath);
    if (cell == forceDownload_) run(Action::Download);
    else if (cell == evict_) run(Action::Evict);
    else if (cell == delete_) run(Action::Delete);
    else if (cell == exportToiTunesSharing_) run(Action::Export);
    // Done for every tap, also when run turned it down, so no row stays highlighted.
    tableView.deselectRowAtIndexPath(indexPath, true);
}

void SettingiCloud_FileActionsViewController::run(Action action) {
    // A second tap during an action is dropped, not queued, so two actions cannot overlap on the
    // same item.
    if (working_ || !root_) return;
    working_ = true;
    const char* text = action == Action::Download ? kDownloadingText
                       : action == Action::Evict  ? kEvictingText
                       : action == Action::Delete ? kDeletingText
                                                  : kExportingText;
    std::weak_ptr<SettingiCloud_FileActionsViewController> weak = sharedAs<SettingiCloud_FileActionsViewController>();
    util::displayHUDIndicatorWithText(platform::NSLocalizedString(text),
                                      [weak, action](const std::shared_ptr<platform::UIProgressHUD>& hud) {
                                          // If the screen has gone before this callback runs, the
                                          // action is not started and the item stays as it was.
                                          auto self = weak.lock();
                                          if (!self) return;
                                          std::string failure;
                                          bool done = false;
                                          switch (action) {
                                              case Action::Download:
                                                  done = self->root_->startDownloading(self->url_, &failure);
                                                  break;
                                              case Action::Evict:
                                                  done = self->root_->evict(self->url_, &failure);
                                                  break;
                                              case Action::Delete:
                                                  done = self->root_->removeItem(self->url_, &failure);
                                                  break;
                                              case Action::Export:
                                                  done = self->root_->exportToFileSharing(self->url_, &failure);
                                                  break;
                                          }
                                          // Reached after every action, successful or not, because
                                          // finish is what frees working_ for the next tap.
                                          self->finish(hud, action, done, failure);
                                      });
}

void SettingiCloud_FileActionsViewController::finish(const std::shared_ptr<platform::UIProgressHUD>& hud,
                                                     Action action, bool done, const std::string& failure) {
    working_ = false;
    if (hud) hud->hide(action != Action::Delete);
    // Makes the table ask for its footer again, which then describes the item as the action left
    // it.
    if (auto table = tableView()) table->reloadData();
    if (done) {
        // Success forgets an earlier failure, while an action that ends without success and
        // without a text leaves it in place.
        lastFailure_.reset();
        // After a deletion there is no item left to act on, so the screen leaves the navigation
        // stack; a failed deletion stays here.
        if (action == Action::Delete) {
            if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
        }
        return;
    }
    // An item the action does not apply to (an eviction outside iCloud) is left alone quietly.
    if (failure.empty()) return;
    // Kept as well as shown. The text appears just as root_ gave it; only the alert's title is
    // translated.
    lastFailure_ = failure;
    zm::showAlert(*this, platform::NSLocalizedString(kErrorTitle), failure);
}

}  // namespace kestrin
