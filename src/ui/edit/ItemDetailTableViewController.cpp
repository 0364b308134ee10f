#include "ui/edit/ItemDetailTableViewController.h"

#include "items/FieldInteractionController.h"
#include "items/ItemInterationController.h"
#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UITableViewCell.h"

namespace kestrin {

namespace {
constexpr const char* kTitleCell = "title";
}

void ItemDetailTableViewController::registerStoryboard() {
    using platform::UIStoryboard;
    UIStoryboard::registerScene(
        kStoryboardName, "ItemDetailNavigation",
        [](UIStoryboard&) {
            return std::make_shared<platform::UINavigationController>(std::make_shared<ItemDetailTableViewController>());
        },
        true);
    UIStoryboard::registerScene(kStoryboardName, kStoryboardIdentifier,
                                [](UIStoryboard&) { return std::make_shared<ItemDetailTableViewController>(); });
}

void ItemDetailTableViewController::viewDidLoad() {
    platform::UITableViewController::viewDidLoad();
    auto table = tableView();
    table->registerClass<platform::UITableViewCell>(kTitleCell);
    cardView_ = std::make_shared<platform::UIImageView>();
    cardView_->setFrame(platform::CGRectMake(0, 0, table->bounds().size.width, kCardHeight));
    cardView_->setContentMode(platform::UIViewContentMode::ScaleAspectFit);
    if (itemIC_) cardView_->setImage(itemIC_->thumbnailCard());
    table->setTableHeaderView(cardView_);
    setTitle(itemIC_ ? itemIC_->title() : std::nullopt);

    std::weak_ptr<ItemDetailTableViewController> weak =
        std::static_pointer_cast<ItemDetailTableViewController>(shared_from_this());
    auto close = std::make_shared<platform::UIBarButtonItem>(platform::NSLocalizedString("Close"),
                                                             platform::UIBarButtonItemStyle::Done);
    close->setTargetAction(weak, "close", [weak](platform::UIBarButtonItem&) {
        if (auto me = weak.lock()) me->dismissViewControllerAnimated(true);
    });
    navigationItem()->setLeftBarButtonItem(close);
}

std::optional<std::string> ItemDetailTableViewController::itemIDDisplayed() const {
    return itemIC_ ? itemIC_->itemID() : std::nullopt;
}

size_t ItemDetailTableViewController::availableFieldsCount() const {
    if (!itemIC_) return 0;
    size_t count = 0;
    for (const auto& field : itemIC_->FieldInteractionControllers()) {
        if (field->name() == "image") continue;
        auto value = field->value();
        if (value && !value->empty()) ++count;
    }
    return count;
}

long ItemDetailTableViewController::tableViewNumberOfRowsInSection(platform::UITableView&, long) {
    return itemIC_ ? 1 : 0;
}

std::shared_ptr<platform::UITableViewCell> ItemDetailTableViewController::tableViewCellForRowAtIndexPath(
    platform::UITableView& tableView, const platform::NSIndexPath& path) {
    auto cell = tableView.dequeueReusableCellWithIdentifierForIndexPath(kTitleCell, path);
    cell->textLabel()->setText(itemIC_ ? itemIC_->title() : std::nullopt);
    return cell;
}

}  // namespace kestrin
