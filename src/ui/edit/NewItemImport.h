#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/NSIndexPath.h"
#include "platform/uikit/UIDocumentMenuDelegate.h"
#include "platform/uikit/UIDocumentPickerDelegate.h"
#include "platform/uikit/UIImagePickerController.h"
#include "ui/edit/CategoryPickerTableViewControllerDelegate.h"
#include "ui/edit/ItemEditTableViewController.h"

namespace platform {
class UIViewController;
}

namespace kestrin {

class CategoryInteractionController;
class CreateNewCardViewController;

// The direct imports of the new-item menu: a file of the "Files" provider
// becomes an item at once (a document the vault refuses shows why), and the
// photo library's picker, which lives above this layer, is opened through the
// opener the app installs. In the all-items view a category is asked first.
// The menu closes when an import ends. Main thread only.
class NewItemImport : public platform::UIImagePickerControllerDelegate,
                      public platform::UIDocumentMenuDelegate,
                      public platform::UIDocumentPickerDelegate,
                      public CategoryPickerTableViewControllerDelegate,
                      public std::enable_shared_from_this<NewItemImport> {
public:
    using CreationContext = ItemEditTableViewController::CreationContext;
    // Opens the photo library's multi-selection picker from the menu and
    // imports what is chosen into the context's category; calls `finished`
    // when the menu should close. The import's state is returned, kept here
    // while the picker is shown.
    using PhotoLibraryOpener = std::function<std::shared_ptr<void>(
        const std::shared_ptr<platform::UIViewController>& menu, const CreationContext& context,
        std::function<void()> finished)>;

    static constexpr const char* kPickCategoryTitle = "Select a category";
    static constexpr const char* kRefusedTitle = "Notice";
    static constexpr const char* kRefusedMessage = "This file can't be added as an item";
    static constexpr int32_t kAllItemsSmartViewType = 2;
    static constexpr const char* kNoticeTitle = "Notice";
    static constexpr const char* kCameraAccessMessage = "To take a photo, please allow Kestrin to acces your camera.";

    static void setPhotoLibraryOpener(PhotoLibraryOpener opener);

    explicit NewItemImport(const std::weak_ptr<CreateNewCardViewController>& menu) : menu_(menu) {}
    // A movie still waiting (its category choice was cancelled) is removed.
    ~NewItemImport() override { removePendingMovie(); }

    // Whether imports into this category ask for a real one first.
    static bool needsCategoryChoice(const std::shared_ptr<CategoryInteractionController>& category);

    // ---- Files ----
    // The provider menu for the supported types (backups left out), anchored on the row.
    void openiCloudDrive(const platform::NSIndexPath& path);
    // Makes the item of the file, commits it, shows it, closes the menu. A
    // refused file makes nothing and says so; a name that is not one safe
    // path component is refused too.
    void processItemImportFromURL(const std::filesystem::path& url, std::function<void()> completion);

    // ---- Camera ----
    // Asks for the camera, then opens the platform's camera picker (photos and movies).
    void openCamera();
    // A photo becomes an item "IMG_<n>.jpg", a movie "VID_<n>.mov", in the
    // context's category (asked first in the all-items view); the menu closes.
    void openEditTableForPicture(const std::shared_ptr<platform::UIImage>& image);
    void openEditTableForMovie(const std::filesystem::path& recorded);
    // The movie moved into the temporary folder, until its item is made (or the choice cancelled).
    const std::optional<std::filesystem::path>& pendingMovie() const { return pendingMovie_; }
    void imagePickerControllerDidFinishPickingMediaWithInfo(platform::UIImagePickerController& picker,
                                                            const platform::UIImagePickerResult& info) override;
    void imagePickerControllerDidCancel(platform::UIImagePickerController& picker) override;

    // ---- Photo library ----
    void openLibrary();

    // ---- Category choice ----
    // Presents the category picker; the continuation gets the chosen category.
    void chooseCategory(std::function<void(const std::shared_ptr<CategoryInteractionController>&)> continuation);
    const std::optional<std::filesystem::path>& tempURLToImport() const { return tempURLToImport_; }

    void documentMenuDidPickDocumentPicker(platform::UIDocumentMenuViewController& menu,
                                           const std::shared_ptr<platform::UIDocumentPickerViewController>& picker) override;
    void documentPickerDidPickDocumentAtURL(platform::UIDocumentPickerViewController& picker,
                                            const std::filesystem::path& url) override;
    void categoryPickerControllerDidSelectCategory(CategoryPickerTableViewController& picker,
                                                   const std::shared_ptr<CategoryInteractionController>& category) override;
    void categoryPickerControllerDidSelectCategories(CategoryPickerTableViewController&,
                                                     const std::vector<std::string>&) override {}

private:
    void showRefusal();
    // Closes everything over the window's root (the picker and the menu), then runs the block under a HUD.
    void dismiss2LevelsWithCompletion(std::function<void()> block);
    // Dismisses the camera picker, asks the category, then runs the block under a HUD and closes the menu.
    void afterCategoryChoice(std::function<void()> block);
    void removePendingMovie();

    std::weak_ptr<CreateNewCardViewController> menu_;
    std::optional<std::filesystem::path> tempURLToImport_;
    std::function<void(const std::shared_ptr<CategoryInteractionController>&)> categoryChoiceActionBlock_;
    std::shared_ptr<void> imagePickerController_;
    std::optional<std::filesystem::path> pendingMovie_;
};

}  // namespace kestrin
