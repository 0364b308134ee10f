/*
 * Runs a picture search from the search bar and lays the answer out in a table where one section
 * stands for one grid row of eight slots. The search button leads to runSearch, which marks the
 * request with a fresh token; the engine's callback returns through searchAnswered, which stores
 * the records and reloads the table. Cells and taps both read that one list, so a change to it
 * needs a reload to show. A tap becomes a record index again from two view tags, and a choice made
 * on the detail screen is passed up to this controller's own delegate.
 */
#include "ui/pictures/GoogleImageController.h"

#include <cmath>

#include "ZMExtensions/UIImageView+WebCache.h"
#include "crypto/CryptoHelper.h"
#include "media/GoogleImageMetadata.h"
#include "media/GoogleImageSearchEngine.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UISearchBar.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "ui/common/NavigationBarUtility.h"
#include "ui/pictures/GoogleImageControllerDelegate.h"
#include "ui/pictures/GoogleImageDetailController.h"

namespace kestrin {

using platform::NSLocalizedString;

namespace {

constexpr double kHeaderHeight = 44;
constexpr double kFooterHeight = 60;
// The platform's grouped-table background.
const platform::UIColor kGroupedBackground(0.937, 0.937, 0.957, 1);

}  // namespace

// Rounds up by adding seven before the whole-number division: 17 records give 24 / 8 = 3 rows, 16
// give 23 / 8 = 2. Zero or a negative count gives no rows.
long GoogleImageController::numberOfRows(long records) {
    if (records <= 0) return 0;
    return (records + kRecordsPerRow - 1) / kRecordsPerRow;
}

platform::CGRect GoogleImageController::slotFrame(long slot, double width) {
    const double s = width / 4;
    const long line = slot / 4;
    const long column = slot % 4;
    return platform::CGRectMake(s * double(column) + 4, s * double(line) + 4, s - 8, s - 8);
}

// Button tags start at 1, hence the minus one: tag 3 in row 2 stands for record 3 + 16 - 1 = 18.
// fillRow computes the same record as row x 8 + k with k = 2, so the two formulas must stay in
// step.
long GoogleImageController::recordIndex(long buttonTag, long row) { return buttonTag + row * kRecordsPerRow - 1; }

GoogleImageController::GoogleImageController() : platform::UITableViewController(platform::UITableViewStyle::Plain) {}

GoogleImageController::~GoogleImageController() = default;

// Slot frames are computed once, when a cell is created, so a width changed by rotation would
// leave the previews at their old size.
platform::UIInterfaceOrientationMask GoogleImageController::supportedInterfaceOrientations() {
    return platform::UIInterfaceOrientationMaskPortrait;
}

// Reads hideCancelButton_ and searchText_ while building the screen, so both must be set before
// the view loads. The preset text is only placed in the search bar; no search starts by itself.
void GoogleImageController::viewDidLoad() {
    platform::UITableViewController::viewDidLoad();
    // The closures below are kept by buttons the controller itself holds, so a strong pointer in
    // them would form a cycle and keep it alive.
    std::weak_ptr<GoogleImageController> weak = sharedAs<GoogleImageController>();
    if (!hideCancelButton_) {
        auto noImage = NavigationBarUtility::navigationBarButtonRedStyleWithTitle(
            NSLocalizedString("No image"), weak, "noImagePressed", [weak](platform::UIControl&) {
                if (auto me = weak.lock()) me->noImagePressed();
            });
        navigationItem()->setRightBarButtonItem(std::make_shared<platform::UIBarButtonItem>(noImage));
        auto cancel = std::make_shared<platform::UIBarButtonItem>(platform::UIBarButtonSystemItem::Cancel);
        cancel->setTargetAction(weak, "cancelPressed", [weak](platform::UIBarButtonItem&) {
            if (auto me = weak.lock()) me->cancelPressed();
        });
        navigationItem()->setLeftBarButtonItem(cancel);
    }
    setTitle("Google");

    const double width = view()->bounds().size.width;
    headerView_ = std::make_shared<platform::UIView>(platform::CGRectMake(0, 0, width, kHeaderHeight));
    headerView_->setBackgroundColor(kGroupedBackground);
    searchBar_ = std::make_shared<platform::UISearchBar>(platform::CGRectMake(0, 0, width, kHeaderHeight));
    searchBar_->setBackgroundColor(platform::UIColor::clearColor());
    searchBar_->setPlaceholder(NSLocalizedString("Search"));
    searchBar_->setDelegate(sharedAs<GoogleImageController>());
    searchBar_->setText(searchText_);
    headerView_->addSubview(searchBar_);
    tableView()->setTableHeaderView(headerView_);
    tableView()->allowsSelection = false;  // the previews are buttons

    noResultFooterView_ = std::make_shared<platform::UIView>(platform::CGRectMake(0, 0, width, kFooterHeight));
    noResultLabel_ = std::make_shared<platform::UILabel>(platform::CGRectMake(10, 0, width - 20, kFooterHeight));
    noResultLabel_->setText(NSLocalizedString("No result"));
    noResultLabel_->setTextAlignment(platform::NSTextAlignment::Center);
    noResultLabel_->setTextColor(platform::UIColor::grayColor());
    noResultFooterView_->addSubview(noResultLabel_);

    hostReach_ = platform::Reachability::reachabilityForInternetConnection();
    hostReach_->startNotifier();
    // The starting status is read here because the observer below only hears of later changes.
    lastNetStatus_ = hostReach_->currentReachabilityStatus();
    reachabilityObserver_ = platform::NSNotificationCenter::defaultCenter().addObserverForName(
        platform::kNetworkReachabilityChangedNotification, nullptr, [weak](const platform::NSNotification& note) {
            if (auto me = weak.lock()) me->reachabilityChanged(note);
        });
}

void GoogleImageController::viewDidAppear(bool animated) {
    platform::UITableViewController::viewDidAppear(animated);
    searchBar_->becomeFirstResponder();
}

void GoogleImageController::scrollViewWillBeginDragging(platform::UIScrollView&) {
    if (searchBar_) searchBar_->resignFirstResponder();
}

// A null footer takes the message off the table, while the view stays in noResultFooterView_ for
// the next time. The label's wording is the caller's task.
void GoogleImageController::showFooter(bool show) {
    tableView()->setTableFooterView(show ? noResultFooterView_ : nullptr);
}

void GoogleImageController::searchBarSearchButtonClicked(platform::UISearchBar& bar) {
    if (isSearching_) return;
    // Raised before runSearch because an empty text lowers it again inside that call; raising it
    // afterwards would leave the search button dead.
    isSearching_ = true;
    runSearch(bar.text());
    bar.resignFirstResponder();
}

void GoogleImageController::runSearch(const std::string& text) {
    // The token changes before the empty-text check, so searching for nothing also makes the
    // answer of a search still under way out of date.
    searchToken_ = CryptoHelper::getUUID();
    googleImagesMetadata_.clear();
    if (text.empty()) {
        showFooter(true);
        tableView()->reloadData();
        isSearching_ = false;
        return;
    }
    std::weak_ptr<GoogleImageController> weak = sharedAs<GoogleImageController>();
    // The callback carries its own copy, since searchToken_ may have moved on by the time the
    // answer comes.
    const std::string token = searchToken_;
    GoogleImageSearchEngine::findImagesWithImagesCount(text, -1, [weak, token](std::optional<Records> records, bool flag) {
        if (auto me = weak.lock()) me->searchAnswered(token, std::move(records), flag);
    });
}

// A value in records, even an empty list, means the search was answered; no value means it failed,
// and flag then picks the message. isSearching_ is lowered only for the current token, so a late
// answer cannot end the wait for a newer one.
void GoogleImageController::searchAnswered(const std::string& token, std::optional<Records> records, bool flag) {
    if (token != searchToken_) return;  // an older search: its answer is dropped
    if (records) {
        // An earlier failure or network loss may have left its own message in the label.
        noResultLabel_->setText(NSLocalizedString("No result"));
        googleImagesMetadata_ = std::move(*records);
    } else {
        noResultLabel_->setText(NSLocalizedString(flag ? "Google API is not responding" : "No internet available"));
        googleImagesMetadata_.clear();
    }
    showFooter(googleImagesMetadata_.empty());
    tableView()->reloadData();
    isSearching_ = false;
}

void GoogleImageController::reachabilityChanged(const platform::NSNotification&) {
    const auto status = platform::Reachability::reachabilityForInternetConnection()->currentReachabilityStatus();
    // When the network comes back the user searches again; only the status is kept.
    lastNetStatus_ = status;
    if (status != platform::NetworkStatus::NotReachable) return;
    googleImagesMetadata_.clear();
    noResultLabel_->setText(NSLocalizedString("No internet available"));
    showFooter(true);
    tableView()->reloadData();
}

// Each section holds a single table row, so path.section is the grid row in the cell code.
long GoogleImageController::numberOfSectionsInTableView(platform::UITableView&) {
    return numberOfRows(long(googleImagesMetadata_.size()));
}

// Two lines of slotFrame's tiles: 160 points at width 320.
double GoogleImageController::tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) {
    return view()->bounds().size.width / 2;
}

std::shared_ptr<platform::UITableViewCell> GoogleImageController::tableViewCellForRowAtIndexPath(
    platform::UITableView& tableView, const platform::NSIndexPath& path) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    // Subviews, frames and tap handlers are made once per cell; a reused cell only gets a new row
    // tag and new contents.
    if (!cell) {
        cell = std::make_shared<platform::UITableViewCell>(platform::UITableViewCellStyle::Default, kCellIdentifier);
        cell->setSelectionStyle(platform::UITableViewCellSelectionStyle::None);
        const double width = view()->bounds().size.width;
        std::weak_ptr<GoogleImageController> weak = sharedAs<GoogleImageController>();
        for (long k = 0; k < kRecordsPerRow; ++k) {
            const auto frame = slotFrame(k, width);
            auto imageView = std::make_shared<platform::UIImageView>(frame);
            imageView->setContentMode(platform::UIViewContentMode::ScaleAspectFit);
            imageView->setTag(kFirstImageViewTag + k);
            cell->contentView()->addSubview(imageView);
            auto button = platform::UIButton::buttonWithType(platform::UIButtonType::Custom);
            button->setFrame(frame);
            button->setTag(kFirstButtonTag + k);
            // The tap handler reads the row from the content view's tag when tapped, because a
            // reused cell moves to another row. The view is held weakly since it owns the button
            // that keeps the handler.
            std::weak_ptr<platform::UIView> content = cell->contentView();
            button->addTarget(
                weak, "imageButtonPressed:",
                [weak, content](platform::UIControl& sender) {
                    auto me = weak.lock();
                    auto row = content.lock();
                    if (me && row) me->slotTapped(sender.tag(), row->tag());
                },
                platform::UIControlEventTouchUpInside);
            cell->contentView()->addSubview(button);
        }
    }
    cell->contentView()->setTag(path.section);
    fillRow(*cell, path.section);
    return cell;
}

void GoogleImageController::fillRow(platform::UITableViewCell& cell, long row) {
    auto content = cell.contentView();
    for (long k = 0; k < kRecordsPerRow; ++k) {
        auto imageView = std::dynamic_pointer_cast<platform::UIImageView>(content->viewWithTag(kFirstImageViewTag + k));
        auto button = content->viewWithTag(kFirstButtonTag + k);
        if (!imageView || !button) continue;
        const long index = row * kRecordsPerRow + k;
        // The last row may run past the end of the list: with 3 records, row 0 shows slots 0 to 2
        // and hides the other five.
        const bool shown = index < long(googleImagesMetadata_.size());
        // A new load replaces the pending one of the slot.
        zm::setImageWithURL(imageView, shown ? googleImagesMetadata_[std::size_t(index)]->thumbURL : std::nullopt,
                            nullptr, 0, nullptr);
        imageView->setHidden(!shown);
        button->setHidden(!shown);
    }
}

void GoogleImageController::slotTapped(long buttonTag, long row) {
    // runSearch empties the list before the answer comes, while old cells may still be on screen;
    // a tap on one of them is ignored.
    if (googleImagesMetadata_.empty()) return;
    const long index = recordIndex(buttonTag, row);
    if (index < 0 || index >= long(googleImagesMetadata_.size())) return;
    auto detail = std::make_shared<GoogleImageDetailController>();
    detail->setDelegate(sharedAs<GoogleImageController>());
    detail->setImageMetadata(googleImagesMetadata_[std::size_t(index)]);
    detail->setPreferredContentSize({320, 416});
    if (auto navigation = navigationController()) navigation->pushViewController(detail, true);
}

void GoogleImageController::noImagePressed() {
    if (auto delegate = delegate_.lock()) delegate->googleImageControllerDismissWithIconeAtURL(*this, nullptr, std::nullopt);
}

void GoogleImageController::cancelPressed() {
    if (auto delegate = delegate_.lock()) delegate->googleImageControllerDismissWithCancel(*this);
}

// Only passes the choice up, with this controller as the sender; the detail screen is not popped
// here.
void GoogleImageController::googleImageDetailControllerChoosedImageAtURL(GoogleImageDetailController&,
                                                                        const std::shared_ptr<platform::UIImage>& image,
                                                                        const std::optional<std::string>& url) {
    if (auto delegate = delegate_.lock()) delegate->googleImageControllerDismissWithIconeAtURL(*this, image, url);
}

}  // namespace kestrin
