/*
 * Builds a table of ways to create an item and carries out the one that is tapped. viewDidLoad
 * makes the import helper, then the rows, the bar button and the search header. A tap goes through
 * tableViewDidSelectRowAtIndexPath to the row's stored closure, which calls back into one of the
 * open methods. Those methods fetch or build a screen, give it the creation context where it takes
 * one, and push it on the navigation controller; the card scanner is presented modally instead and
 * reports back through its delegate calls. Table rows and disabled positions are both addressed by
 * section and row.
 */
#include "ui/edit/CreateNewCardViewController.h"

#include "common/DeviceUtil.h"
#include "items/ContextManagement+InteractionControllers.h"
#include "items/ItemInterationController.h"
#include "media/AVCaptureDevice+CameraAuthorization.h"
#include "ui/viewer/CameraController.h"
#include "ui/viewer/NoCameraPreviewController.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSBundle.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/UIImagePickerController.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UISearchBar.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UITableView.h"
#include "settings/UIFont+kestrin.h"
#include "store/ContextManagement.h"
#include "ui/common/AppearanceManager.h"
#include "ui/common/UIImageView+Colors.h"
#include "ui/common/UIView+UTIL.h"
#include "ui/common/UIViewController+util.h"
#include "ui/edit/EssentialPreviewViewController.h"
#include "ui/edit/NewItemImport.h"
#include "ui/edit/PreviewSetViewController.h"
#include "ui/edit/PreviewViewController.h"

namespace kestrin {

namespace {

// A function-local static is built on first use, so the handler can be set at any point of
// start-up without depending on initialisation order across source files. All menus share this one
// handler, and it is empty until setSceneContextHandler is called.
CreateNewCardViewController::SceneContextHandler& sceneContextHandler() {
    static CreateNewCardViewController::SceneContextHandler handler;
    return handler;
}

using Path = platform::NSIndexPath;
using Weak = std::weak_ptr<CreateNewCardViewController>;

// Title and subtitle stay untranslated here, because the cell is translated as a whole when it is
// shown. A subtitle of nullopt ends up as empty text in the cell.
std::shared_ptr<CellItem> row(const std::string& title, std::optional<std::string> subtitle, const std::string& image,
                              bool disclosure, std::function<void(const Path&)> action) {
    auto cell = CellItem::cellItem(title);
    cell->subTitle = std::move(subtitle);
    cell->setImageName(image);
    cell->needDisclosureIndicator = disclosure;
    cell->actionBlock = std::move(action);
    return cell;
}

// A row action that runs on the menu while it is alive.
template <class F>
std::function<void(const Path&)> on(const Weak& weak, F f) {
    // The menu owns its rows and the rows own these closures, so a strong pointer here would form
    // a cycle and the menu would never be freed. The lock also keeps the menu alive for the
    // duration of the action.
    return [weak, f](const Path& path) {
        if (auto menu = weak.lock()) f(*menu, path);
    };
}

}  // namespace

// Replaces the previous handler for all menus; an empty one turns the hand-over off, since
// openImportFromUSB tests it before calling.
void CreateNewCardViewController::setSceneContextHandler(SceneContextHandler handler) {
    sceneContextHandler() = std::move(handler);
}

// Has to run before a menu action asks the storyboard for one of these identifiers. The factories
// build a new screen on each call, so no state carries over from one visit to the next. The scene
// kImportFromUSBScene is not among them; openImportFromUSB relies on its being registered
// elsewhere.
void CreateNewCardViewController::registerStoryboard() {
    using platform::UIStoryboard;
    UIStoryboard::registerScene(
        kStoryboardName, "NewItemCreationNavigation",
        [](UIStoryboard&) {
            return std::make_shared<platform::UINavigationController>(std::make_shared<CreateNewCardViewController>());
        },
        true);
    UIStoryboard::registerScene(kStoryboardName, kPreviewSetScene,
                                [](UIStoryboard&) { return std::make_shared<PreviewSetViewController>(); });
    UIStoryboard::registerScene(kStoryboardName, kPreviewScene,
                                [](UIStoryboard&) { return std::make_shared<PreviewViewController>(); });
    UIStoryboard::registerScene(kStoryboardName, kNoCameraScene,
                                [](UIStoryboard&) { return std::make_shared<NoCameraPreviewController>(); });
    UIStoryboard::registerScene(kStoryboardName, EssentialPreviewViewController::kStoryboardIdentifier,
                                [](UIStoryboard&) { return std::make_shared<EssentialPreviewViewController>(); });
}

// Takes the menu as a weak pointer and touches no member, so the rows can be built without a
// loaded view. The order given here is the order on screen, and positions matter: the web account
// row is section 0, row 0, which is the pair stored in disabledRows_ when its template is missing.
std::vector<std::shared_ptr<SectionItem>> CreateNewCardViewController::menuSections(const Weak& menu) {
    // Wraps a camera action so that the device is asked at the moment of the tap, not when the
    // rows are built. Without a camera, both rows of this section lead to the same explanatory
    // screen.
    auto camera = [](void (CreateNewCardViewController::*withCamera)()) {
        return [withCamera](CreateNewCardViewController& m, const Path&) {
            if (isCameraAvailable())
                (m.*withCamera)();
            else
                m.openNoCamera();
        };
    };
    return {
        SectionItem::sectionItem(
            "Using a template",
            {row("Regular Web Account", std::nullopt, "AddAccount-icon", true,
                 on(menu, [](CreateNewCardViewController& m, const Path& path) {
                     m.openItemInCreationModeWithId(kRegularWebAccountTemplateID, path);
                 })),
             row("Search a Template", "Cards, IDs, bank account, ...", "AddMenuSearch-icon", true,
                 on(menu, [](CreateNewCardViewController& m, const Path&) { m.openPreviewSet(); }))}),
        SectionItem::sectionItem(
            "Using your camera",
            {row("Scan a card", "Take a photo of a card", "ScanCard-icon", false,
                 on(menu, camera(&CreateNewCardViewController::scanCard))),
             row("Photo or Video", std::nullopt, "TakePhoto", false,
                 on(menu, camera(&CreateNewCardViewController::openCamera)))}),
        SectionItem::sectionItem(
            "Import items",
            {row("iTunes sharing", "Documents from your computer", "iTunes-icon", true,
                 on(menu, [](CreateNewCardViewController& m, const Path&) { m.openImportFromUSB(); })),
             row("Photo or Video", "From your photo library", "PhotoAndVideos-icon", false,
                 on(menu, [](CreateNewCardViewController& m, const Path&) {
                     // The helper exists only once viewDidLoad has run, and this closure can be
                     // built earlier, hence the test.
                     if (m.import()) m.import()->openLibrary();
                 })),
             row("files", "From cloud accounts", "iCloudDrive-addMenuIcon", false,
                 on(menu, [](CreateNewCardViewController& m, const Path& path) {
                     if (m.import()) m.import()->openiCloudDrive(path);
                 }))}),
    };
}

// The grouped style sets the three sections apart under their titles.
CreateNewCardViewController::CreateNewCardViewController()
    : platform::UITableViewController(platform::UITableViewStyle::Grouped) {}

CreateNewCardViewController::~CreateNewCardViewController() = default;

bool CreateNewCardViewController::isCameraAvailable() {
    return platform::UIImagePickerController::isSourceTypeAvailable(platform::UIImagePickerController::SourceType::Camera);
}

void CreateNewCardViewController::openCamera() {
    if (import_) import_->openCamera();
}

// Called from viewDidLoad and not from the constructor, because a shared pointer to the menu can't
// be had until construction has finished and an owner holds it.
void CreateNewCardViewController::loadData() { contentData_ = menuSections(sharedAs<CreateNewCardViewController>()); }

void CreateNewCardViewController::viewDidLoad() {
    platform::UITableViewController::viewDidLoad();
    import_ = std::make_shared<NewItemImport>(sharedAs<CreateNewCardViewController>());
    loadData();
    // The flag is read just this once, so changing it after the view has loaded does not add or
    // remove the button.
    if (needCancelButton_) {
        auto cancel = std::make_shared<platform::UIBarButtonItem>(platform::UIBarButtonSystemItem::Cancel);
        std::weak_ptr<CreateNewCardViewController> weak = sharedAs<CreateNewCardViewController>();
        // The button is held by the menu's own navigation item, so its closure also has to hold
        // the menu weakly.
        cancel->setTargetAction(weak, "cancel", [weak](platform::UIBarButtonItem&) {
            if (auto me = weak.lock()) me->dismissViewControllerAnimated(true);
        });
        navigationItem()->setLeftBarButtonItem(cancel);
    }
    setTitle(platform::NSLocalizedString(kTitle));
    auto table = tableView();
    table->registerClass(
        [](const std::string& id) {
            // The subtitle style is needed for the second line of text: in UIKit a cell of the
            // default style has no detail label, and tableViewCellForRowAtIndexPath writes to that
            // label for each row it finds.
            return std::make_shared<platform::UITableViewCell>(platform::UITableViewCellStyle::Subtitle, id);
        },
        kCellIdentifier);
    // Rows size themselves to their content, as the custom fonts and the optional subtitle make
    // heights differ; the estimate only serves scrolling until a row has been measured.
    table->setEstimatedRowHeight(kEstimatedRowHeight);
    table->setRowHeight(platform::UITableViewAutomaticDimension);
    searchBar_ = std::make_shared<platform::UISearchBar>();
    searchBar_->setPlaceholder(platform::NSLocalizedString("Search a Template"));
    // The bar serves as a button: its delegate call searchBarShouldBeginEditing opens the search
    // screen in place of editing.
    searchBar_->setDelegate(sharedAs<CreateNewCardViewController>());
    table->setTableHeaderView(searchBar_);
}

// Finds the model row for a position, or null when either index is out of range. With sections of
// 2, 2 and 3 rows, (1, 1) gives the second camera row, while (1, 2) and (3, 0) give null. Negative
// values are ruled out before the cast, which would turn -1 into a huge index. The pointer belongs
// to contentData_ and is good until loadData replaces the rows.
const CellItem* CreateNewCardViewController::rowAt(const Path& path) const {
    if (path.section < 0 || path.section >= static_cast<long>(contentData_.size())) return nullptr;
    const auto& rows = contentData_[static_cast<size_t>(path.section)]->content;
    if (path.row < 0 || path.row >= static_cast<long>(rows.size())) return nullptr;
    return rows[static_cast<size_t>(path.row)].get();
}

long CreateNewCardViewController::numberOfSectionsInTableView(platform::UITableView&) {
    return static_cast<long>(contentData_.size());
}

long CreateNewCardViewController::tableViewNumberOfRowsInSection(platform::UITableView&, long section) {
    if (section < 0 || section >= static_cast<long>(contentData_.size())) return 0;
    return static_cast<long>(contentData_[static_cast<size_t>(section)]->content.size());
}

std::optional<std::string> CreateNewCardViewController::tableViewTitleForHeaderInSection(platform::UITableView&,
                                                                                         long section) {
    if (section < 0 || section >= static_cast<long>(contentData_.size())) return std::nullopt;
    return contentData_[static_cast<size_t>(section)]->title;
}

// Cells are reused, so each property is written for both outcomes, enabled or disabled, with or
// without arrow. Setting just one side would let a greyed label or an arrow from an earlier row
// show up on another.
std::shared_ptr<platform::UITableViewCell> CreateNewCardViewController::tableViewCellForRowAtIndexPath(
    platform::UITableView& tableView, const Path& path) {
    auto cell = tableView.dequeueReusableCellWithIdentifierForIndexPath(kCellIdentifier, path);
    const CellItem* item = rowAt(path);
    if (!item) return cell;
    const bool disabled = isRowDisabled(path);
    cell->textLabel()->setFont(customBody());
    cell->textLabel()->setText(item->title.value_or(""));
    cell->textLabel()->setEnabled(!disabled);
    cell->detailTextLabel()->setFont(customCaption1());
    cell->detailTextLabel()->setText(item->subTitle.value_or(""));
    cell->detailTextLabel()->setEnabled(!disabled);
    cell->imageView()->setImage(item->image);
    if (item->image) Colors::colorWith(cell->imageView(), AppearanceManager::sharedInstance()->mainTintColor());
    cell->setAccessoryType(item->needDisclosureIndicator ? platform::UITableViewCellAccessoryType::DisclosureIndicator
                                                         : platform::UITableViewCellAccessoryType::None);
    cell->setSelectionStyle(disabled ? platform::UITableViewCellSelectionStyle::None
                                     : platform::UITableViewCellSelectionStyle::Default);
    // The model holds the English keys: every text of the cell shows localised,
    // from the menu's own table first (keys the app's table uses otherwise),
    // then the app's.
    UTIL::translateViewWithTable(cell, kStringsTable);
    return cell;
}

// The row is deselected before any test, so the highlight also fades on a disabled row. The
// disabled check is needed here as well as in the cell, since a selection style of None only hides
// the highlight and does not block the tap.
void CreateNewCardViewController::tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView, const Path& path) {
    tableView.deselectRowAtIndexPath(path, true);
    const CellItem* item = rowAt(path);
    if (!item || !item->actionBlock || isRowDisabled(path)) return;
    item->actionBlock(path);
}

// Returning false refuses the edit, so the keyboard stays down while the search screen is pushed.
bool CreateNewCardViewController::searchBarShouldBeginEditing(platform::UISearchBar&) {
    openTemplateSearch();
    return false;
}

// The message is a localisation key, not finished text; it is translated here, so callers pass the
// untranslated constant.
void CreateNewCardViewController::showNotice(const std::string& message) {
    auto alert = platform::UIAlertController::alertControllerWithTitle(platform::NSLocalizedString(kNoticeTitle),
                                                                       platform::NSLocalizedString(message),
                                                                       platform::UIAlertControllerStyle::Alert);
    alert->addAction(platform::UIAlertAction::actionWithTitle(platform::NSLocalizedString("OK"),
                                                              platform::UIAlertActionStyle::Default, nullptr));
    presentViewController(alert, true);
}

// Looks the template up in the configuration context and opens the editor on it. A missing context
// is treated like a missing template. In that case the position is recorded, the table reloaded so
// the row turns grey, and the alert shown. Nothing removes entries from disabledRows_, so the row
// stays off for the life of this menu.
void CreateNewCardViewController::openItemInCreationModeWithId(const std::string& templateID, const Path& path) {
    platform::assertMainQueue();
    auto registry = ContextManagement::sharedInstance();
    auto config = registry->availableConfigContext();
    auto templateIC = config ? InteractionControllers::itemICinContext(*registry, *config, templateID) : nullptr;
    if (!templateIC) {
        // An editor without a template would have nothing to fill in: the row
        // says so once and stays disabled.
        DDLogError("The template {} is missing from the configuration store", templateID);
        disabledRows_.insert({path.section, path.row});
        tableView()->reloadData();
        auto alert = platform::UIAlertController::alertControllerWithTitle(
            platform::NSLocalizedString(kMissingTemplateTitle), platform::NSLocalizedString(kMissingTemplateMessage),
            platform::UIAlertControllerStyle::Alert);
        alert->addAction(platform::UIAlertAction::actionWithTitle(platform::NSLocalizedString("OK"),
                                                                  platform::UIAlertActionStyle::Default, nullptr));
        presentViewController(alert, true);
        return;
    }
    openEditTableWithTemplateIC(templateIC);
}

// Does nothing without an editor or a navigation controller. The template and context are set
// before the push, so they are in place by the time the editor is shown.
void CreateNewCardViewController::openEditTableWithTemplateIC(const std::shared_ptr<ItemInterationController>& templateIC) {
    auto editor = ItemEditTableViewController::instantiateFromStoryboard();
    auto navigation = navigationController();
    if (!editor || !navigation) return;
    editor->setTemplaceIC(templateIC);
    editor->setIsSwiftMode(true);
    editor->setCreationContext(creationContext_);
    navigation->pushViewController(editor, true);
}

void CreateNewCardViewController::openPreviewSet() {
    auto board = platform::UIStoryboard::storyboardWithName(kStoryboardName);
    // The cast gives null both when the board or scene is missing and when the scene is of another
    // type, so one test below covers all these cases.
    auto sets = std::dynamic_pointer_cast<PreviewSetViewController>(
        board ? board->instantiateViewControllerWithIdentifier(kPreviewSetScene) : nullptr);
    auto navigation = navigationController();
    if (!sets || !navigation) return;
    sets->setCreationContext(creationContext_);
    navigation->pushViewController(sets, true);
}

// Reached from the header search bar. The push is not animated, so tapping the bar seems to lead
// straight into searching.
void CreateNewCardViewController::openTemplateSearch() {
    auto board = platform::UIStoryboard::storyboardWithName(kStoryboardName);
    auto search = std::dynamic_pointer_cast<PreviewViewController>(
        board ? board->instantiateViewControllerWithIdentifier(kPreviewScene) : nullptr);
    auto navigation = navigationController();
    if (!search || !navigation) return;
    search->setAllowSearch(true);
    search->setCreationContext(creationContext_);
    navigation->pushViewController(search, false);
}

// The answer about camera access may come after the menu has gone, for instance while the system
// is asking the user, so the callback holds it weakly. Both the system's grant and the DeviceUtil
// check must pass; if either fails, the notice is shown and no camera is made.
void CreateNewCardViewController::scanCard() {
    Weak weak = sharedAs<CreateNewCardViewController>();
    CameraAuthorization::manageCameraAuthorizationStatus([weak](bool granted) {
        auto me = weak.lock();
        if (!me) return;
        if (!granted || !DeviceUtil::isKestrinAuthorizedToAccessTheCamera()) {
            me->showNotice(kScanAccessMessage);
            return;
        }
        auto camera = std::make_shared<CameraController>();
        // The menu becomes the delegate before the camera is presented, so a picture or a cancel
        // comes back to the CameraController methods below.
        camera->setDelegate(std::static_pointer_cast<CameraControllerDelegate>(me));
        auto navigation = std::make_shared<platform::UINavigationController>(camera);
        navigation->setModalPresentationStyle(platform::UIModalPresentationStyle::FullScreen);
        me->presentViewController(navigation, true);
    });
}

void CreateNewCardViewController::openNoCamera() {
    auto board = platform::UIStoryboard::storyboardWithName(kStoryboardName);
    auto screen = board ? board->instantiateViewControllerWithIdentifier(kNoCameraScene) : nullptr;
    if (auto navigation = navigationController(); screen && navigation) navigation->pushViewController(screen, true);
}

// The screen is known here only by its identifier, so the context can't be set through a typed
// setter as for the pickers. The handler does it, and does so before the push.
void CreateNewCardViewController::openImportFromUSB() {
    auto board = platform::UIStoryboard::storyboardWithName(kStoryboardName);
    auto screen = board ? board->instantiateViewControllerWithIdentifier(kImportFromUSBScene) : nullptr;
    auto navigation = navigationController();
    if (!screen || !navigation) return;
    if (const auto& handler = sceneContextHandler()) handler(*screen, creationContext_);
    navigation->pushViewController(screen, true);
}

// Opens the editor on a generic picture item with the scanned sides. The push happens without
// animation while the full-screen camera still covers the menu, so the editor is already there
// when the camera slides away. Should the editor or the item be unavailable, the camera is closed
// all the same.
void CreateNewCardViewController::CameraControllerDidTakePicture(CameraController& camera,
                                                                 const std::shared_ptr<platform::UIImage>& front,
                                                                 const std::shared_ptr<platform::UIImage>& back, bool) {
    // The back picture, not the flag, tells a two-sided scan.
    auto templateIC = ItemInterationController::initWithItem(ItemInterationController::getSpecificItemGenericPicture());
    auto editor = ItemEditTableViewController::instantiateFromStoryboard();
    if (editor && templateIC) {
        editor->setTemplaceIC(templateIC);
        editor->setScanFrontSide(front);
        editor->setScanBackSide(back);
        editor->setCreationContext(creationContext_);
        if (auto navigation = navigationController()) navigation->pushViewController(editor, false);
    }
    // The camera closes itself: asked of the menu, the dismissal would take
    // the whole new-item flow away, the editor just pushed with it.
    camera.dismissViewControllerAnimated(true);
}

// Leaving the camera without a picture returns to the menu, which has kept its state underneath.
void CreateNewCardViewController::CameraControllerDidFinishWithCamera(CameraController& camera) {
    camera.dismissViewControllerAnimated(true);
}

platform::UIInterfaceOrientationMask CreateNewCardViewController::supportedInterfaceOrientations() {
    return util::defaultSupportedInterfaceOrientations();
}

}  // namespace kestrin
