#pragma once

#include <memory>
#include <vector>

#include "platform/uikit/UISearchControllerDelegate.h"
#include "platform/uikit/UISearchResultsUpdating.h"
#include "platform/uikit/UITableViewController.h"
#include "ui/edit/ItemEditTableViewController.h"
#include "ui/edit/PreviewViewControllerDelegate.h"

namespace platform {
class UISearchController;
}

namespace kestrin {

class PREVIEW_SET;
class PreviewSetContext;
class PreviewViewController;

// "Templates": the template sets in three groups ("Username / Password",
// "Wallet & Admin", "All Purpose Templates"), each set opening its templates;
// the header search shows the matching templates over the list, and a chosen
// result opens the editor on this list's navigation stack. Portrait only;
// main thread only.
class PreviewSetViewController : public platform::UITableViewController,
                                 public platform::UISearchResultsUpdating,
                                 public platform::UISearchControllerDelegate,
                                 public PreviewViewControllerDelegate {
public:
    using CreationContext = ItemEditTableViewController::CreationContext;
    static constexpr const char* kCellIdentifier = "Cell";
    static constexpr const char* kTitle = "Templates";

    PreviewSetViewController();
    ~PreviewSetViewController() override;

    void setCreationContext(CreationContext context) { creationContext_ = std::move(context); }
    const CreationContext& creationContext() const { return creationContext_; }
    const std::vector<std::shared_ptr<PreviewSetContext>>& dataContent() const { return dataContent_; }
    const std::shared_ptr<platform::UISearchController>& searchController() const { return searchController_; }
    std::shared_ptr<PreviewViewController> searchResults() const;

    void refreshData();
    // The set of the row; null outside the table.
    std::shared_ptr<PREVIEW_SET> setAt(const platform::NSIndexPath& path) const;
    // Pushes the set's templates; in configuration mode choosing one exports it.
    void showTemplateSet(const platform::NSIndexPath& path, bool configMode);

    void viewDidLoad() override;
    platform::UIInterfaceOrientationMask supportedInterfaceOrientations() override;
    long numberOfSectionsInTableView(platform::UITableView&) override;
    long tableViewNumberOfRowsInSection(platform::UITableView&, long section) override;
    std::optional<std::string> tableViewTitleForHeaderInSection(platform::UITableView&, long section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView& tableView,
                                                                            const platform::NSIndexPath& path) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView, const platform::NSIndexPath& path) override;

    void updateSearchResultsForSearchController(platform::UISearchController& controller) override;
    void willPresentSearchController(platform::UISearchController&) override;
    void willDismissSearchController(platform::UISearchController&) override;
    void PreviewViewControllerDidSelectItemIC(PreviewViewController& controller,
                                              const std::shared_ptr<ItemInterationController>& templateIC) override;

private:
    void initSearchController();
    const std::vector<std::shared_ptr<PREVIEW_SET>>& setsOf(long section) const;

    CreationContext creationContext_;
    std::vector<std::shared_ptr<PreviewSetContext>> dataContent_;
    std::shared_ptr<platform::UISearchController> searchController_;
};

}  // namespace kestrin
