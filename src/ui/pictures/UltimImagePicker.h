#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "media/UltimImagePickerSettings.h"
#include "ui/pictures/CameraControllerDoubleSideDelegate.h"
#include "ui/pictures/GoogleImageControllerDelegate.h"
#include "ui/pictures/GoogleImageDetailControllerDelegate.h"
#include "ui/pictures/GooglePickerCollectionDelegate.h"
#include "ui/pictures/ImagePickerCollectionDelegate.h"
#include "platform/uikit/media/PHAssetPickerControllerDelegate.h"
#include "platform/net/Reachability.h"
#include "ui/common/AdvancedTableViewController.h"

namespace platform {
class NotificationObserver;
class UIActivityIndicatorView;
class UIImage;
class UIImageView;
class UIView;
}  // namespace platform

namespace kestrin {

class GoogleImageMetadata;
class UltimImagePickerDelegate;

// The screen on which the user chooses the picture of an item or the icon of
// a category, as rows: "Take Picture" (the picker camera, after the camera
// permission), "Library" (one photo of the photo library, after its
// permission), "Choose Icon" (the built-in icons, when the caller asks for
// icons) and "Search" (the web image search, once a search screen is
// with a "Suggestions" row above them when asked and, for items,
// a "No image" button. Pictures go to the delegate shaped for the caller: a
// category icon when icons are offered, else a card picture of 130 x 90
// points (191.1 x 132.3 on a tablet). It never closes itself after a choice.
// Without network the suggestions are hidden with the footer "No internet
// available" and the search row is dimmed and cannot be chosen. Portrait
// only; main thread only.
class UltimImagePicker : public AdvancedTableViewController,
                         public UltimImagePickerSettings,
                         public CameraControllerDoubleSideDelegate,
                         public ImagePickerCollectionDelegate,
                         public GoogleImageControllerDelegate,
                         public GoogleImageDetailControllerDelegate,
                         public GooglePickerCollectionDelegate,
                         public platform::PHAssetPickerControllerDelegate {
public:
    static constexpr const char* kNavigationIdentifier = "imagePickerNavigation";
    static constexpr const char* kIconsSegue = "iconsSegue";
    static constexpr const char* kLibrarySegue = "librarySegue";
    static constexpr const char* kGoogleSegue = "googleSegue";
    static constexpr const char* kCellIdentifier = "cell";
    static constexpr const char* kSettingsURL = "app-settings:";
    static constexpr double kMoreRowHeight = 50.0;
    static constexpr long kSuggestionsCount = 4;

    struct Row {
        std::string logo;
        std::string title;
        std::string segue;
    };

    // Registers the storyboard "ImagePicker": its initial navigation controller
    // with the picker ("imagePicker") as root, the icon grid behind
    // "iconsSegue" and the paged search behind "googleSegue".
    static void registerStoryboard();

    UltimImagePicker();
    ~UltimImagePicker() override;

    // ---- Settings ----
    void setDelegate(const std::weak_ptr<UltimImagePickerDelegate>& d) override { delegate_ = d; }
    void setSearchCriteria(std::string text) override { searchCriteria_ = std::move(text); }
    void setIconsList(std::vector<std::string> names) override { iconsList_ = std::move(names); }
    void setUseIcons(bool use) override { useIcons_ = use; }
    void setUseGoogleSuggestions(bool use) override { useGoogleSuggestions_ = use; }
    void setEnableClearImage(bool enable) override { enableClearImage_ = enable; }

    const std::vector<std::vector<Row>>& dataContent() const { return dataContent_; }
    const std::vector<std::string>& sectionsDescription() const { return sectionsDescription_; }
    bool isInternetUnavalaible() const { return isInternetUnavalaible_; }
    // The image-search results shown as suggestions (at most four).
    const std::vector<std::shared_ptr<GoogleImageMetadata>>& googleImagesMetadata() const { return googleImagesMetadata_; }

    // ---- Actions ----
    void cancelButtonPressed();
    void clearImage();
    void setInternetAvaibility(bool available) { isInternetUnavalaible_ = !available; }
    void refreshDataWithSearch(const std::string& text);
    // A tap on the suggestion at that position: its picture detail, pushed.
    void suggestionSelected(long index);
    void takeAPicture();
    static bool isCameraAvailable();
    void openLibrary();
    void showPhotoLibraryAccessError();
    void openLibraryPickerController();
    // The picture as the caller wants it: a category icon or a card picture.
    std::shared_ptr<platform::UIImage> prepareImage(const std::shared_ptr<platform::UIImage>& image) const;

    // ---- Screens it opens ----
    void CameraControllerDoubleSideChoosenImage(CameraControllerDoubleSide& camera,
                                                const std::shared_ptr<platform::UIImage>& image) override;
    void imagePickerCollectionSelectedIconeName(ImagePickerCollection& grid, const std::string& name) override;
    void googleImageControllerDismissWithIconeAtURL(GoogleImageController& controller,
                                                    const std::shared_ptr<platform::UIImage>& image,
                                                    const std::optional<std::string>& url) override;
    void googleImageControllerDismissWithCancel(GoogleImageController&) override {}
    void googleImageDetailControllerChoosedImageAtURL(GoogleImageDetailController& detail,
                                                      const std::shared_ptr<platform::UIImage>& image,
                                                      const std::optional<std::string>& url) override;
    void GooglePickerCollectionChoosenImage(GooglePickerCollection& collection,
                                            const std::shared_ptr<platform::UIImage>& image) override;
    void assetPickerControllerDidFinishPickingAssets(
        platform::PHAssetPickerController& picker, const std::vector<std::shared_ptr<platform::PHAsset>>& assets) override;
    void assetPickerControllerDidCancel(platform::PHAssetPickerController& picker) override;

    // ---- View and table ----
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    platform::UIInterfaceOrientationMask supportedInterfaceOrientations() override;
    void prepareForSegue(platform::UIStoryboardSegue& segue, const platform::UISender& sender) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView& tableView, const platform::NSIndexPath& path) override;
    std::optional<platform::NSIndexPath> tableViewWillSelectRowAtIndexPath(platform::UITableView&,
                                                                           const platform::NSIndexPath& path) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView, const platform::NSIndexPath& path) override;

protected:
    long numberOfSectionsOfContent(platform::UITableView&) override { return long(dataContent_.size()); }
    long numberOfRowsOfContent(platform::UITableView&, long section) override;
    std::shared_ptr<platform::UITableViewCell> cellOfContent(platform::UITableView& tableView,
                                                             const platform::NSIndexPath& path) override;
    std::optional<std::string> titleForHeaderOfContent(platform::UITableView&, long section) override;
    std::optional<std::string> titleForFooterOfContent(platform::UITableView&, long section) override;

private:
    bool isSuggestionsSection(long section) const;
    bool isSearchRow(const Row& row) const;
    const Row* rowAt(const platform::NSIndexPath& path) const;
    void buildContent();
    void layoutForStatus(platform::NetworkStatus status);
    void reachabilityChanged();
    void layoutSuggestions(double width);
    void showNotice(const std::string& message);
    void deliverShaped(const std::shared_ptr<platform::UIImage>& image);

    std::weak_ptr<UltimImagePickerDelegate> delegate_;
    std::string searchCriteria_;
    std::vector<std::string> iconsList_;
    bool useIcons_ = false;
    bool useGoogleSuggestions_ = false;
    bool enableClearImage_ = false;

    bool isInternetUnavalaible_ = false;
    std::vector<std::vector<Row>> dataContent_;
    std::vector<std::string> sectionsDescription_;
    std::vector<std::shared_ptr<GoogleImageMetadata>> googleImagesMetadata_;
    std::optional<platform::NetworkStatus> lastNetStatus_;
    std::shared_ptr<platform::UIView> suggestionsView_;
    std::shared_ptr<platform::UIActivityIndicatorView> loadingActivityView_;
    std::shared_ptr<platform::NotificationObserver> reachabilityObserver_;
    std::weak_ptr<platform::PHAssetPickerController> libraryPicker_;
    uint64_t searchGeneration_ = 0;
};

}  // namespace kestrin
