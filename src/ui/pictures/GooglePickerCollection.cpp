/*
 * Shows web search hits as a grid that grows page by page while the search is still running. A
 * search empties the page list and starts a walk; each delivered page becomes a section, and the
 * end of the walk supplies the address behind the footer button. The callbacks carry the number of
 * their search, so those of an outdated one are dropped. Sections and cells are read from the page
 * list, so a change to it is followed by a reload. A tapped hit opens a detail screen, whose
 * chosen picture comes back here and goes on to the delegate.
 */
#include "ui/pictures/GooglePickerCollection.h"

#include "ZMExtensions/UIImageView+WebCache.h"
#include "ZMExtensions/UIViewController+Alerts.h"
#include "media/GooglePage.h"
#include "media/GoogleThumbnail.h"
#include "media/GoogleUtil.h"
#include "media/WebAddress.h"
#include "media/iOSMacImage.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/net/Reachability.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UICollectionView.h"
#include "platform/uikit/UICollectionViewFlowLayout.h"
#include "platform/uikit/UICollectionViewLayoutAttributes.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UISearchBar.h"
#include "ui/pictures/GooglePickerCollectionDetail.h"
#include "ui/pictures/PictureCollectionReusableView.h"

namespace kestrin {

namespace {

constexpr const char* kPlaceholder = "Action_Toolbar_Button.png";
constexpr const char* kMoreBackground = "SearchBarBackgroundListMode.png";

}  // namespace

GooglePickerCollection::GooglePickerCollection()
    : platform::UICollectionViewController(PictureCollectionReusableView::gridLayout(75, 4, 4)) {}

GooglePickerCollection::~GooglePickerCollection() = default;

// The cell, header and footer classes are registered before the first search, since the grid
// dequeues by their identifiers. The initial search text is read only here, so it has to be set
// before the view loads.
void GooglePickerCollection::viewDidLoad() {
    platform::UICollectionViewController::viewDidLoad();
    auto grid = collectionView();
    grid->setBackgroundColor(platform::UIColor::whiteColor());
    PictureCollectionReusableView::registerIn(*grid, kCellIdentifier);
    // Header and footer are empty containers that get their content at each dequeue, so one maker
    // serves both kinds.
    auto plain = [](const std::string&) { return std::make_shared<platform::UICollectionReusableView>(); };
    grid->registerClassForSupplementaryViewOfKind(plain, platform::UICollectionElementKindSectionHeader,
                                                  kSearchBarIdentifier);
    grid->registerClassForSupplementaryViewOfKind(plain, platform::UICollectionElementKindSectionFooter,
                                                  kMoreResultIdentifier);
    searchBar_ = std::make_shared<platform::UISearchBar>(platform::CGRectMake(0, 0, kBarWidth, kBarHeight));
    searchBar_->setDelegate(sharedAs<GooglePickerCollection>());
    searchBar_->setText(initialSearchCriteria_);
    // The screen keeps the observer, so the block holds the screen weakly; a strong reference
    // could form a cycle that keeps both alive.
    std::weak_ptr<GooglePickerCollection> weak = sharedAs<GooglePickerCollection>();
    reachabilityObserver_ = platform::NSNotificationCenter::defaultCenter().addObserverForName(
        platform::kNetworkReachabilityChangedNotification, nullptr, [weak](const platform::NSNotification&) {
            if (auto me = weak.lock()) me->reachabilityChanged();
        });
    search(initialSearchCriteria_);
}

void GooglePickerCollection::search(const std::string& text) {
    // Each search takes a new number, an empty text included. If search 1 is still walking when
    // search 2 starts, its callbacks compare 1 with 2 and leave the new pages alone.
    const uint64_t generation = ++searchGeneration_;
    googlePages_.clear();
    moreResultsURL_.reset();
    if (text.empty()) {
        searching_ = false;
        collectionView()->reloadData();
        return;
    }
    searching_ = true;
    std::weak_ptr<GooglePickerCollection> weak = sharedAs<GooglePickerCollection>();
    GoogleUtil::enumeratePagesForSearch(
        text,
        [weak, generation](const std::shared_ptr<GooglePage>& page, bool& stop) {
            auto me = weak.lock();
            // A newer search (or a closed screen) stops the walk of this one.
            if (!me || me->searchGeneration_ != generation) {
                stop = true;
                return;
            }
            // The grid is reloaded after each page, so hits show before the walk ends: with
            // sections 0 and 1 on screen, the next page becomes section 2.
            me->googlePages_.push_back(page);
            me->collectionView()->reloadData();
        },
        [weak, generation](std::optional<std::string> more, std::optional<platform::Error> error) {
            auto me = weak.lock();
            // The flag and the address belong to the newest search by now, so the end of an older
            // one must not touch them.
            if (!me || me->searchGeneration_ != generation) return;
            me->searching_ = false;
            me->moreResultsURL_ = std::move(more);
            // Pages delivered before the error stay in the list and are still shown behind the
            // alert.
            if (error) me->showError(*error);
            me->collectionView()->reloadData();
        });
}

// A message stored in the error's user info under the search's own key is preferred; the general
// description is used when there is none.
void GooglePickerCollection::showError(const platform::Error& error) {
    const std::string* message = error.userInfo[kGoogleErrorMessageKey].string();
    auto alert = platform::UIAlertController::alertControllerWithTitle(
        std::nullopt, std::string("google : ") + (message ? *message : error.localizedDescription()),
        platform::UIAlertControllerStyle::Alert);
    alert->addAction(platform::UIAlertAction::actionWithTitle(platform::NSLocalizedString("OK"),
                                                              platform::UIAlertActionStyle::Default));
    zm::presentController(*this, alert);
}

// Hides the grid while there is no network. Each notification that finds the network reachable
// searches again from the first page, with the text now in the bar, which need not be the text
// last searched.
void GooglePickerCollection::reachabilityChanged() {
    const bool reachable = platform::Reachability::reachabilityForInternetConnection()->currentReachabilityStatus() !=
                           platform::NetworkStatus::NotReachable;
    collectionView()->setHidden(!reachable);
    if (reachable) search(searchBar_->text());
    collectionView()->reloadData();
}

long GooglePickerCollection::numberOfSectionsInCollectionView(platform::UICollectionView&) {
    // The count is kept for the footer size, which needs to know the last section. It is refreshed
    // whenever the grid asks for its sections, so it follows the page list through the reloads.
    sectionForMoreResult_ = long(googlePages_.size());
    return sectionForMoreResult_;
}

long GooglePickerCollection::collectionViewNumberOfItemsInSection(platform::UICollectionView&, long section) {
    if (section < 0 || std::size_t(section) >= googlePages_.size()) return 0;
    // A page may come without a hit list; it still takes a section, with no items, so that section
    // numbers match page indexes.
    const auto& hits = googlePages_[std::size_t(section)]->googleThumbnails;
    return hits ? long(hits->size()) : 0;
}

// Section selects the page and row the hit in it. With pages of 10 and 8 hits, section 1 row 7 is
// the last hit, and row 8 or section 2 gives null, so callers have to check the result.
std::shared_ptr<GoogleThumbnail> GooglePickerCollection::hitAt(const platform::NSIndexPath& path) const {
    if (path.section < 0 || std::size_t(path.section) >= googlePages_.size()) return nullptr;
    const auto& hits = googlePages_[std::size_t(path.section)]->googleThumbnails;
    if (!hits || path.row < 0 || std::size_t(path.row) >= hits->size()) return nullptr;
    return (*hits)[std::size_t(path.row)];
}

std::shared_ptr<platform::UICollectionViewCell> GooglePickerCollection::collectionViewCellForItemAtIndexPath(
    platform::UICollectionView& collectionView, const platform::NSIndexPath& path) {
    auto cell = collectionView.dequeueReusableCellWithReuseIdentifierForIndexPath(kCellIdentifier, path);
    auto picture = std::dynamic_pointer_cast<PictureCollectionReusableView>(cell);
    auto hit = hitAt(path);
    if (picture && hit) {
        // A thumbnail address that is not a web address is left out, so the loader is given the
        // placeholder picture and no address.
        std::optional<std::string> url;
        if (WebAddress::isWeb(hit->thumbnailURL)) url = hit->thumbnailURL;
        zm::setImageWithURL(picture->imageView(), url, iOSMacImage::imageNamed(kPlaceholder), 0, nullptr);
        picture->imageView()->setAccessibilityLabel(hit->title);
    }
    return cell;
}

std::shared_ptr<platform::UICollectionReusableView>
GooglePickerCollection::collectionViewViewForSupplementaryElementOfKindAtIndexPath(platform::UICollectionView& view,
                                                                                   const std::string& kind,
                                                                                   const platform::NSIndexPath& path) {
    const bool header = kind == platform::UICollectionElementKindSectionHeader;
    auto reusable = view.dequeueReusableSupplementaryViewOfKindWithReuseIdentifierForIndexPath(
        kind, header ? kSearchBarIdentifier : kMoreResultIdentifier, path);
    if (!reusable) return nullptr;
    // A reused container still holds the content of its last use. The loop runs over a copy of the
    // subview list, because removing a view changes the list itself.
    for (const auto& sub : std::vector<std::shared_ptr<platform::UIView>>(reusable->subviews())) sub->removeFromSuperview();
    if (header) {
        // There is one search bar for the whole screen, and adding it here moves it out of any
        // container that held it before. Its text therefore survives reloads.
        reusable->addSubview(searchBar_);
        return reusable;
    }
    auto more = platform::UIButton::buttonWithType(platform::UIButtonType::Custom);
    more->setFrame(platform::CGRectMake(0, 0, kBarWidth, kBarHeight));
    more->setBackgroundImage(iOSMacImage::imageNamed(kMoreBackground), platform::UIControlStateNormal);
    more->setTitle(std::string(kMoreResultTitle), platform::UIControlStateNormal);
    more->setTitleColor(platform::UIColor::darkGrayColor(), platform::UIControlStateNormal);
    // The button is made anew at each dequeue and refers to the screen weakly, so a tap after the
    // screen is gone does nothing.
    std::weak_ptr<GooglePickerCollection> weak = sharedAs<GooglePickerCollection>();
    more->addTarget(
        weak, "openMoreResults", [weak](platform::UIControl&) { if (auto me = weak.lock()) me->openMoreResults(); },
        platform::UIControlEventTouchUpInside);
    reusable->addSubview(more);
    return reusable;
}

platform::CGSize GooglePickerCollection::collectionViewLayoutReferenceSizeForHeaderInSection(
    platform::UICollectionView&, platform::UICollectionViewLayout&, long section) {
    // Only the first section has room for a header, as the single search bar can be in one place
    // at a time.
    return section == 0 ? platform::CGSize{kBarWidth, kBarHeight} : platform::CGSize{0, 0};
}

platform::CGSize GooglePickerCollection::collectionViewLayoutReferenceSizeForFooterInSection(
    platform::UICollectionView&, platform::UICollectionViewLayout&, long section) {
    // With 3 pages the kept count is 3, so the footer goes under section 2; the other sections get
    // a zero size and show no button.
    return section == sectionForMoreResult_ - 1 ? platform::CGSize{kBarWidth, kBarHeight} : platform::CGSize{0, 0};
}

void GooglePickerCollection::openMoreResults() {
    // The address is cleared when a search starts and set when its walk ends, so a tap in between
    // does nothing.
    if (!moreResultsURL_ || !WebAddress::isWeb(*moreResultsURL_)) return;
    if (auto application = platform::UIApplication::sharedApplication()) application->openURL(*moreResultsURL_);
}

void GooglePickerCollection::collectionViewDidSelectItemAtIndexPath(platform::UICollectionView&,
                                                                    const platform::NSIndexPath& path) {
    auto hit = hitAt(path);
    if (!hit) return;
    auto detail = std::make_shared<GooglePickerCollectionDetail>();
    // The hit and the delegate are set before the push, because the detail reads its hit once,
    // when its view loads.
    detail->setGoogleThumbnail(hit);
    detail->setDelegate(sharedAs<GooglePickerCollection>());
    if (auto navigation = navigationController()) navigation->pushViewController(detail, true);
}

void GooglePickerCollection::searchBarSearchButtonClicked(platform::UISearchBar& bar) {
    bar.resignFirstResponder();
    search(bar.text());
}

// Passes the picture on as it came, null included, and leaves closing the screens to others.
void GooglePickerCollection::GooglePickerCollectionDetailChoosenImage(GooglePickerCollectionDetail&,
                                                                      const std::shared_ptr<platform::UIImage>& image) {
    if (auto delegate = delegate_.lock()) delegate->GooglePickerCollectionChoosenImage(*this, image);
}

}  // namespace kestrin
