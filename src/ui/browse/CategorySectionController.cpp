/*
 * Fills a table whose rows can be dragged to reorder the category sections, and draws it in a
 * plain or a dark custom style. viewDidLoad builds the data model, turns on editing and applies
 * the custom style when asked; the row methods then take their count and contents from that one
 * model. A drop writes the new order through SectionCategoryDataSource, posts a notification, and
 * rebuilds model and table from the stored state. needCustomNavigationBar and fakeNavigationBar
 * must be set before the view loads, because the background and the bar are set up only there.
 */
#include "ui/browse/CategorySectionController.h"

#include "common/SystemVersionManager.h"
#include "items/CategoryInteractionController.h"
#include "items/CurrentCategoryManager.h"
#include "items/SectionCategoryDataSource.h"
#include "items/SectionCategoryInteractionController.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIButton.h"
#include "ui/browse/StoryboardNames.h"
#include "ui/common/CustomToolbar.h"
#include "ui/common/NavigationBarUtility.h"
#include "ui/common/UIViewWithGradientAndBackground.h"

namespace kestrin {

namespace {
constexpr double kCustomRowHeight = 65;
constexpr double kPlainRowHeight = 50;
}  // namespace

void CategorySectionController::registerStoryboard() {
    // The factory returns a new plain-style controller on each call: needCustomNavigationBar
    // false, no fakeNavigationBar. It has to be owned by a shared_ptr, since applyCustomStyle
    // takes a weak pointer from it.
    platform::UIStoryboard::registerScene(kMainStoryboard, kStoryboardIdentifier, [](platform::UIStoryboard&) {
        return std::make_shared<CategorySectionController>();
    });
}

CategorySectionController::CategorySectionController() = default;

void CategorySectionController::viewDidLoad() {
    platform::UITableViewController::viewDidLoad();
    reloadData();
    setTitle(platform::NSLocalizedString(kTitle));
    // Drag handles show only in editing mode, so editing is on from the start and nothing here
    // turns it off. The None editing style and the refused indent in the header keep delete
    // controls and their left gap away.
    tableView()->setEditing(true, false);
    if (needCustomNavigationBar) applyCustomStyle();
    if (SystemVersionManager::isIpad()) view()->setBackgroundColor(platform::UIColor::clearColor());
    setPreferredContentSize({320, 650});
}

void CategorySectionController::applyCustomStyle() {
    // The rows' light text stands on the dark screen background, never on the
    // table's own white.
    auto background = UIViewWithGradientAndBackground::iPadDefaultScreenBackgroundView();
    background->setFrame(view()->bounds());
    // The frame is copied from the view's bounds once, at load; the flexible width and height make
    // the background follow later size changes.
    background->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth |
                                    platform::UIViewAutoresizingFlexibleHeight);
    tableView()->setBackgroundView(background);
    tableView()->separatorColor = platform::UIColor::grayColor();
    // The custom style also works without a bar: the background and separators above are enough,
    // and the rest only dresses the bar.
    if (!fakeNavigationBar) return;
    tableView()->setTableHeaderView(fakeNavigationBar);
    fakeNavigationBar->changeBackground(std::string("NavigationBarBg.png"));
    // The controller owns the bar, the bar its items, and the items these handlers. A strong
    // pointer in a handler would close that ring and keep the screen alive after it is dismissed.
    std::weak_ptr<CategorySectionController> weak = sharedAs<CategorySectionController>();
    auto backButton = NavigationBarUtility::backBarButtonIOS7WithTitle(
        platform::NSLocalizedString("Back"), platform::UIImage::imageNamed("Cancel_Toolbar_Button.png"), weak, "back",
        [weak](platform::UIControl&) {
            if (auto self = weak.lock()) self->back();
        },
        0, 100);
    auto doneItem = std::make_shared<platform::UIBarButtonItem>(std::optional<std::string>(platform::NSLocalizedString("Done")),
                                                                platform::UIBarButtonItemStyle::Done);
    doneItem->setTargetAction(weak, "done", [weak](platform::UIBarButtonItem&) {
        if (auto self = weak.lock()) self->done();
    });
    doneItem->tintColor = platform::UIColor::whiteColor();
    // Items lie from left to right in this order; the flexible space takes up the spare width and
    // so pushes Done to the right edge.
    fakeNavigationBar->setItems({std::make_shared<platform::UIBarButtonItem>(std::shared_ptr<platform::UIView>(backButton)),
                                 std::make_shared<platform::UIBarButtonItem>(std::shared_ptr<platform::UIView>(
                                     NavigationBarUtility::navigationTitleView(platform::NSLocalizedString(kTitle)))),
                                 std::make_shared<platform::UIBarButtonItem>(platform::UIBarButtonSystemItem::FlexibleSpace),
                                 doneItem});
}

// Replaces the whole model instead of patching it, so the rows follow the stored order. The table
// is not told: a caller with rows already on screen must reload it too, as the move handler does.
void CategorySectionController::reloadData() {
    dataModel_ = SectionCategoryDataSource::SectionCategoryDataSourceWithSmartViews(
        CurrentCategoryManager::sharedInstance());
}

void CategorySectionController::done() {
    auto navigation = navigationController();
    if (!navigation || navigation->viewControllers().empty()) {
        dismissViewControllerAnimated(true, nullptr);
        return;
    }
    auto first = navigation->viewControllers().front();
    // Only the navigation's first screen dismisses. A pushed copy hands the call to the first one,
    // which finds itself at the front and dismisses, so the call is passed on once at most.
    if (first.get() == this) {
        dismissViewControllerAnimated(true, nullptr);
    } else if (auto other = std::dynamic_pointer_cast<CategorySectionController>(first)) {
        other->done();
    }
}

void CategorySectionController::back() {
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

std::optional<std::string> CategorySectionController::customBackgroundForCellAtIndex(const platform::NSIndexPath& path) {
    if (!needCustomNavigationBar || !dataModel_) return std::nullopt;
    const long count = static_cast<long>(dataModel_->sectionICs().size());
    // A single row is both first and last, so it is tested before either. With four rows, row 0
    // gets Top, rows 1 and 2 Middle, and row 3 Bottom (4 - 1).
    if (count == 1) return std::string("Background_Table_One.png");
    if (path.row == 0) return std::string("Background_Table_Top.png");
    if (path.row == count - 1) return std::string("Background_Table_Bottom.png");
    return std::string("Background_Table_Middle.png");
}

// Each category section is a row here, not a table section, so the section argument is ignored.
// Without a model the table is empty.
long CategorySectionController::tableViewNumberOfRowsInSection(platform::UITableView&, long) {
    return dataModel_ ? static_cast<long>(dataModel_->sectionICs().size()) : 0;
}

double CategorySectionController::tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) {
    return needCustomNavigationBar ? kCustomRowHeight : kPlainRowHeight;
}

std::shared_ptr<platform::UITableViewCell> CategorySectionController::tableViewCellForRowAtIndexPath(
    platform::UITableView& table, const platform::NSIndexPath& path) {
    auto cell = table.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) cell = std::make_shared<platform::UITableViewCell>(platform::UITableViewCellStyle::Default, kCellIdentifier);
    auto section = dataModel_ ? dataModel_->sectionCategoryIcForSection(path.row) : nullptr;
    if (!section) return cell;
    cell->setExclusiveTouch(true);
    cell->textLabel()->setText(section->title());
    // Text, shadow, icon and cell colour all follow the same flag and must change together: light
    // text with the light icon on a clear cell, or black text with the dark icon on white.
    cell->textLabel()->setTextColor(needCustomNavigationBar ? platform::UIColor::whiteColor()
                                                            : platform::UIColor::blackColor());
    cell->textLabel()->shadowColor =
        needCustomNavigationBar ? platform::UIColor::blackColor() : platform::UIColor::clearColor();
    cell->textLabel()->setBackgroundColor(platform::UIColor::clearColor());
    cell->imageView()->setImage(
        platform::UIImage::imageNamed(needCustomNavigationBar ? section->icon() : section->darkIcon()));
    cell->setBackgroundColor(needCustomNavigationBar ? platform::UIColor::clearColor() : platform::UIColor::whiteColor());
    if (auto background = customBackgroundForCellAtIndex(path)) {
        cell->backgroundView = std::make_shared<platform::UIImageView>(platform::UIImage::imageNamed(*background));
        std::string selected = *background;
        // The pressed picture is found by name: "Background_Table_Top.png" becomes
        // "Background_Table_Top_selected.png". A new row picture therefore needs a "_selected"
        // twin.
        if (const auto dot = selected.rfind(".png"); dot != std::string::npos) selected.replace(dot, 4, "_selected.png");
        cell->selectedBackgroundView = std::make_shared<platform::UIImageView>(platform::UIImage::imageNamed(selected));
    }
    return cell;
}

void CategorySectionController::tableViewMoveRowAtIndexPathToIndexPath(platform::UITableView& table,
                                                                       const platform::NSIndexPath& from,
                                                                       const platform::NSIndexPath& to) {
    if (!dataModel_) return;
    // Both sections are looked up before the order changes, while the row numbers still match the
    // model; the store is then given their keys, not their rows.
    auto moved = dataModel_->sectionCategoryIcForSection(from.row);
    auto target = dataModel_->sectionCategoryIcForSection(to.row);
    if (moved && target) {
        SectionCategoryDataSource::changeOrderFromSectionToSection(moved->sectionKey(), target->sectionKey());
    }
    // Posted after the order is stored, so an observer that reads it again gets the new one. The
    // model is rebuilt before the table reloads, because the table asks it for the rows.
    platform::NSNotificationCenter::defaultCenter().postNotificationName(kRootControllerRefreshData);
    reloadData();
    table.reloadData();
}

}  // namespace kestrin
