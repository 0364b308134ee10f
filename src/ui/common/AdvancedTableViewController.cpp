/*
 * Puts a table screen into a waiting or progress state and back, and translates the content its
 * subclasses supply. initWaiting and endWaiting are the shared core: the message wait adds the
 * title and the empty table on top of them, the progress form adds the bar. The state is kept in
 * flags, not in a count, so one endWaiting ends the look however many starts came before it. All
 * calls touch the navigation item and the table, so they belong on the main thread.
 */
#include "ui/common/AdvancedTableViewController.h"

#include "ZMExtensions/String+Extensions.h"
#include "common/NSObject+block.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIActivityIndicatorView.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIProgressView.h"
#include "platform/uikit/UITableViewCell.h"
#include "ui/common/UIViewController+util.h"

namespace {

// Seconds between the start of the old wait-and-run form and its run.
constexpr double kDeprecatedExecuteDelay = 0.1;

// A missing title stays missing, so a section without a header does not gain an empty one.
std::optional<std::string> localise(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return zm::localized(*text);
}

// Bar buttons may be absent or carry no title, an image button for example; both are left alone.
void localiseItemTitle(const std::shared_ptr<platform::UIBarButtonItem>& item) {
    if (item && item->title()) item->setTitle(zm::localized(*item->title()));
}

}  // namespace

AdvancedTableViewController::AdvancedTableViewController(platform::UITableViewStyle style)
    : platform::UITableViewController(style) {}

AdvancedTableViewController::~AdvancedTableViewController() {
    // A screen let go while it waits must not leave the app without touches.
    if (touchScreenDisabled_) {
        platform::NSNotificationCenter::defaultCenter().postNotificationName(kEnableTouchScreenNotification);
    }
}

void AdvancedTableViewController::setTouchScreenDisabled(bool disabled) {
    // Only a change is posted: two initWaiting calls in a row post one disable, and an endWaiting
    // without a wait posts nothing. The destructor relies on the same flag to know whether an
    // enable is still owed.
    if (touchScreenDisabled_ == disabled) return;
    touchScreenDisabled_ = disabled;
    platform::NSNotificationCenter::defaultCenter().postNotificationName(
        disabled ? kDisableTouchScreenNotification : kEnableTouchScreenNotification);
}

// A view can have only one superview, so the bar button and the selected row each need a spinner
// of their own.
std::shared_ptr<platform::UIActivityIndicatorView> AdvancedTableViewController::activityView() const {
    auto spinner = std::make_shared<platform::UIActivityIndicatorView>(platform::UIActivityIndicatorViewStyle::Gray);
    spinner->startAnimating();
    return spinner;
}

void AdvancedTableViewController::initWaiting() {
    setTouchScreenDisabled(true);
    auto item = navigationItem();
    // A nested wait keeps the button saved by the first: the spinner in place
    // now is not the screen's own.
    if (!waitingLook_) rightButton_ = item->rightBarButtonItem();
    waitingLook_ = true;
    item->setRightBarButtonItem(std::make_shared<platform::UIBarButtonItem>(activityView()));
    if (auto back = item->backBarButtonItem()) back->setEnabled(false);
    item->setBackButtonEnabled(false);
    auto table = tableView();
    if (auto selected = table->indexPathForSelectedRow()) {
        auto cell = table->cellForRowAtIndexPath(*selected);
        // A row with its own accessory view keeps it. In a nested wait the first spinner already
        // counts as one, so no second is made.
        if (cell && !cell->accessoryView()) cell->setAccessoryView(activityView());
    }
}

void AdvancedTableViewController::endWaiting() {
    auto item = navigationItem();
    if (waitingLook_ || isProgressing_ || isWaiting_) {
        item->setRightBarButtonItem(rightButton_);
        rightButton_.reset();
        waitingLook_ = false;
    }
    auto table = tableView();
    if (auto selected = table->indexPathForSelectedRow()) {
        table->deselectRowAtIndexPath(*selected, false);
        auto cell = table->cellForRowAtIndexPath(*selected);
        // Only a spinner is taken away, since initWaiting left any other accessory view in place.
        // A spinner that a subclass set as the row's own accessory would be removed too.
        if (cell && std::dynamic_pointer_cast<platform::UIActivityIndicatorView>(cell->accessoryView())) {
            cell->setAccessoryView(nullptr);
        }
    }
    setTouchScreenDisabled(false);
    if (auto back = item->backBarButtonItem()) back->setEnabled(true);
    item->setBackButtonEnabled(true);
    // Undoes the hiding done by initProgressBar; after a plain wait the button was not hidden by
    // this class.
    item->setHidesBackButton(false, true);
}

void AdvancedTableViewController::waitWithActivityIndicatorAndMessage(const std::string& message) {
    initWaiting();
    // Only the outermost wait keeps the screen's title.
    if (!isWaiting_) oldTitle_ = navigationItem()->title();
    // From here the table's answers are 0 sections and 0 rows. Nothing is reloaded here, so this
    // takes effect when the table next asks.
    isWaiting_ = true;
    setTitle(message);
}

void AdvancedTableViewController::stopWait() {
    endWaiting();
    // Remembered so that a stop without a wait leaves the title alone instead of replacing it with
    // the empty oldTitle_.
    const bool wasWaiting = isWaiting_;
    isWaiting_ = false;
    if (wasWaiting) navigationItem()->setTitle(oldTitle_);
    oldTitle_.reset();
}

void AdvancedTableViewController::initProgressBar() {
    initWaiting();
    navigationItem()->setHidesBackButton(true, true);
    isProgressing_ = true;
    // A second call while the bar exists adds no other bar; it only sets the progress back to 0
    // below.
    if (!progressBar_) {
        auto bar = std::make_shared<platform::UIProgressView>(platform::UIProgressViewStyle::Bar);
        const auto gray = platform::UIColor::grayColor();
        bar->trackTintColor = platform::UIColor::colorWithRed(gray.red, gray.green, gray.blue, 0.1);
        auto container = view();
        bar->progressTintColor = container->tintColor();
        // The width is taken once, from the view's bounds when the bar is made.
        bar->setFrame({{0, 0}, {container->bounds().size.width, 1}});
        container->addSubview(bar);
        progressBar_ = bar;
    }
    progressBar_->setProgress(0, false);
}

void AdvancedTableViewController::setProgress(double progress) {
    navigationItem()->setTitleView(titleView);
    // Without a bar, before initProgressBar or after removeTheProgressView, only the title view
    // above is set.
    if (progressBar_) progressBar_->setProgress(static_cast<float>(progress), true);
}

void AdvancedTableViewController::removeTheProgressView() {
    endWaiting();
    if (progressBar_) progressBar_->removeFromSuperview();
    progressBar_.reset();
    navigationItem()->setTitleView(nullptr);
    isProgressing_ = false;
}

void AdvancedTableViewController::dismiss() { dismissViewControllerAnimated(true); }

void AdvancedTableViewController::DEPRECATEDexecuteBlockWithWaitingMessage(std::function<void()> block,
                                                                          const std::string& message) {
    waitWithActivityIndicatorAndMessage(message);
    // The delayed block must not keep the screen alive: if the screen is released within the 0.1
    // s, neither stopWait nor the caller's block runs. shared_from_this needs the controller to be
    // owned by a shared_ptr already.
    std::weak_ptr<AdvancedTableViewController> weak =
        std::static_pointer_cast<AdvancedTableViewController>(shared_from_this());
    block::performBlockZM(
        [weak, block = std::move(block)] {
            auto self = weak.lock();
            if (!self) return;
            // The wait ends before the block runs, so a block that starts a wait of its own does
            // not have it undone here.
            self->stopWait();
            if (block) block();
            // Read after the block, so an alert the block sets is dismissed as well. Moving it out
            // empties the member first, and a later call does not dismiss the same alert again.
            if (auto alert = std::move(self->messageAlertView)) alert->dismissViewControllerAnimated(true);
        },
        kDeprecatedExecuteDelay);
}

void AdvancedTableViewController::viewDidLoad() {
    platform::UITableViewController::viewDidLoad();
    auto item = navigationItem();
    // Only titles present at load are translated here; the message of a later wait is passed on as
    // given.
    if (item->title()) item->setTitle(zm::localized(*item->title()));
    localiseItemTitle(item->rightBarButtonItem());
    localiseItemTitle(item->leftBarButtonItem());
}

void AdvancedTableViewController::viewDidDisappear(bool animated) {
    platform::UITableViewController::viewDidDisappear(animated);
    // Runs at each disappearance, waiting or not. On a screen that never waited the right button
    // stays as it is, but the selected row is still deselected and the back button enabled and
    // shown.
    removeTheProgressView();
}

bool AdvancedTableViewController::shouldAutorotate() { return util::defaultShouldAutorotate(); }

platform::UIInterfaceOrientationMask AdvancedTableViewController::supportedInterfaceOrientations() {
    return util::defaultSupportedInterfaceOrientations();
}

platform::UIInterfaceOrientation AdvancedTableViewController::preferredInterfaceOrientationForPresentation() {
    return util::defaultPreferredInterfaceOrientationForPresentation();
}

long AdvancedTableViewController::numberOfSectionsInTableView(platform::UITableView& tableView) {
    // Only a wait with a message empties the table. initWaiting alone and the progress bar leave
    // isWaiting_ false, so the rows stay.
    return isWaiting_ ? 0 : numberOfSectionsOfContent(tableView);
}

long AdvancedTableViewController::tableViewNumberOfRowsInSection(platform::UITableView& tableView, long section) {
    return isWaiting_ ? 0 : numberOfRowsOfContent(tableView, section);
}

std::shared_ptr<platform::UITableViewCell> AdvancedTableViewController::tableViewCellForRowAtIndexPath(
    platform::UITableView& tableView, const platform::NSIndexPath& indexPath) {
    auto cell = cellOfContent(tableView, indexPath);
    // The base class's cellOfContent returns null, so a subclass that reports rows must override
    // it as well.
    if (!cell) return cell;
    // Only a text the table translates is put back: a label's own styled
    // text (a bold phrase, say) stays as it was made.
    auto localize = [](platform::UILabel& label) {
        const auto text = label.text();
        if (!text) return;
        auto localized = zm::localized(*text);
        if (localized != *text) label.setText(std::move(localized));
    };
    if (cell->hasTextLabel()) localize(*cell->textLabel());
    if (cell->hasDetailTextLabel()) localize(*cell->detailTextLabel());
    return cell;
}

std::optional<std::string> AdvancedTableViewController::tableViewTitleForHeaderInSection(
    platform::UITableView& tableView, long section) {
    return localise(titleForHeaderOfContent(tableView, section));
}

std::optional<std::string> AdvancedTableViewController::tableViewTitleForFooterInSection(
    platform::UITableView& tableView, long section) {
    return localise(titleForFooterOfContent(tableView, section));
}
