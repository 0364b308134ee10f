#pragma once

#include "platform/uikit/UITableViewController.h"

namespace kestrin {

// A minimal template list of two rows that only announces a choice: a tapped
// row shows a spinner, then the screen posts
// kTemplatePreviewControllerDidSelectTemplate (no object) with the user info
// {"preview": "huhu"} and the objects "controller" (the screen, a
// std::shared_ptr<platform::UIViewController>) and "fromView" (the tapped
// cell's image view, a std::shared_ptr<platform::UIImageView>). Main thread.
class EssentialPreviewViewController : public platform::UITableViewController {
public:
    static constexpr const char* kStoryboardIdentifier = "EssentialPreviewViewController";
    static constexpr const char* kTemplatePreviewControllerDidSelectTemplate = "TemplatePreviewControllerDidSelectTemplate";
    static constexpr long kRowCount = 2;

    long numberOfSectionsInTableView(platform::UITableView&) override { return 1; }
    long tableViewNumberOfRowsInSection(platform::UITableView&, long) override { return kRowCount; }
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&,
                                                                              const platform::NSIndexPath&) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView, const platform::NSIndexPath& path) override;
};

}  // namespace kestrin
