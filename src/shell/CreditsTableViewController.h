#pragma once

#include <memory>
#include <string>

#include "platform/uikit/UITableViewController.h"

namespace platform {
class UIImageView;
class UILabel;
}  // namespace platform

namespace kestrin {

// The credits: a static table, the initial screen of "CreditStoryboard". Its
// first row holds the credits text under the app's icon and is as high as
// that text plus the room above and below it; the second row credits the
// TriPin login method. Main thread.
class CreditsTableViewController : public platform::UITableViewController {
public:
    static constexpr const char* kStoryboardName = "CreditStoryboard";
    static constexpr const char* kSceneIdentifier = "CreditsTableViewController";
    // Room in the first row beside its text: the icon and title above, a margin below.
    static constexpr double kCreditsRowExtraHeight = 186;
    // The storyboard height of the other rows.
    static constexpr double kStoryboardRowHeight = 88;
    // Localisation keys (the storyboard's texts).
    static constexpr const char* kTitle = "Credits";
    static constexpr const char* kCreditsText =
        "Kestrin is designed and built by the Kestrin Team. It stands on the shoulders of open-source software: "
        "OpenSSL, SQLite, zlib, minizip, libplist, nlohmann JSON, spdlog, Cairo, Pango, ICU and libcurl. Thank you "
        "to their authors.";
    static constexpr const char* kTripinText = "The TriPin login method was imagined and designed by the Kestrin Team.";

    CreditsTableViewController();

    // Registers the storyboard with its one scene as the initial one.
    static void registerStoryboard();

    // Sets the fonts: body for the credits, footnote for the TriPin credit.
    void viewDidLoad() override;
    long numberOfSectionsInTableView(platform::UITableView&) override { return 2; }
    long tableViewNumberOfRowsInSection(platform::UITableView&, long section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(
        platform::UITableView& tableView, const platform::NSIndexPath& indexPath) override;
    // Section 0: the credits text's height plus kCreditsRowExtraHeight; the
    // other sections keep the storyboard's height.
    double tableViewHeightForRowAtIndexPath(platform::UITableView& tableView,
                                            const platform::NSIndexPath& indexPath) override;
    bool tableViewShouldHighlightRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override {
        return false;
    }
    // The height in points of the text in a label as wide as the table less
    // 16 points, in the body font, wrapped on words over as many lines as it needs.
    double heightForText(const std::string& text);

    std::shared_ptr<platform::UILabel> creditsLabel() const { return creditsLabel_; }
    std::shared_ptr<platform::UILabel> tripinLabel() const { return tripinLabel_; }

private:
    std::shared_ptr<platform::UITableViewCell> creditsCell_;
    std::shared_ptr<platform::UITableViewCell> tripinCell_;
    std::shared_ptr<platform::UILabel> creditsLabel_;
    std::shared_ptr<platform::UILabel> tripinLabel_;
};

}  // namespace kestrin
