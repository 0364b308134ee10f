#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/uikit/UITableViewController.h"

namespace platform {
class UIActivityIndicatorView;
class UIAlertController;
class UIBarButtonItem;
class UIProgressView;
class UIView;
}  // namespace platform

// Posted (nil object) when a screen starts work during which the app must
// drop every touch, and when it ends; the app shell observes both.
inline constexpr const char* kDisableTouchScreenNotification = "disableTouchScreen";
inline constexpr const char* kEnableTouchScreenNotification = "enableTouchScreen";

// The base of the table screens that wait or show progress. Its texts (title,
// bar button titles, cell labels, section titles) are localised as shown.
//
// Waiting: a spinner stands in place of the right bar button, the back button
// is disabled, the selected row shows a spinner, the table shows no rows
// (while `isWaiting`) and the touch screen is disabled app-wide. Waits nest:
// the screen's own right button and title come back after the last stop. Each
// "disableTouchScreen" the screen posts is matched by exactly one
// "enableTouchScreen": at the end of the wait, when the screen disappears
// during progress, or when it is released while waiting.
//
// Progress: a bar 1 point high at the top of the table, with the back button
// hidden. Main thread only.
class AdvancedTableViewController : public platform::UITableViewController {
public:
    explicit AdvancedTableViewController(platform::UITableViewStyle style = platform::UITableViewStyle::Plain);
    ~AdvancedTableViewController() override;

    // Starts the waiting look (above) without changing the title.
    void initWaiting();
    // Ends it: the right button, the back button and the touch screen come
    // back, the selected row is deselected and loses the wait's spinner.
    void endWaiting();
    // initWaiting, then the title becomes the message until stopWait.
    void waitWithActivityIndicatorAndMessage(const std::string& message);
    // endWaiting, and the title from before the (outermost) wait returns.
    void stopWait();
    // initWaiting, the back button hidden, a progress bar at 0 (the existing
    // bar is kept and reset).
    void initProgressBar();
    // Moves the bar, animated, to the value (0 to 1).
    void setProgress(double progress);
    // endWaiting; the bar leaves the view.
    void removeTheProgressView();
    // Dismisses the screen, animated.
    void dismiss();
    // waitWithActivityIndicatorAndMessage, then 0.1 s later stopWait and the
    // block (kept for old callers).
    void DEPRECATEDexecuteBlockWithWaitingMessage(std::function<void()> block, const std::string& message);

    // A new grey spinner, already turning, at each call.
    std::shared_ptr<platform::UIActivityIndicatorView> activityView() const;
    const std::shared_ptr<platform::UIProgressView>& progressBar() const { return progressBar_; }
    // Put in the navigation item's title view at each progress step (none:
    // the plain title shows).
    std::shared_ptr<platform::UIView> titleView;
    // Dismissed at the end of DEPRECATEDexecuteBlockWithWaitingMessage when set.
    std::shared_ptr<platform::UIAlertController> messageAlertView;
    const std::shared_ptr<platform::UIBarButtonItem>& rightButton() const { return rightButton_; }
    bool isWaiting() const { return isWaiting_; }
    bool isProgressing() const { return isProgressing_; }
    const std::optional<std::string>& oldTitle() const { return oldTitle_; }

    void viewDidLoad() override;
    void viewDidDisappear(bool animated) override;
    bool shouldAutorotate() override;
    platform::UIInterfaceOrientationMask supportedInterfaceOrientations() override;
    platform::UIInterfaceOrientation preferredInterfaceOrientationForPresentation() override;

    // The table's answers: nothing while waiting, else the content's, with
    // its texts localised. Subclasses give their content below.
    long numberOfSectionsInTableView(platform::UITableView& tableView) final;
    long tableViewNumberOfRowsInSection(platform::UITableView& tableView, long section) final;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(
        platform::UITableView& tableView, const platform::NSIndexPath& indexPath) final;
    std::optional<std::string> tableViewTitleForHeaderInSection(platform::UITableView& tableView, long section) final;
    std::optional<std::string> tableViewTitleForFooterInSection(platform::UITableView& tableView, long section) final;

protected:
    // The screen's content, in its source language.
    virtual long numberOfSectionsOfContent(platform::UITableView&) { return 1; }
    virtual long numberOfRowsOfContent(platform::UITableView&, long) { return 0; }
    virtual std::shared_ptr<platform::UITableViewCell> cellOfContent(platform::UITableView&,
                                                                     const platform::NSIndexPath&) {
        return nullptr;
    }
    virtual std::optional<std::string> titleForHeaderOfContent(platform::UITableView&, long) { return std::nullopt; }
    virtual std::optional<std::string> titleForFooterOfContent(platform::UITableView&, long) { return std::nullopt; }

private:
    void setTouchScreenDisabled(bool disabled);

    std::shared_ptr<platform::UIProgressView> progressBar_;
    std::shared_ptr<platform::UIBarButtonItem> rightButton_;
    std::optional<std::string> oldTitle_;
    bool isWaiting_ = false;
    bool isProgressing_ = false;
    // The spinner stands in the right position (a wait is in place).
    bool waitingLook_ = false;
    // This screen posted "disableTouchScreen" and not yet its "enableTouchScreen".
    bool touchScreenDisabled_ = false;
};
