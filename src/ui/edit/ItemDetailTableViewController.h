#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/uikit/UITableViewController.h"

namespace platform {
class UIImageView;
}

namespace kestrin {

class CategoryInteractionController;
class ItemInterationController;

// The item detail in read mode, first form: the item's card picture above a
// table whose only row is its title, with a Close button. Made from
// "ItemStoryboard" (initial scene: a navigation controller with the detail on
// top; "ItemDetail": the detail alone). Main thread only.
class ItemDetailTableViewController : public platform::UITableViewController {
public:
    static constexpr const char* kStoryboardName = "ItemStoryboard";
    static constexpr const char* kStoryboardIdentifier = "ItemDetail";
    static constexpr double kCardHeight = 200;

    static void registerStoryboard();

    void viewDidLoad() override;

    const std::shared_ptr<ItemInterationController>& itemIC() const { return itemIC_; }
    void setItemIC(std::shared_ptr<ItemInterationController> item) { itemIC_ = std::move(item); }
    void setCurrentlyPresentingCatIC(std::shared_ptr<CategoryInteractionController> c) { catIC_ = std::move(c); }
    void setCustomPresentingController(const std::shared_ptr<platform::UIViewController>& c) { presenting_ = c; }
    std::shared_ptr<platform::UIViewController> customPresentingController() const { return presenting_.lock(); }
    void setOpenedFromPeekAndPop(bool opened) { openedFromPeekAndPop_ = opened; }
    // The identifier of the item shown.
    std::optional<std::string> itemIDDisplayed() const;
    // The item's fields with a value, not counting the picture.
    size_t availableFieldsCount() const;
    std::shared_ptr<platform::UIImageView> cardView() const { return cardView_; }

    long tableViewNumberOfRowsInSection(platform::UITableView& tableView, long section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(
        platform::UITableView& tableView, const platform::NSIndexPath& path) override;

private:
    std::shared_ptr<ItemInterationController> itemIC_;
    std::shared_ptr<CategoryInteractionController> catIC_;
    std::weak_ptr<platform::UIViewController> presenting_;
    bool openedFromPeekAndPop_ = false;
    std::shared_ptr<platform::UIImageView> cardView_;
};

}  // namespace kestrin
