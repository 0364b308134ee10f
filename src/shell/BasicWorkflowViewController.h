#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/UITableViewController.h"

namespace platform {
class UIImageView;
}

namespace kestrin {

class ContextInstallerManager;

// The base of the first-launch table screens. Every screen holds the one
// installer of the workflow in `model` and hands it to the next screen: a
// segue whose destination is a workflow table screen gives it the same
// installer. The base draws the workflow's looks (a background image view,
// cells and table header white at 0.8, a navigation bar with no bar of its
// own, the title " "), localises the view and the cells from "Localizable",
// deselects the selected row once the screen has appeared, and keeps portrait
// only. A screen lists its storyboard cells by section (`setStaticCells`).
// Main thread.
class BasicWorkflowViewController : public platform::UITableViewController {
public:
    static constexpr double kEstimatedRowHeight = 100;
    static constexpr double kSectionHeaderHeight = 10;
    static constexpr const char* kStringTable = "Localizable";

    BasicWorkflowViewController();
    ~BasicWorkflowViewController() override;

    const std::shared_ptr<ContextInstallerManager>& model() const { return model_; }
    void setModel(std::shared_ptr<ContextInstallerManager> model) { model_ = std::move(model); }
    std::shared_ptr<platform::UIImageView> textureView() const { return textureView_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void prepareForSegue(platform::UIStoryboardSegue& segue, const platform::UISender& sender) override;
    // Gives the installer to a screen of the workflow (the table screens, the
    // connecting screen and the last step); other screens are left alone.
    static void handModelTo(const std::shared_ptr<platform::UIViewController>& destination,
                            const std::shared_ptr<ContextInstallerManager>& model);

    long numberOfSectionsInTableView(platform::UITableView&) override;
    long tableViewNumberOfRowsInSection(platform::UITableView&, long section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(
        platform::UITableView& tableView, const platform::NSIndexPath& indexPath) override;
    // With an identifier, a dequeued cell of it; without, the storyboard cell
    // of the row, or a new default cell when there is none. Every cell is
    // white at 0.8 with a clear text label, localised.
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPathAndIdentifier(
        platform::UITableView& tableView, const platform::NSIndexPath& indexPath,
        const std::optional<std::string>& identifier);
    double tableViewHeightForHeaderInSection(platform::UITableView&, long) override { return kSectionHeaderHeight; }

    bool shouldAutorotate() override { return false; }
    platform::UIInterfaceOrientationMask supportedInterfaceOrientations() override;
    platform::UIStatusBarStyle preferredStatusBarStyle() override { return platform::UIStatusBarStyle::Default; }

protected:
    // What the screen does with the navigation bar on a 480-point-high screen.
    enum class SmallScreenBar { Unchanged, Hidden, Shown };
    virtual SmallScreenBar navigationBarOnSmallScreen() const { return SmallScreenBar::Unchanged; }

    // The storyboard cells, by section then row.
    void setStaticCells(std::vector<std::vector<std::shared_ptr<platform::UITableViewCell>>> cells) {
        staticCells_ = std::move(cells);
    }
    std::shared_ptr<platform::UITableViewCell> staticCell(const platform::NSIndexPath& indexPath) const;
    // A storyboard cell: default style, the text in the body font.
    static std::shared_ptr<platform::UITableViewCell> makeTextCell(const std::string& text);

private:
    std::shared_ptr<ContextInstallerManager> model_;
    std::shared_ptr<platform::UIImageView> textureView_;
    std::vector<std::vector<std::shared_ptr<platform::UITableViewCell>>> staticCells_;
};

}  // namespace kestrin
