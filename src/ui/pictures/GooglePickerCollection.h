#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/uikit/UICollectionViewController.h"
#include "platform/uikit/UICollectionViewDelegateFlowLayout.h"
#include "platform/uikit/UISearchBarDelegate.h"
#include "ui/pictures/GooglePickerCollectionDelegate.h"

namespace platform {
class NotificationObserver;
class UISearchBar;
}  // namespace platform

namespace kestrin {

class GooglePage;
class GoogleThumbnail;

// The paged web search: one section per page of hits under a search bar,
// pages appended as the walk delivers them, and under the last section a
// button that opens the service's full result page (a web address only).
// A new search drops the pages of the one before. A tap opens the hit's
// detail, whose picture is passed on to the delegate. Main thread only.
class GooglePickerCollection : public platform::UICollectionViewController,
                               public platform::UISearchBarDelegate,
                               public GooglePickerCollectionDetailDelegate {
public:
    static constexpr const char* kSceneIdentifier = "GooglePickerCollection";
    static constexpr const char* kCellIdentifier = "cell";
    static constexpr const char* kSearchBarIdentifier = "searchBar";
    static constexpr const char* kMoreResultIdentifier = "moreResult";
    static constexpr const char* kMoreResultTitle = "+ de res ";
    static constexpr double kBarWidth = 320;
    static constexpr double kBarHeight = 50;

    GooglePickerCollection();
    ~GooglePickerCollection() override;

    void setDelegate(const std::weak_ptr<GooglePickerCollectionDelegate>& d) { delegate_ = d; }
    void setInitialSearchCriteria(std::string text) { initialSearchCriteria_ = std::move(text); }
    const std::vector<std::shared_ptr<GooglePage>>& googlePages() const { return googlePages_; }
    const std::optional<std::string>& moreResultsURL() const { return moreResultsURL_; }
    const std::shared_ptr<platform::UISearchBar>& searchBar() const { return searchBar_; }
    bool isSearching() const { return searching_; }

    // Empties the pages and walks the pages of the text (none for an empty text).
    void search(const std::string& text);
    // The hit at a position, or none outside the pages and hits.
    std::shared_ptr<GoogleThumbnail> hitAt(const platform::NSIndexPath& path) const;
    // Opens the full result page in the system browser, when it is a web address.
    void openMoreResults();

    void viewDidLoad() override;
    long numberOfSectionsInCollectionView(platform::UICollectionView&) override;
    long collectionViewNumberOfItemsInSection(platform::UICollectionView&, long section) override;
    std::shared_ptr<platform::UICollectionViewCell> collectionViewCellForItemAtIndexPath(
        platform::UICollectionView& collectionView, const platform::NSIndexPath& path) override;
    std::shared_ptr<platform::UICollectionReusableView> collectionViewViewForSupplementaryElementOfKindAtIndexPath(
        platform::UICollectionView& collectionView, const std::string& kind, const platform::NSIndexPath& path) override;
    platform::CGSize collectionViewLayoutReferenceSizeForHeaderInSection(platform::UICollectionView&,
                                                                         platform::UICollectionViewLayout&,
                                                                         long section) override;
    platform::CGSize collectionViewLayoutReferenceSizeForFooterInSection(platform::UICollectionView&,
                                                                         platform::UICollectionViewLayout&,
                                                                         long section) override;
    void collectionViewDidSelectItemAtIndexPath(platform::UICollectionView&, const platform::NSIndexPath& path) override;
    void searchBarSearchButtonClicked(platform::UISearchBar& searchBar) override;
    void GooglePickerCollectionDetailChoosenImage(GooglePickerCollectionDetail& detail,
                                                  const std::shared_ptr<platform::UIImage>& image) override;

private:
    void reachabilityChanged();
    void showError(const platform::Error& error);

    std::weak_ptr<GooglePickerCollectionDelegate> delegate_;
    std::string initialSearchCriteria_;
    std::vector<std::shared_ptr<GooglePage>> googlePages_;
    std::shared_ptr<platform::UISearchBar> searchBar_;
    long sectionForMoreResult_ = 0;
    std::optional<std::string> moreResultsURL_;
    uint64_t searchGeneration_ = 0;
    bool searching_ = false;
    std::shared_ptr<platform::NotificationObserver> reachabilityObserver_;
};

}  // namespace kestrin
