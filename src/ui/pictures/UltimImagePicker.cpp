/*
 * Runs a table screen that offers several sources for one picture and hands the result to a
 * delegate. buildContent fills the rows, and a row's segue text decides on a tap whether a screen
 * is pushed, the camera or library opens, or a segue is performed. Those screens report back to
 * this object, which passes the choice on, shaped by prepareImage where needed. The network state
 * steers the suggestions and search rows: a change goes through layoutForStatus, which may start a
 * search and reloads the table. Late callbacks hold the picker weakly and do nothing once it is
 * gone.
 */
#include "ui/pictures/UltimImagePicker.h"

#include "media/AVCaptureDevice+CameraAuthorization.h"
#include "media/UltimImagePickerDelegate.h"
#include "media/iOSMacImage.h"
#include "ZMExtensions/UIImageView+WebCache.h"
#include "media/GoogleImageMetadata.h"
#include "media/GoogleImageSearchEngine.h"
#include "ui/pictures/CameraControllerDoubleSide.h"
#include "ui/pictures/GoogleImageController.h"
#include "ui/pictures/GoogleImageDetailController.h"
#include "ui/pictures/GooglePickerCollection.h"
#include "ui/pictures/ImagePickerCollection.h"
#include "ui/pictures/PHAsset+ImageAsset.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/DeviceProfile.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/graphics/UIImage.h"
#include "platform/media/AVCaptureDevice.h"
#include "platform/media/PHPhotoLibrary.h"
#include "platform/uikit/media/PHAssetPickerController.h"
#include "platform/uikit/UIActivityIndicatorView.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UIStoryboardSegue.h"
#include "platform/uikit/UITableViewCell.h"
#include "ZMExtensions/UIViewController+Alerts.h"
#include "ui/common/AppearanceManager.h"
#include "ui/common/UIImage+Extras.h"

namespace kestrin {

using platform::NSLocalizedString;

namespace {

// Gives the suggestions section its single row, so that the table asks for one cell. cellOfContent
// fills that cell with suggestionsView_ and does not show this text.
constexpr const char* kSuggestionPlaceholder = "gImage1";
constexpr const char* kPoweredBy = "poweredByGoogle.png";

}  // namespace

// The navigation scene creates its picker through the storyboard, by the identifier of the first
// scene, so both scenes yield the same picker: bare for pushing, or wrapped for presenting. The
// two segues start at the picker's scene and lead to the icon grid and the paged search.
void UltimImagePicker::registerStoryboard() {
    using platform::UIStoryboard;
    UIStoryboard::registerScene(kStoryboardName, kStoryboardIdentifier,
                                [](UIStoryboard&) { return std::make_shared<UltimImagePicker>(); });
    UIStoryboard::registerScene(
        kStoryboardName, kNavigationIdentifier,
        [](UIStoryboard& storyboard) -> std::shared_ptr<platform::UIViewController> {
            auto picker = storyboard.instantiateViewControllerWithIdentifier(kStoryboardIdentifier);
            // Without a picker the scene yields null rather than a navigation controller around a
            // null root.
            if (!picker) return nullptr;
            return std::make_shared<platform::UINavigationController>(picker);
        },
        true);
    UIStoryboard::registerScene(kStoryboardName, ImagePickerCollection::kSceneIdentifier,
                                [](UIStoryboard&) { return std::make_shared<ImagePickerCollection>(); });
    UIStoryboard::registerSegue(kStoryboardName, kIconsSegue, kStoryboardIdentifier, platform::UIStoryboardSegueKind::Show,
                                ImagePickerCollection::kSceneIdentifier);
    UIStoryboard::registerScene(kStoryboardName, GooglePickerCollection::kSceneIdentifier,
                                [](UIStoryboard&) { return std::make_shared<GooglePickerCollection>(); });
    UIStoryboard::registerSegue(kStoryboardName, kGoogleSegue, kStoryboardIdentifier, platform::UIStoryboardSegueKind::Show,
                                GooglePickerCollection::kSceneIdentifier);
}

UltimImagePicker::UltimImagePicker() : AdvancedTableViewController(platform::UITableViewStyle::Grouped) {
}

UltimImagePicker::~UltimImagePicker() = default;

platform::UIInterfaceOrientationMask UltimImagePicker::supportedInterfaceOrientations() {
    return platform::UIInterfaceOrientationMaskPortrait;
}

// Rows and titles are added side by side, so an index means the same section in dataContent_ and
// in sectionsDescription_. With useIcons_ and useGoogleSuggestions_ both on, there are two
// sections, of one row and four rows; with both off, one section of three rows. Set the two flags
// before the view loads: isSuggestionsSection reads its flag live, and a later change would make
// it disagree with the sections built here.
void UltimImagePicker::buildContent() {
    std::vector<Row> more;
    // The third field of this row names no segue. It holds a localised text, which
    // tableViewDidSelectRowAtIndexPath compares with the same localised text to recognise the row.
    more.push_back({"takephoto-icon", NSLocalizedString("Take Picture"), NSLocalizedString("Take a picture")});
    more.push_back({"library-icon", NSLocalizedString("Library"), kLibrarySegue});
    if (useIcons_) more.push_back({"library-icon", NSLocalizedString("Choose Icon"), kIconsSegue});
    more.push_back({"search-icon", NSLocalizedString("Search"), kGoogleSegue});
    dataContent_.clear();
    sectionsDescription_.clear();
    if (useGoogleSuggestions_) {
        dataContent_.push_back({{"", kSuggestionPlaceholder, ""}});
        sectionsDescription_.push_back(NSLocalizedString("Suggestions"));
    }
    dataContent_.push_back(std::move(more));
    sectionsDescription_.push_back(NSLocalizedString("More"));
}

// The order matters: the rows, suggestionsView_ and its spinner must exist before layoutForStatus,
// which can start a search and reloads the table, and cellOfContent uses all of them.
void UltimImagePicker::viewDidLoad() {
    AdvancedTableViewController::viewDidLoad();
    googleImagesMetadata_.clear();
    setTitle(NSLocalizedString("Image"));
    std::weak_ptr<UltimImagePicker> weak = sharedAs<UltimImagePicker>();
    auto cancel = std::make_shared<platform::UIBarButtonItem>(platform::UIBarButtonSystemItem::Cancel);
    cancel->setTargetAction(weak, "cancelButtonPressed", [weak](platform::UIBarButtonItem&) {
        if (auto me = weak.lock()) me->cancelButtonPressed();
    });
    navigationItem()->setLeftBarButtonItem(cancel);
    // The flag is read once, while the view loads; setting it later adds no button.
    if (enableClearImage_) {
        auto clear = std::make_shared<platform::UIBarButtonItem>(NSLocalizedString("No image"),
                                                                 platform::UIBarButtonItemStyle::Done);
        clear->tintColor = platform::UIColor::redColor();
        clear->setTargetAction(weak, "clearImage:", [weak](platform::UIBarButtonItem&) {
            if (auto me = weak.lock()) me->clearImage();
        });
        navigationItem()->setRightBarButtonItem(clear);
    }
    buildContent();

    // The height is 0 for now. layoutSuggestions sets the real frame once the table asks for the
    // cell and its width is known.
    suggestionsView_ = std::make_shared<platform::UIView>(platform::CGRectMake(0, 0, view()->bounds().size.width, 0));
    suggestionsView_->setBackgroundColor(platform::UIColor::whiteColor());
    loadingActivityView_ = std::make_shared<platform::UIActivityIndicatorView>(platform::UIActivityIndicatorViewStyle::Gray);
    suggestionsView_->addSubview(loadingActivityView_);
    loadingActivityView_->startAnimating();

    auto reachability = platform::Reachability::reachabilityForInternetConnection();
    reachability->startNotifier();
    // The status is stored before the observer is added, so a first notification that brings the
    // same status is ignored by reachabilityChanged and does not repeat the search started below.
    lastNetStatus_ = reachability->currentReachabilityStatus();
    layoutForStatus(*lastNetStatus_);
    reachabilityObserver_ = platform::NSNotificationCenter::defaultCenter().addObserverForName(
        platform::kNetworkReachabilityChangedNotification, nullptr, [weak](const platform::NSNotification&) {
            if (auto me = weak.lock()) me->reachabilityChanged();
        });
}

void UltimImagePicker::viewWillAppear(bool animated) {
    AdvancedTableViewController::viewWillAppear(animated);
    // The cells are built again each time the screen comes back, so they follow the current tint
    // colour and network state, and the row that opened a pushed screen loses its selection.
    tableView()->reloadData();
}

void UltimImagePicker::viewWillDisappear(bool animated) {
    AdvancedTableViewController::viewWillDisappear(animated);
    // Only when the picker leaves for good (not while a pushed screen covers it).
    auto navigation = navigationController();
    const bool covered = navigation && !navigation->viewControllers().empty() &&
                         navigation->viewControllers().back().get() != this;
    // A modal screen on top, such as the library picker, also counts as staying. The observer is
    // added in viewDidLoad, which does not run again on return, so dropping it here too early
    // would leave the rows with an old network state.
    if (!covered && !presentedViewController()) reachabilityObserver_.reset();
}

// Notifications can repeat a status already handled, and those end here. A move between two
// reachable kinds of network still counts as a change and searches again.
void UltimImagePicker::reachabilityChanged() {
    const auto status = platform::Reachability::reachabilityForInternetConnection()->currentReachabilityStatus();
    if (lastNetStatus_ && *lastNetStatus_ == status) return;
    lastNetStatus_ = status;
    layoutForStatus(status);
}

// Going offline keeps the suggestions already found and only hides them: the row's height becomes
// 0, its cell is hidden and the section footer gives the reason. Coming online searches again with
// the current searchCriteria_, if suggestions are on.
void UltimImagePicker::layoutForStatus(platform::NetworkStatus status) {
    if (status == platform::NetworkStatus::NotReachable) {
        isInternetUnavalaible_ = true;
    } else {
        isInternetUnavalaible_ = false;
        if (useGoogleSuggestions_) refreshDataWithSearch(searchCriteria_);
    }
    // This reload shows the new state at once; the search, if any, reloads the table again when
    // its answer comes.
    if (isViewLoaded()) tableView()->reloadData();
}

void UltimImagePicker::refreshDataWithSearch(const std::string& text) {
    // Each search takes the next number, and its answer counts only while that number is the
    // latest. If search 1 is slow and search 2 starts meanwhile, searchGeneration_ is 2, so the
    // answer to 1 is dropped even when it comes last.
    const auto generation = ++searchGeneration_;
    std::weak_ptr<UltimImagePicker> weak = sharedAs<UltimImagePicker>();
    GoogleImageSearchEngine::findImagesWithImagesCount(
        text, kSuggestionsCount, [weak, generation](std::optional<GoogleImageSearchEngine::Records> records, bool) {
            auto me = weak.lock();
            if (!me || me->searchGeneration_ != generation) return;  // an older search answered late
            // A search without records empties the list, so suggestions for an earlier text do not
            // remain. The spinner below stops in this case too.
            me->googleImagesMetadata_ = records ? std::move(*records) : GoogleImageSearchEngine::Records{};
            // The list is cut here because layoutSuggestions places every entry in one line and
            // has no limit of its own.
            if (me->googleImagesMetadata_.size() > std::size_t(kSuggestionsCount))
                me->googleImagesMetadata_.resize(kSuggestionsCount);
            if (me->loadingActivityView_) {
                me->loadingActivityView_->stopAnimating();
                me->loadingActivityView_->removeFromSuperview();
            }
            if (me->isViewLoaded()) me->tableView()->reloadData();
        });
}

bool UltimImagePicker::isSuggestionsSection(long section) const { return useGoogleSuggestions_ && section == 0; }

bool UltimImagePicker::isSearchRow(const Row& row) const { return row.segue == kGoogleSegue; }

// Gives null for an index path outside the table's content, negative values included, so callers
// must check. The pointer leads into dataContent_ and is good only until buildContent runs again.
const UltimImagePicker::Row* UltimImagePicker::rowAt(const platform::NSIndexPath& path) const {
    if (path.section < 0 || std::size_t(path.section) >= dataContent_.size()) return nullptr;
    const auto& rows = dataContent_[std::size_t(path.section)];
    if (path.row < 0 || std::size_t(path.row) >= rows.size()) return nullptr;
    return &rows[std::size_t(path.row)];
}

long UltimImagePicker::numberOfRowsOfContent(platform::UITableView&, long section) {
    if (section < 0 || std::size_t(section) >= dataContent_.size()) return 0;
    return long(dataContent_[std::size_t(section)].size());
}

std::optional<std::string> UltimImagePicker::titleForHeaderOfContent(platform::UITableView&, long section) {
    // Without suggestions there is only one section, and it needs no header to tell it from
    // another.
    if (!useGoogleSuggestions_ || section < 0 || std::size_t(section) >= sectionsDescription_.size()) return std::nullopt;
    return sectionsDescription_[std::size_t(section)];
}

std::optional<std::string> UltimImagePicker::titleForFooterOfContent(platform::UITableView&, long section) {
    if (isSuggestionsSection(section) && isInternetUnavalaible_) return NSLocalizedString("No internet available");
    return std::nullopt;
}

// The suggestions row is as high as one square of layoutSuggestions, so both formulas must change
// together. A table 320 points wide gives (320 - 9) * 0.25 = 77.75. Offline the row shrinks to 0,
// while its section stays to show the footer.
double UltimImagePicker::tableViewHeightForRowAtIndexPath(platform::UITableView& tableView,
                                                          const platform::NSIndexPath& path) {
    if (!isSuggestionsSection(path.section)) return kMoreRowHeight;
    if (isInternetUnavalaible_) return 0;
    return (tableView.bounds().size.width - 9) * 0.25;
}

void UltimImagePicker::layoutSuggestions(double width) {
    // Four squares and three gaps of 3 points fill the width, hence the 9. At 320 points the side
    // is 77.75 and the squares start at 0, 80.75, 161.5 and 242.25, so the fourth ends exactly at
    // 320.
    const double side = (width - 9) * 0.25;
    suggestionsView_->setFrame(platform::CGRectMake(0, 0, width, side));
    // The loop runs over a copy, because removeFromSuperview changes the list of subviews. The
    // spinner is spared, so it keeps turning until the first answer takes it away.
    for (const auto& sub : std::vector<std::shared_ptr<platform::UIView>>(suggestionsView_->subviews()))
        if (sub != loadingActivityView_) sub->removeFromSuperview();
    std::weak_ptr<UltimImagePicker> weak = sharedAs<UltimImagePicker>();
    for (std::size_t i = 0; i < googleImagesMetadata_.size(); ++i) {
        const auto frame = platform::CGRectMake(double(i) * (side + 3), 0, side, side);
        auto thumbnail = std::make_shared<platform::UIImageView>(frame);
        thumbnail->setContentMode(platform::UIViewContentMode::ScaleAspectFit);
        zm::setImageWithURL(thumbnail, googleImagesMetadata_[i]->thumbURL, nullptr, 0, nullptr);
        suggestionsView_->addSubview(thumbnail);
        // A UIKit image view takes no touches by default, so a button without a look of its own
        // lies over it with the same frame. It must be added after the thumbnail to be on top.
        auto button = platform::UIButton::buttonWithType(platform::UIButtonType::Custom);
        button->setFrame(frame);
        // The tag is the index into googleImagesMetadata_ that suggestionSelected receives.
        button->setTag(long(i));
        button->addTarget(
            weak, "suggestionSelected:",
            [weak](platform::UIControl& sender) {
                if (auto me = weak.lock()) me->suggestionSelected(sender.tag());
            },
            platform::UIControlEventTouchUpInside);
        suggestionsView_->addSubview(button);
    }
    if (loadingActivityView_) loadingActivityView_->setCenter({width / 2, side / 2});
}

std::shared_ptr<platform::UITableViewCell> UltimImagePicker::cellOfContent(platform::UITableView& tableView,
                                                                           const platform::NSIndexPath& path) {
    const Row* row = rowAt(path);
    if (isSuggestionsSection(path.section)) {
        // This cell is made anew and not taken from the reuse pool, because it houses the single
        // suggestionsView_, which moves from the previous cell into this one. A reused cell could
        // carry that view into an ordinary row.
        auto cell = std::make_shared<platform::UITableViewCell>(platform::UITableViewCellStyle::Default, "suggestions");
        cell->setSelectionStyle(platform::UITableViewCellSelectionStyle::None);
        cell->setBackgroundColor(platform::UIColor::whiteColor());
        layoutSuggestions(tableView.bounds().size.width);
        suggestionsView_->removeFromSuperview();
        cell->contentView()->addSubview(suggestionsView_);
        cell->setHidden(isInternetUnavalaible_);
        return cell;
    }
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) cell = std::make_shared<platform::UITableViewCell>(platform::UITableViewCellStyle::Subtitle, kCellIdentifier);
    if (!row) return cell;
    const auto tint = AppearanceManager::sharedInstance()->mainTintColor();
    cell->textLabel()->setText(row->title);
    cell->imageView()->setImage(Extras::imageWithTemplateName(row->logo + ".png", tint));
    // The cell may have served another row before, so what the search row changes is put back
    // first: the detail text, the accessory and the two alpha values. Otherwise the dimmed offline
    // look could turn up on a different row.
    cell->detailTextLabel()->setText(std::nullopt);
    cell->setAccessoryType(row->segue == kLibrarySegue ? platform::UITableViewCellAccessoryType::None
                                                       : platform::UITableViewCellAccessoryType::DisclosureIndicator);
    cell->textLabel()->setAlpha(1);
    cell->imageView()->setAlpha(1);
    // Tag 110 marks the badge added below. Removing it here keeps it off other rows and stops a
    // second one from piling up on the search row; the copy is needed because the list shrinks
    // during the loop.
    for (const auto& sub : std::vector<std::shared_ptr<platform::UIView>>(cell->contentView()->subviews()))
        if (sub->tag() == 110) sub->removeFromSuperview();
    if (isSearchRow(*row)) {
        // In a view 320 points wide the badge spans 210 to 285, which leaves 35 points free on its
        // right.
        auto poweredBy = std::make_shared<platform::UIImageView>(
            platform::CGRectMake(view()->bounds().size.width - 110, -5, 75, 62));
        poweredBy->setImage(iOSMacImage::imageNamed(kPoweredBy));
        poweredBy->setTag(110);
        cell->contentView()->addSubview(poweredBy);
        // The dimming goes with tableViewWillSelectRowAtIndexPath, which refuses a tap on this row
        // in the same state.
        if (isInternetUnavalaible_) {
            cell->textLabel()->setAlpha(0.3);
            cell->imageView()->setAlpha(0.3);
            poweredBy->setAlpha(0.3);
            cell->detailTextLabel()->setText(NSLocalizedString("No internet available"));
            cell->setAccessoryType(platform::UITableViewCellAccessoryType::None);
        }
    }
    return cell;
}

// An empty result refuses the selection, so the tap does not reach
// tableViewDidSelectRowAtIndexPath. The suggestions row is refused as a whole, since the buttons
// inside it handle their own taps.
std::optional<platform::NSIndexPath> UltimImagePicker::tableViewWillSelectRowAtIndexPath(
    platform::UITableView&, const platform::NSIndexPath& path) {
    const Row* row = rowAt(path);
    if (isSuggestionsSection(path.section) || !row) return std::nullopt;
    if (isSearchRow(*row) && isInternetUnavalaible_) return std::nullopt;
    return path;
}

void UltimImagePicker::tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView,
                                                        const platform::NSIndexPath& path) {
    const Row* row = rowAt(path);
    if (!row || isSuggestionsSection(path.section)) return;
    // A copy, because rowAt points into dataContent_ and the actions below should not depend on
    // that storage staying in place.
    const Row chosen = *row;
    if (chosen.segue == NSLocalizedString("Take a picture")) {
        takeAPicture();
        // The camera and the library are opened by code that may end in an alert or a modal
        // screen, so the row is deselected here and not left marked beneath them.
        tableView.deselectRowAtIndexPath(path, true);
    } else if (chosen.segue == kGoogleSegue) {
        if (isInternetUnavalaible_) return;
        // The search screen is made and pushed here; kGoogleSegue only identifies the row. The
        // screen gets the current text and the suggestions already found before it is pushed.
        auto screen = std::make_shared<GoogleImageController>();
        screen->setDelegate(sharedAs<UltimImagePicker>());
        screen->setHideCancelButton(true);
        screen->setSearchText(searchCriteria_);
        screen->setGoogleImagesMetadata(googleImagesMetadata_);
        if (auto navigation = navigationController()) navigation->pushViewController(screen, true);
    } else if (chosen.segue == kLibrarySegue) {
        openLibrary();
        tableView.deselectRowAtIndexPath(path, true);
    } else {
        // What remains is a row whose text is a real segue identifier, such as kIconsSegue;
        // prepareForSegue then equips the destination.
        performSegueWithIdentifier(chosen.segue, platform::UISender(path));
    }
}

// The destination gets its delegate and data before it appears. A segue with another identifier,
// or a destination of an unexpected type, passes through unchanged.
void UltimImagePicker::prepareForSegue(platform::UIStoryboardSegue& segue, const platform::UISender&) {
    if (segue.identifier() == kGoogleSegue) {
        auto collection = std::dynamic_pointer_cast<GooglePickerCollection>(segue.destinationViewController());
        if (!collection) return;
        collection->setDelegate(sharedAs<UltimImagePicker>());
        collection->setInitialSearchCriteria(searchCriteria_);
        collection->setTitle("Google");
        return;
    }
    if (segue.identifier() != kIconsSegue) return;
    auto grid = std::dynamic_pointer_cast<ImagePickerCollection>(segue.destinationViewController());
    if (!grid) return;
    grid->setDelegate(sharedAs<UltimImagePicker>());
    grid->setImageList(iconsList_);
    grid->setTitle(NSLocalizedString("Choose Icon"));
}

// ---- Actions ----

void UltimImagePicker::cancelButtonPressed() {
    auto navigation = navigationController();
    // Pushed onto another screen's stack, the picker only pops itself. As the first screen of its
    // navigation controller, it has that whole controller dismissed instead. The empty check must
    // come before front(), which is undefined on an empty vector.
    if (navigation && !navigation->viewControllers().empty() && navigation->viewControllers().front().get() != this) {
        navigation->popViewControllerAnimated(true);
        return;
    }
    if (navigation) navigation->dismissViewControllerAnimated(true);
    else dismissViewControllerAnimated(true);
}

void UltimImagePicker::clearImage() {
    // A null picture tells the delegate that no image is wanted. Nothing is dismissed here.
    if (auto delegate = delegate_.lock()) delegate->ultimateImagePickerSelectedImage(*this, nullptr, nullptr);
}

// Both tests must pass: the device profile reports a camera, and at least one video capture device
// is listed.
bool UltimImagePicker::isCameraAvailable() {
    return platform::DeviceProfile::current().cameraAvailable &&
           !platform::AVCaptureDevice::devicesWithMediaType(platform::AVMediaTypeVideo).empty();
}

void UltimImagePicker::showNotice(const std::string& message) {
    auto alert = platform::UIAlertController::alertControllerWithTitle(NSLocalizedString("Notice"), message,
                                                                      platform::UIAlertControllerStyle::Alert);
    alert->addAction(platform::UIAlertAction::actionWithTitle(NSLocalizedString("OK"), platform::UIAlertActionStyle::Default));
    presentViewController(alert, true);
}

// Refused access and a missing camera end in the same notice. The camera screen is pushed rather
// than presented, so it opens only when the picker sits in a navigation controller.
void UltimImagePicker::takeAPicture() {
    std::weak_ptr<UltimImagePicker> weak = sharedAs<UltimImagePicker>();
    CameraAuthorization::manageCameraAuthorizationStatus([weak](bool granted) {
        auto me = weak.lock();
        if (!me) return;
        if (granted && isCameraAvailable()) {
            auto camera = std::make_shared<CameraControllerDoubleSide>();
            camera->setDelegate(me);
            if (auto navigation = me->navigationController()) navigation->pushViewController(camera, true);
            return;
        }
        me->showNotice(NSLocalizedString("To take a photo, please allow Kestrin to acces your camera."));
    });
}

// A status already decided is acted on at once. Otherwise the user is asked, and the answer is
// moved to the main queue, where interface work belongs; the picker is looked up only there,
// because it may have gone while the question was open.
void UltimImagePicker::openLibrary() {
    using platform::PHAuthorizationStatus;
    switch (platform::PHPhotoLibrary::authorizationStatus()) {
        case PHAuthorizationStatus::Denied: return showPhotoLibraryAccessError();
        case PHAuthorizationStatus::Authorized: return openLibraryPickerController();
        default: break;
    }
    std::weak_ptr<UltimImagePicker> weak = sharedAs<UltimImagePicker>();
    platform::PHPhotoLibrary::requestAuthorization([weak](PHAuthorizationStatus status) {
        platform::DispatchQueue::main()->async([weak, status] {
            auto me = weak.lock();
            if (!me) return;
            if (status == PHAuthorizationStatus::Authorized) me->openLibraryPickerController();
            else me->showPhotoLibraryAccessError();
        });
    });
}

void UltimImagePicker::showPhotoLibraryAccessError() {
    std::string message = NSLocalizedString(
        "To allow the access to the photo library, you must turn on the location services for Kestrin on your %@ "
        "settings.");
    // Only the first %@ is replaced, with the device's localised model name: on an iPhone "your %@
    // settings" becomes "your iPhone settings". A translation without the mark is shown as it
    // stands.
    if (auto at = message.find("%@"); at != std::string::npos)
        message.replace(at, 2, platform::UIDevice::currentDevice()->localizedModel());
    auto alert = platform::UIAlertController::alertControllerWithTitle(std::nullopt, message,
                                                                      platform::UIAlertControllerStyle::Alert);
    alert->addAction(platform::UIAlertAction::actionWithTitle(NSLocalizedString("Cancel"), platform::UIAlertActionStyle::Default));
    alert->addAction(platform::UIAlertAction::actionWithTitle(
        NSLocalizedString("Setting"), platform::UIAlertActionStyle::Cancel, [](platform::UIAlertAction&) {
            if (auto application = platform::UIApplication::sharedApplication()) application->openURL(kSettingsURL);
        }));
    zm::presentController(*this, alert);
}

// The choice is limited to one image, which is why assetPickerControllerDidFinishPickingAssets
// reads only the first asset.
void UltimImagePicker::openLibraryPickerController() {
    auto picker = std::make_shared<platform::PHAssetPickerController>();
    picker->setDelegate(sharedAs<UltimImagePicker>());
    picker->setAllowsMultipleSelection(false);
    picker->setMediaType(platform::PHAssetPickerController::MediaType::Image);
    picker->setShowsNumberOfSelectedAssets(true);
    const bool tablet = platform::UIDevice::currentDevice()->userInterfaceIdiom() == platform::UIUserInterfaceIdiom::Pad;
    picker->setNumberOfColumnsInPortrait(4);
    // A tablet shows the picker in a form sheet, so it keeps 4 columns in landscape as well; a
    // phone goes from 4 to 7.
    picker->setNumberOfColumnsInLandscape(tablet ? 4 : 7);
    auto navigation = std::make_shared<platform::UINavigationController>(picker);
    if (tablet) {
        navigation->setModalPresentationStyle(platform::UIModalPresentationStyle::FormSheet);
        navigation->setModalTransitionStyle(platform::UIModalTransitionStyle::CoverVertical);
    }
    libraryPicker_ = picker;
    zm::presentController(*this, navigation);
}

// useIcons_ decides the shape as well as the extra row: with it on, pictures are prepared for a
// category, otherwise for a card. Null stays null and does not reach the Extras functions.
std::shared_ptr<platform::UIImage> UltimImagePicker::prepareImage(const std::shared_ptr<platform::UIImage>& image) const {
    if (!image) return nullptr;
    return useIcons_ ? Extras::prepareImageForCategory(image) : Extras::prepareImageForCard(image);
}

// ---- Screens it opens ----

void UltimImagePicker::CameraControllerDoubleSideChoosenImage(CameraControllerDoubleSide&,
                                                              const std::shared_ptr<platform::UIImage>& image) {
    if (auto delegate = delegate_.lock()) delegate->ultimateImagePickerSelectedImage(*this, prepareImage(image), nullptr);
}

void UltimImagePicker::suggestionSelected(long index) {
    // The index comes from a button's tag, and a newer search may have shortened the list since
    // that button was laid out, so it is checked before use.
    if (index < 0 || std::size_t(index) >= googleImagesMetadata_.size()) return;
    auto detail = std::make_shared<GoogleImageDetailController>();
    detail->setDelegate(sharedAs<UltimImagePicker>());
    detail->setImageMetadata(googleImagesMetadata_[std::size_t(index)]);
    if (auto navigation = navigationController()) navigation->pushViewController(detail, true);
}

// Common end of the single-image search and the detail screen. Both also report an address, which
// is ignored: the delegate gets the shaped picture and null as the last argument.
void UltimImagePicker::deliverShaped(const std::shared_ptr<platform::UIImage>& image) {
    if (auto delegate = delegate_.lock()) delegate->ultimateImagePickerSelectedImage(*this, prepareImage(image), nullptr);
}

void UltimImagePicker::googleImageControllerDismissWithIconeAtURL(GoogleImageController&,
                                                                  const std::shared_ptr<platform::UIImage>& image,
                                                                  const std::optional<std::string>&) {
    deliverShaped(image);
}

void UltimImagePicker::googleImageDetailControllerChoosedImageAtURL(GoogleImageDetailController&,
                                                                   const std::shared_ptr<platform::UIImage>& image,
                                                                   const std::optional<std::string>&) {
    deliverShaped(image);
}

void UltimImagePicker::GooglePickerCollectionChoosenImage(GooglePickerCollection&,
                                                          const std::shared_ptr<platform::UIImage>& image) {
    // The paged search's pictures go as they came, not shaped.
    if (auto delegate = delegate_.lock()) delegate->ultimateImagePickerSelectedImage(*this, image, nullptr);
}

// An icon goes to the delegate by its name, not as a picture, so prepareImage has no part in it.
void UltimImagePicker::imagePickerCollectionSelectedIconeName(ImagePickerCollection&, const std::string& name) {
    if (auto delegate = delegate_.lock()) delegate->ultimateImagePickerSelectedIconName(*this, name);
}

void UltimImagePicker::assetPickerControllerDidFinishPickingAssets(
    platform::PHAssetPickerController& picker, const std::vector<std::shared_ptr<platform::PHAsset>>& assets) {
    // Done with nothing chosen is treated like a cancel: the library closes and the delegate hears
    // nothing.
    if (assets.empty()) return zm::dismissController(*this);
    (void)picker;
    std::weak_ptr<UltimImagePicker> weak = sharedAs<UltimImagePicker>();
    // Loading may need the network and take a while, so the picker is held weakly and may be gone
    // when the picture arrives.
    ImageAsset::getImageAsset(assets.front(), [weak](std::shared_ptr<platform::UIImage> image) {
        auto me = weak.lock();
        if (!me || !image) return;  // nothing came: the library picker stays open
        // The delegate is looked up only now, after the load, so one that has gone in the meantime
        // is simply skipped.
        if (auto delegate = me->delegate_.lock())
            delegate->ultimateImagePickerSelectedImage(*me, me->prepareImage(image), nullptr);
    });
}

void UltimImagePicker::assetPickerControllerDidCancel(platform::PHAssetPickerController&) { zm::dismissController(*this); }

}  // namespace kestrin
