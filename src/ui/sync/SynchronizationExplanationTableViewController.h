#pragma once

#include <memory>

#include "platform/uikit/UITableViewController.h"

namespace platform {
class UILabel;
class UITableViewCell;
}  // namespace platform

namespace kestrin {

// A static page with one long text that explains the storage locations; the
// row grows with the text and no separator lines follow it. "explanation" of
// the storyboard "iCloudSettingStoryboard", reached from "Learn more" of the
// synchronisation settings. Main thread.
class SynchronizationExplanationTableViewController : public platform::UITableViewController {
public:
    static constexpr const char* kStoryboardIdentifier = "explanation";
    static constexpr const char* kExplanationKey = "settings_synchronization_full_explanation";

    SynchronizationExplanationTableViewController();

    void viewDidLoad() override;
    long tableViewNumberOfRowsInSection(platform::UITableView&, long) override { return 1; }
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&,
                                                                              const platform::NSIndexPath&) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    double tableViewEstimatedHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;

    const std::shared_ptr<platform::UILabel>& explanationLabel() const { return explanationLabel_; }

private:
    std::shared_ptr<platform::UITableViewCell> cell_;
    std::shared_ptr<platform::UILabel> explanationLabel_;
};

}  // namespace kestrin
