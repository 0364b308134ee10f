#pragma once

#include <memory>
#include <vector>

#include "platform/uikit/MFMailComposeViewControllerDelegate.h"
#include "platform/uikit/UITableViewController.h"

namespace kestrin {

class LocalizationCellData;

// "Additional Templates": the country template packs with their number of
// templates, each ticked while enabled (a tap toggles it at once), and a row
// that opens the feedback mail to suggest other templates. The packs are
// read once, when the screen is made. Main thread.
class LocalizationViewController : public platform::UITableViewController,
                                   public platform::MFMailComposeViewControllerDelegate {
public:
    static constexpr const char* kTitle = "Additional Templates";
    static constexpr const char* kCellIdentifier = "Cell";
    static constexpr const char* kHeader = "Select the additional, country specific, templates you wish to add:";
    static constexpr const char* kSuggestTitle = "Suggest other templates";
    static constexpr const char* kSuggestIcon = "Icon_FeedBackKestrin.png";
    static constexpr long kPacksSection = 0;
    static constexpr long kSuggestSection = 1;

    LocalizationViewController();

    const std::vector<std::shared_ptr<LocalizationCellData>>& locales() const { return locales_; }
    platform::UITableView& countriesTableView() { return *tableView(); }
    // "%d cards" / "%d card", the word localised.
    static std::string cardsCount(uint64_t count);
    // The feedback mail, or the no-mail alert when the device cannot send mail.
    void displayFeedBackComposer();

    void viewDidLoad() override;
    long numberOfSectionsInTableView(platform::UITableView& tableView) override;
    long tableViewNumberOfRowsInSection(platform::UITableView& tableView, long section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(
        platform::UITableView& tableView, const platform::NSIndexPath& indexPath) override;
    std::optional<std::string> tableViewTitleForHeaderInSection(platform::UITableView& tableView,
                                                                long section) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView,
                                          const platform::NSIndexPath& indexPath) override;
    void mailComposeControllerDidFinishWithResultError(platform::MFMailComposeViewController& controller,
                                                       platform::MFMailComposeResult result,
                                                       const std::optional<platform::Error>& error) override;

private:
    std::vector<std::shared_ptr<LocalizationCellData>> locales_;
};

}  // namespace kestrin
