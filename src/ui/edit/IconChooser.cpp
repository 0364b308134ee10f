/*
 * Finds the icon pictures in the app's bundle and lists them by file name. Loading the view fills
 * the name list unless one was set beforehand, and the row count, the cells and the tap handler
 * all index that one list. A tap stores the chosen name first and calls the delegate second, so
 * the delegate can read it back from the chooser.
 */
#include "ui/edit/IconChooser.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "media/iOSMacImage.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/UnicodeText.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "ui/edit/IconChooserDelegate.h"

namespace kestrin {

std::vector<std::string> IconChooser::iconTypeNamesInBundle() {
    std::vector<std::string> names;
    std::error_code error;
    const auto folder = platform::NSBundle::mainBundle().resourcePath();
    // The error_code overloads do not throw for a missing or unreadable folder: the loop ends and
    // the names found so far are returned.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        // Only the extension is lowercased: "IconTypeA.PNG" passes here and below, while
        // "icontypeA.png" fails the next test.
        if (platform::unicode::lowercase(it->path().extension().string()) != ".png") continue;
        if (name.find("IconType") == std::string::npos || name.find("2x") != std::string::npos) continue;
        names.push_back(name);
    }
    // The folder's own order varies between file systems; sorted, the list is stable.
    std::sort(names.begin(), names.end());
    return names;
}

void IconChooser::viewDidLoad() {
    platform::assertMainQueue();
    platform::UITableViewController::viewDidLoad();
    clearsSelectionOnViewWillAppear = false;
    // An empty list set beforehand counts as not set and is filled from the bundle too.
    if (icons_.empty()) icons_ = iconTypeNamesInBundle();
}

long IconChooser::tableViewNumberOfRowsInSection(platform::UITableView&, long) {
    return static_cast<long>(icons_.size());
}

std::shared_ptr<platform::UITableViewCell> IconChooser::tableViewCellForRowAtIndexPath(
    platform::UITableView& tableView, const platform::NSIndexPath& path) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) cell = std::make_shared<platform::UITableViewCell>(platform::UITableViewCellStyle::Default, kCellIdentifier);
    // The sign is tested before the cast, since -1 as a size_t would be a huge number.
    if (path.row < 0 || static_cast<size_t>(path.row) >= icons_.size()) return cell;
    const std::string& name = icons_[static_cast<size_t>(path.row)];
    cell->imageView()->setImage(iOSMacImage::imageNamed(name));
    cell->textLabel()->setText(name);
    return cell;
}

void IconChooser::tableViewDidSelectRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath& path) {
    platform::assertMainQueue();
    if (path.row < 0 || static_cast<size_t>(path.row) >= icons_.size()) return;
    selectedIcon_ = icons_[static_cast<size_t>(path.row)];
    if (auto d = delegate_.lock()) d->iconChooserFinishedSelecting(*this);
}

}  // namespace kestrin
