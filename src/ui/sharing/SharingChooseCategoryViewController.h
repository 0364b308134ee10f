#pragma once

#include <memory>

#include "sharing/SharingReceiver.h"
#include "ui/common/AdvancedTableViewController.h"

namespace kestrin {

class SectionCategoryDataSource;

// The last receiving screen: the categories of the vault's first section,
// each with its number of items. Choosing one imports the received items
// into it under an "Importing ..." HUD and closes the flow, after which the
// lists reload ("REFRESH_DB"). Main thread.
class SharingChooseCategoryViewController : public AdvancedTableViewController {
public:
    static constexpr const char* kTitle = "Import in ...";
    static constexpr const char* kImportingText = "Importing ...";
    static constexpr const char* kCellIdentifier = "cell";

    SharingChooseCategoryViewController(std::shared_ptr<SharingReceiver> receiver,
                                        std::shared_ptr<SectionCategoryDataSource> dataSource);

    const std::shared_ptr<SectionCategoryDataSource>& dataSource() const { return dataSource_; }

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView,
                                          const platform::NSIndexPath& indexPath) override;
    void cancelClicked();

protected:
    long numberOfRowsOfContent(platform::UITableView&, long section) override;
    std::shared_ptr<platform::UITableViewCell> cellOfContent(platform::UITableView& tableView,
                                                             const platform::NSIndexPath& indexPath) override;

private:
    std::shared_ptr<SharingReceiver> receiver_;
    std::shared_ptr<SectionCategoryDataSource> dataSource_;
};

}  // namespace kestrin
