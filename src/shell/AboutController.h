#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/UIColor.h"
#include "platform/uikit/MFMailComposeViewControllerDelegate.h"
#include "platform/uikit/UITableViewController.h"

namespace platform {
class UIImageView;
class UILabel;
class UIView;
}  // namespace platform

namespace kestrin {

// The About screen: which build runs (a header read from the layout
// "AboutController") and rows that reach the maker: pages the system opens, a
// bug report, the credits and the usage statistics. Rows are built once per
// load with their titles localised then; one handler dispatches on a row's
// action. A page inside the app ("openUrl") and a feedback mail ("feedback")
// are understood too, though no row carries them. The screen is the feedback
// composer's delegate. Main thread.
class AboutController : public platform::UITableViewController,
                        public platform::MFMailComposeViewControllerDelegate {
public:
    static constexpr const char* kLayoutName = "AboutController";
    // Tags of the header's parts in the layout.
    static constexpr long kVersionIconTag = 1;
    static constexpr long kAppNameTag = 2;
    static constexpr long kCopyrightTag = 3;
    static constexpr double kHeaderHeight = 250;
    static constexpr const char* kCellIdentifier = "Cell";

    // Row actions.
    static constexpr const char* kActionOpenUrl = "openUrl";
    static constexpr const char* kActionOpenUrlFullScreen = "openUrlFullScreen";
    static constexpr const char* kActionFeedback = "feedback";
    static constexpr const char* kActionBug = "bug";
    static constexpr const char* kActionCredit = "Credit";
    static constexpr const char* kActionStatistics = "Statistics";

    // Localisation keys.
    static constexpr const char* kTitleFormat = "About";
    static constexpr const char* kVersionFormat = "This is Kestrin, v. %@";
    static constexpr const char* kStatisticsTitle = "Usage Stats";

    // The maker's pages and the app's store page. The store identifier is the
    // Info key's when set, else the built-in one.
    static constexpr const char* kFacebookPage = "https://www.facebook.com/kestrin.example";
    static constexpr const char* kMailingListPage = "https://kestrin.example/newsletter/subscribe";
    static constexpr const char* kStoreIdentifierInfoKey = "ZM_AppIdFromAppleStore";
    static constexpr const char* kDefaultStoreIdentifier = "1000000001";
    static constexpr const char* kStorePageFormat = "itms-apps://itunes.apple.com/app/id%@";

    // One row: its localised title, its icon's image name, the colour the icon
    // is tinted with (none: drawn as it is), its action and, for the page
    // actions, the address.
    struct Row {
        std::string title;
        std::string picture;
        std::optional<platform::UIColor> iconColor;
        std::string action;
        std::string url;
    };
    using Section = std::vector<Row>;

    // The usage statistics screen, made anew each time its row is tapped;
    // null (or a maker answering null) while the settings bring none.
    using StatisticsScreenMaker = std::function<std::shared_ptr<platform::UIViewController>()>;

    explicit AboutController(StatisticsScreenMaker makeStatisticsScreen = nullptr);

    // The rows by section (empty until the view loads).
    const std::vector<Section>& sectionContent() const { return sectionContent_; }
    // The App Store page of the app (the store identifier from the Info keys).
    static std::string storePageAddress();

    void loadView() override;
    void viewDidLoad() override;
    // Lays the view out again and reloads the table before every display.
    void viewWillAppear(bool animated) override;

    long numberOfSectionsInTableView(platform::UITableView&) override;
    long tableViewNumberOfRowsInSection(platform::UITableView&, long section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(
        platform::UITableView& tableView, const platform::NSIndexPath& indexPath) override;
    // Text in the body font, the icon (tinted when the row has a colour), a
    // disclosure indicator for rows that push a screen and none for the others,
    // also on a reused cell.
    void configureCellAtIndexPath(platform::UITableViewCell& cell, const platform::NSIndexPath& indexPath);
    // Runs the row's action; an unknown action does nothing.
    void tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView,
                                          const platform::NSIndexPath& indexPath) override;

    // The feedback mail; without a mail account the no-mail alert and nothing else.
    void displayFeedBackComposer();
    // The bug report of the support mail, presented from this screen.
    void displayBugComposer();
    // Pushes the initial screen of "CreditStoryboard".
    void displayCredit();
    // Pushes the usage statistics titled "Usage Stats", once the settings
    // register that screen; until then the request is logged.
    void displayStatistics();
    // Dismisses the composer, whatever the result.
    void mailComposeControllerDidFinishWithResultError(platform::MFMailComposeViewController& composer,
                                                       platform::MFMailComposeResult result,
                                                       const std::optional<platform::Error>& error) override;
    // Pops the screen.
    void backButtonPressed();
    // Hands `done` to the first controller of the navigation stack when it
    // answers to it (an AboutController); otherwise nothing.
    void done();

    std::shared_ptr<platform::UILabel> appName() const { return appName_; }
    std::shared_ptr<platform::UIView> tableViewHeader() const { return tableViewHeader_; }
    std::shared_ptr<platform::UIImageView> versionIcon() const { return versionIcon_; }
    std::shared_ptr<platform::UILabel> copyrightLabel() const { return copyrightLabel_.lock(); }

private:
    void buildSections();
    void openURLFullScreen(const std::string& url);
    void openURLInApp(const std::string& url);

    StatisticsScreenMaker makeStatisticsScreen_;
    std::vector<Section> sectionContent_;
    std::shared_ptr<platform::UILabel> appName_;
    std::shared_ptr<platform::UIView> tableViewHeader_;
    std::shared_ptr<platform::UIImageView> versionIcon_;
    std::weak_ptr<platform::UILabel> copyrightLabel_;
};

}  // namespace kestrin
