#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/foundation/Value.h"
#include "platform/uikit/UITableViewController.h"
#include "ui/edit/backgroundCellDelegate.h"

namespace platform {
class UINavigationController;
}

namespace kestrin {

class BackgroundSelectorDelegate;

// The "Edit Background" chooser: the card backgrounds of the resources in
// their sections, two per row, the item's current one marked. It tells its
// delegate which background was tapped (one main-queue turn after the tap),
// that the default was asked for, or that the user is done; it changes no
// item and never closes itself. Main thread only.
//
// Entry point for the item screens: backgroundSelector() (or navController()),
// set the delegate and the item's current background name, present it.
class BackgroundSelector : public platform::UITableViewController, public backgroundCellDelegate {
public:
    static constexpr const char* kNibName = "BackgroundSelector";
    static constexpr int64_t kNoSelection = -1;

    // A new chooser; the row nib is registered when it is not yet.
    static std::shared_ptr<BackgroundSelector> backgroundSelector();
    // A new chooser for that delegate and current background, as the root of
    // a new navigation controller, ready to be presented.
    static std::shared_ptr<platform::UINavigationController> navController(
        const std::weak_ptr<BackgroundSelectorDelegate>& delegate, const std::optional<std::string>& openingImage);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void setDelegate(const std::weak_ptr<BackgroundSelectorDelegate>& delegate) { delegate_ = delegate; }
    // The item's current background; read when the view loads. A name that
    // could leave the resources folder counts as none.
    void setOpeningImage(std::optional<std::string> name) { openingImage_ = std::move(name); }
    const std::optional<std::string>& openingImage() const { return openingImage_; }
    const platform::Value::Array& sectionContent() const { return sectionContent_; }
    int64_t currentSelectedSection() const { return currentSelectedSection_; }
    int64_t currentSelectedRow() const { return currentSelectedRow_; }

    // Marks the first background named `fileName`, section after section;
    // nothing marked for none, an unsafe name or an unknown one.
    void initCurrentSelectionWithFile(const std::optional<std::string>& fileName);
    // Scrolls the first background of that name to the middle (no animation)
    // and marks it in its row; the marked background stays as it was.
    void scrollToFileName(const std::optional<std::string>& fileName);
    // The table row that shows background `index` of a section.
    static int64_t tableViewRowForImageIndex(int64_t index) { return index / 2; }

    // Default: clears the mark and tells the delegate.
    void reset();
    // Done: tells the delegate.
    void dismiss();

    long numberOfSectionsInTableView(platform::UITableView& tableView) override;
    std::optional<std::string> tableViewTitleForHeaderInSection(platform::UITableView& tableView,
                                                                long section) override;
    long tableViewNumberOfRowsInSection(platform::UITableView& tableView, long section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(
        platform::UITableView& tableView, const platform::NSIndexPath& path) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView& tableView,
                                            const platform::NSIndexPath& path) override;

    void backgroundCellSelectedItemInSectionForRowOrder(backgroundCell& cell, int64_t section,
                                                        int64_t order) override;

    bool shouldAutorotate() override;
    platform::UIInterfaceOrientationMask supportedInterfaceOrientations() override;
    platform::UIInterfaceOrientation preferredInterfaceOrientationForPresentation() override;

private:
    // The "catItems" of a section; empty for a section out of range or without them.
    const platform::Value::Array& itemsOfSection(int64_t section) const;
    std::optional<std::string> fileNameAt(int64_t section, int64_t index) const;
    // The section and index of the first background of that name; none for
    // no name, an unsafe one or an unknown one.
    std::optional<std::pair<int64_t, int64_t>> locate(const std::optional<std::string>& fileName) const;
    std::shared_ptr<backgroundCell> cellShowing(int64_t section, int64_t index);
    std::shared_ptr<backgroundCell> makeCell(platform::UITableView& tableView);

    std::weak_ptr<BackgroundSelectorDelegate> delegate_;
    std::optional<std::string> openingImage_;
    platform::Value::Array sectionContent_;
    int64_t currentSelectedSection_ = kNoSelection;
    int64_t currentSelectedRow_ = kNoSelection;
};

}  // namespace kestrin
