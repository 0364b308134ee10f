#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/media/PHAssetPickerControllerDelegate.h"
#include "ui/edit/NewItemImport.h"

namespace platform {
class PHAssetPickerController;
class UIViewController;
}  // namespace platform

namespace kestrin {

// The new-item menu's "Photo or Video" of the library: access first (asked
// when nobody asked yet), then the multi-selection picker of photos and
// videos; the chosen assets are imported by the media import manager, which
// asks for a category in the all-items view. Main thread only.
class NewItemPhotoLibraryImport : public platform::PHAssetPickerControllerDelegate,
                                  public std::enable_shared_from_this<NewItemPhotoLibraryImport> {
public:
    // The localisation key (its English text speaks of photo access).
    static constexpr const char* kAccessMessage =
        "To allow the access to the photo library, you must turn on the location services for Kestrin on your %@ settings.";
    static constexpr const char* kSettingsURL = "app-settings:";
    static constexpr long kColumnsPortrait = 4;
    static constexpr long kColumnsLandscapePhone = 7;
    static constexpr long kColumnsLandscapeTablet = 4;

    // Installs the opener the new-item menu calls.
    static void install();

    NewItemPhotoLibraryImport(std::weak_ptr<platform::UIViewController> menu, NewItemImport::CreationContext context,
                              std::function<void()> finished);

    void openLibrary();
    void showPhotoLibraryAccessError();
    const std::shared_ptr<platform::PHAssetPickerController>& imagePickerController() const { return picker_; }

    void assetPickerControllerDidFinishPickingAssets(
        platform::PHAssetPickerController& picker, const std::vector<std::shared_ptr<platform::PHAsset>>& assets) override;
    void assetPickerControllerDidCancel(platform::PHAssetPickerController& picker) override;

private:
    void openLibraryPickerController();

    std::weak_ptr<platform::UIViewController> menu_;
    NewItemImport::CreationContext context_;
    std::function<void()> finished_;
    std::shared_ptr<platform::PHAssetPickerController> picker_;
};

}  // namespace kestrin
