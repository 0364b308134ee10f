#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/uikit/UITableViewController.h"

class CustomToolbar;

namespace kestrin {

class SectionCategoryDataSource;

// "Section Order": the sections of the category list (smart views included)
// in a table that stays in editing mode; dragging a row stores the new order
// at once and posts "RootControllerRefreshData". In the custom style the
// screen draws its own bar and row backgrounds. Main thread.
class CategorySectionController : public platform::UITableViewController {
public:
    static constexpr const char* kTitle = "Section Order";
    static constexpr const char* kCellIdentifier = "Cell";
    static constexpr const char* kStoryboardIdentifier = "CategorySectionController";

    // Adds the screen as a scene of the main storyboard.
    static void registerStoryboard();

    CategorySectionController();

    void viewDidLoad() override;

    void reloadData();
    const std::shared_ptr<SectionCategoryDataSource>& dataModel() const { return dataModel_; }
    // Closes the screen (dismissed as a navigation's first screen, else the
    // first screen's own done).
    void done();
    void back();
    // The background image of a row in the custom style; none in the plain style.
    std::optional<std::string> customBackgroundForCellAtIndex(const platform::NSIndexPath& path);

    bool needCustomNavigationBar = false;
    std::shared_ptr<::CustomToolbar> fakeNavigationBar;

    long tableViewNumberOfRowsInSection(platform::UITableView& tableView, long section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView& tableView,
                                                                             const platform::NSIndexPath& path) override;
    bool tableViewCanEditRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override { return true; }
    bool tableViewCanMoveRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override { return true; }
    platform::UITableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(platform::UITableView&,
                                                                                const platform::NSIndexPath&) override {
        return platform::UITableViewCellEditingStyle::None;
    }
    bool tableViewShouldIndentWhileEditingRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override {
        return false;
    }
    double tableViewHeightForRowAtIndexPath(platform::UITableView& tableView, const platform::NSIndexPath& path) override;
    void tableViewMoveRowAtIndexPathToIndexPath(platform::UITableView& tableView, const platform::NSIndexPath& from,
                                                const platform::NSIndexPath& to) override;

private:
    // The dark screen background behind the rows and, with a bar, its picture and items.
    void applyCustomStyle();

    std::shared_ptr<SectionCategoryDataSource> dataModel_;
};

}  // namespace kestrin
