#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/CGGeometry.h"
#include "platform/net/Reachability.h"
#include "platform/uikit/UISearchBarDelegate.h"
#include "platform/uikit/UITableViewController.h"
#include "ui/pictures/GoogleImageDetailControllerDelegate.h"

namespace platform {
class NotificationObserver;
struct NSNotification;
class UILabel;
class UISearchBar;
class UIView;
}  // namespace platform

namespace kestrin {

class GoogleImageControllerDelegate;
class GoogleImageMetadata;

// The web image search list: a search bar over a grid of previews, eight a
// row in two lines of four, each preview a button that opens the picture's
// detail. Only the answer of the latest search is shown (`searchToken`);
// while a search runs further searches are ignored. Losing the network
// empties the grid with "No internet available". It never closes itself:
// its delegate does. Portrait only; main thread only.
class GoogleImageController : public platform::UITableViewController,
                              public platform::UISearchBarDelegate,
                              public GoogleImageDetailControllerDelegate {
public:
    static constexpr const char* kCellIdentifier = "Cell";
    static constexpr long kRecordsPerRow = 8;
    static constexpr long kFirstImageViewTag = 100;
    static constexpr long kFirstButtonTag = 1;

    using Records = std::vector<std::shared_ptr<GoogleImageMetadata>>;

    // ---- The grid's arithmetic ----
    // Rows for a number of records: the smallest whole number not below count / 8.
    static long numberOfRows(long records);
    // The frame of slot k (0 to 7) of a row, for a view `width` points wide.
    static platform::CGRect slotFrame(long slot, double width);
    // The record a slot's button stands for: tag + row x 8 - 1.
    static long recordIndex(long buttonTag, long row);

    GoogleImageController();
    ~GoogleImageController() override;

    void setDelegate(const std::weak_ptr<GoogleImageControllerDelegate>& d) { delegate_ = d; }
    void setSearchText(std::string text) { searchText_ = std::move(text); }
    void setHideCancelButton(bool hide) { hideCancelButton_ = hide; }
    void setGoogleImagesMetadata(Records records) { googleImagesMetadata_ = std::move(records); }

    const Records& googleImagesMetadata() const { return googleImagesMetadata_; }
    const std::string& searchToken() const { return searchToken_; }
    bool isSearching() const { return isSearching_; }
    std::optional<platform::NetworkStatus> lastNetStatus() const { return lastNetStatus_; }
    const std::shared_ptr<platform::UISearchBar>& searchBar() const { return searchBar_; }
    const std::shared_ptr<platform::UIView>& noResultFooterView() const { return noResultFooterView_; }
    const std::shared_ptr<platform::UILabel>& noResultLabel() const { return noResultLabel_; }

    // Makes a new token, empties the grid and searches the text (an empty
    // text only shows the no-result footer).
    void runSearch(const std::string& text);
    // A tap on a slot's button: the detail of its record, pushed.
    void slotTapped(long buttonTag, long row);
    void noImagePressed();
    void cancelPressed();

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    platform::UIInterfaceOrientationMask supportedInterfaceOrientations() override;
    long numberOfSectionsInTableView(platform::UITableView&) override;
    long tableViewNumberOfRowsInSection(platform::UITableView&, long) override { return 1; }
    double tableViewHeightForRowAtIndexPath(platform::UITableView& tableView, const platform::NSIndexPath&) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView& tableView,
                                                                            const platform::NSIndexPath& path) override;
    void searchBarSearchButtonClicked(platform::UISearchBar& searchBar) override;
    void scrollViewWillBeginDragging(platform::UIScrollView&) override;
    void googleImageDetailControllerChoosedImageAtURL(GoogleImageDetailController& detail,
                                                      const std::shared_ptr<platform::UIImage>& image,
                                                      const std::optional<std::string>& url) override;

private:
    void searchAnswered(const std::string& token, std::optional<Records> records, bool flag);
    void showFooter(bool show);
    void reachabilityChanged(const platform::NSNotification& notification);
    void fillRow(platform::UITableViewCell& cell, long row);

    Records googleImagesMetadata_;
    std::weak_ptr<GoogleImageControllerDelegate> delegate_;
    std::string searchText_;
    bool hideCancelButton_ = false;
    std::string searchToken_;
    bool isSearching_ = false;
    std::optional<platform::NetworkStatus> lastNetStatus_;
    std::shared_ptr<platform::Reachability> hostReach_;
    std::shared_ptr<platform::UISearchBar> searchBar_;
    std::shared_ptr<platform::UIView> headerView_;
    std::shared_ptr<platform::UIView> noResultFooterView_;
    std::shared_ptr<platform::UILabel> noResultLabel_;
    std::shared_ptr<platform::NotificationObserver> reachabilityObserver_;
};

}  // namespace kestrin
