#pragma once

#include <memory>

#include "ui/common/AdvancedTableViewController.h"

namespace platform {
class UITableViewCell;
}

namespace kestrin {

// The small companion of the earlier synchronisation settings, shown when
// iCloud synchronisation is turned off there: a notice that closes on any
// tap. "StartiCloud" of the storyboard "SettingSynchronizationStoryboard".
// Main thread.
class SettingiCloud_StartiCloud : public AdvancedTableViewController {
public:
    static constexpr const char* kStoryboardIdentifier = "StartiCloud";
    static constexpr const char* kNotice = "iCloud synchronization is off. Your data stays on this device.";

    SettingiCloud_StartiCloud();

    void viewDidLoad() override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;

protected:
    long numberOfRowsOfContent(platform::UITableView&, long) override { return 1; }
    std::shared_ptr<platform::UITableViewCell> cellOfContent(platform::UITableView&,
                                                             const platform::NSIndexPath&) override;

private:
    std::shared_ptr<platform::UITableViewCell> noticeCell_;
};

}  // namespace kestrin
