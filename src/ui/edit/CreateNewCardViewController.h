#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ui/viewer/CameraControllerDelegate.h"
#include "platform/foundation/NSIndexPath.h"
#include "platform/uikit/UISearchBarDelegate.h"
#include "platform/uikit/UITableViewController.h"
#include "ui/common/SectionItem.h"
#include "ui/edit/ItemEditTableViewController.h"

namespace platform {
class UISearchBar;
}

namespace kestrin {

class ItemInterationController;
class NewItemImport;

// The new-item menu, top of the initial navigation controller of the
// storyboard "NewItemCreation": a new item from the quick web-login template
// or from a template found by set or by search, a card scanned with the card
// camera, media taken with the camera, documents of the file-sharing folder,
// photos of the library and files of the "Files" provider. The presenter sets
// the creation context (and the Cancel button) before the view loads; every
// screen the menu opens gets the context unchanged. Main thread only.
class CreateNewCardViewController : public platform::UITableViewController,
                                    public platform::UISearchBarDelegate,
                                    public CameraControllerDelegate {
public:
    using CreationContext = ItemEditTableViewController::CreationContext;
    // Hands the creation context to a screen of another layer that the menu
    // opened by its storyboard identifier (the file-sharing import).
    using SceneContextHandler = std::function<void(platform::UIViewController&, const CreationContext&)>;

    static constexpr const char* kStoryboardName = "NewItemCreation";
    static constexpr const char* kCellIdentifier = "cell";
    static constexpr const char* kStringsTable = "NewItemCreation";
    static constexpr const char* kTitle = "Card Template";
    static constexpr const char* kRegularWebAccountTemplateID = "A2C4C5CB-CCA2-48F9-8031-14CC112C350F";
    static constexpr const char* kPreviewSetScene = "PreviewSetViewController";
    static constexpr const char* kPreviewScene = "PreviewViewController";
    static constexpr const char* kNoCameraScene = "NoCameraPreviewController";
    static constexpr const char* kImportFromUSBScene = "ImportFromUSBViewController";
    static constexpr const char* kNoticeTitle = "Notice";
    static constexpr const char* kScanAccessMessage = "To scan a card, please allow Kestrin to acces your camera.";
    static constexpr const char* kMissingTemplateTitle = "Error";
    static constexpr const char* kMissingTemplateMessage = "The web login template cannot be found.";
    static constexpr double kEstimatedRowHeight = 44;

    // Registers the menu (the initial scene: a navigation controller with the
    // menu on top) and the template pickers and the no-camera screen.
    static void registerStoryboard();
    static void setSceneContextHandler(SceneContextHandler handler);

    // The rows, in their sections; each row's action calls back into the menu.
    static std::vector<std::shared_ptr<SectionItem>> menuSections(
        const std::weak_ptr<CreateNewCardViewController>& menu);

    CreateNewCardViewController();
    ~CreateNewCardViewController() override;

    void setCreationContext(CreationContext context) { creationContext_ = std::move(context); }
    const CreationContext& creationContext() const { return creationContext_; }
    void setNeedCancelButton(bool need) { needCancelButton_ = need; }
    bool needCancelButton() const { return needCancelButton_; }
    bool isFullScreen() const { return needCancelButton_; }
    const std::vector<std::shared_ptr<SectionItem>>& contentData() const { return contentData_; }
    // Rows whose action cannot run (the quick web login without its template).
    bool isRowDisabled(const platform::NSIndexPath& path) const { return disabledRows_.count({path.section, path.row}) != 0; }
    const std::shared_ptr<platform::UISearchBar>& searchBar() const { return searchBar_; }
    // The direct imports (files, photo library); made when the view loads.
    const std::shared_ptr<NewItemImport>& import() const { return import_; }

    // ---- Row actions ----
    void openItemInCreationModeWithId(const std::string& templateID, const platform::NSIndexPath& row);
    void openEditTableWithTemplateIC(const std::shared_ptr<ItemInterationController>& templateIC);
    void openPreviewSet();
    void openTemplateSearch();
    void scanCard();
    // The camera's photo or video, imported at once.
    void openCamera();
    void openNoCamera();
    void openImportFromUSB();
    // Whether the device has a camera the image picker could use.
    static bool isCameraAvailable();

    // ---- Table ----
    void viewDidLoad() override;
    long numberOfSectionsInTableView(platform::UITableView&) override;
    long tableViewNumberOfRowsInSection(platform::UITableView&, long section) override;
    std::optional<std::string> tableViewTitleForHeaderInSection(platform::UITableView&, long section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView& tableView,
                                                                            const platform::NSIndexPath& path) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView, const platform::NSIndexPath& path) override;

    // The header search bar never takes the keyboard: it opens the template search.
    bool searchBarShouldBeginEditing(platform::UISearchBar&) override;

    // ---- Card camera ----
    void CameraControllerDidTakePicture(CameraController& camera, const std::shared_ptr<platform::UIImage>& front,
                                        const std::shared_ptr<platform::UIImage>& back, bool isPhotoTwoSides) override;
    void CameraControllerDidFinishWithCamera(CameraController& camera) override;

    platform::UIInterfaceOrientationMask supportedInterfaceOrientations() override;

private:
    const CellItem* rowAt(const platform::NSIndexPath& path) const;
    void showNotice(const std::string& message);
    void loadData();

    CreationContext creationContext_;
    bool needCancelButton_ = false;
    std::vector<std::shared_ptr<SectionItem>> contentData_;
    std::set<std::pair<long, long>> disabledRows_;
    std::shared_ptr<platform::UISearchBar> searchBar_;
    std::shared_ptr<NewItemImport> import_;
};

}  // namespace kestrin
