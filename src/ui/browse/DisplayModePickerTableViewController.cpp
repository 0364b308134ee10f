/*
 * Shows the picker for the display mode: a segmented header chooses between thumbnails and list,
 * and the rows below choose the order. The mode stored by DisplayModeFactory is the source of
 * truth; reloadData() reads it, rebuilds the rows and ends in refreshUI(), which brings the
 * controls in line. A choice is stored first, then shown, then reported to the delegate. The
 * card-title switch takes another path: it writes its setting and posts a notification. Rows are
 * variants, either a mode or a switch description, so the table methods test which kind they hold.
 */
#include "ui/browse/DisplayModePickerTableViewController.h"

#include "common/SystemVersionManager.h"
#include "items/TextFormat.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UISegmentedControl.h"
#include "platform/uikit/UISwitch.h"
#include "platform/uikit/UITableViewCell.h"
#include "settings/UIFont+kestrin.h"
#include "ui/browse/DisplayModeFactory.h"
#include "ui/common/AppearanceManager.h"

namespace kestrin {

namespace {
constexpr double kSegmentHeight = 44;
constexpr const char* kSwitchType = "switch";
}  // namespace

DisplayModePickerTableViewController::DisplayModePickerTableViewController()
    : platform::UITableViewController(platform::UITableViewStyle::Grouped),
      currentColor_(AppearanceManager::sharedInstance()->mainTintColor()) {}

void DisplayModePickerTableViewController::viewDidLoad() {
    platform::UITableViewController::viewDidLoad();
    auto table = tableView();
    // Must come before the first load of rows, because dequeuing by identifier and index path
    // needs a registered class.
    table->registerClass<platform::UITableViewCell>(kCellIdentifier);
    // The order matters: refreshUI() selects index 0 for thumbnails and 1 for list.
    segmentedControl_ = std::make_shared<platform::UISegmentedControl>(
        std::vector<std::string>{platform::NSLocalizedString("Thumbnails"), platform::NSLocalizedString("List")});
    // The control is 44 - 16 = 28 high and starts at 8, which leaves 8 above and below it in the
    // header, and 10 at each side.
    segmentedControl_->setFrame(platform::CGRectMake(10, 8, kWidth - 20, kSegmentHeight - 16));
    // The controller owns the control and the control keeps the action, so a strong capture would
    // form a cycle and neither would be freed. shared_from_this() also requires that a shared_ptr
    // already owns the controller, so this cannot move to the constructor.
    std::weak_ptr<DisplayModePickerTableViewController> weak =
        std::static_pointer_cast<DisplayModePickerTableViewController>(shared_from_this());
    segmentedControl_->addTarget(weak, "segmentControlValueChanged:", [weak](platform::UIControl&) {
        if (auto me = weak.lock()) me->segmentControlValueChanged();
    }, platform::UIControlEventValueChanged);
    auto header = std::make_shared<platform::UIView>();
    header->setFrame(platform::CGRectMake(0, 0, kWidth, kSegmentHeight));
    header->addSubview(segmentedControl_);
    table->setTableHeaderView(header);
    // Called once the segmented control exists, so that refreshUI() can also set its tint and
    // selection.
    reloadData();
    table->setSectionHeaderHeight(20);
    table->setSectionFooterHeight(0);
}

void DisplayModePickerTableViewController::viewDidAppear(bool animated) {
    // The popover keeps no view outside it touchable (the platform's popovers have none).
    platform::UITableViewController::viewDidAppear(animated);
}

void DisplayModePickerTableViewController::reloadData() {
    currentDisplayMode_ = DisplayModeFactory::currentDisplayMode();
    // Modes of the current kind only. The current mode is one of the same five orders, so exactly
    // one row matches its identifier and gets the checkmark.
    availableDisplayMode_ = DisplayModeFactory::listOfavailableDisplayModeForList(currentDisplayMode_->isList());
    switchActions_ = createCustomActions();
    contentData_.clear();
    std::vector<Row> modes(availableDisplayMode_.begin(), availableDisplayMode_.end());
    contentData_.push_back(std::move(modes));
    // The title switch is offered only for thumbnails on devices other than the iPad. It then
    // forms section 1 and the taller size makes room for it; otherwise section 0, the modes,
    // stands alone.
    if (!currentDisplayMode_->isList() && !SystemVersionManager::isIpad()) {
        contentData_.push_back(std::vector<Row>(switchActions_.begin(), switchActions_.end()));
        setPreferredContentSize({kWidth, kHeightWithTitleSwitch});
    } else {
        setPreferredContentSize({kWidth, kHeight});
    }
    refreshUI();
}

void DisplayModePickerTableViewController::refreshUI() {
    // Nothing is lost by returning here, because viewDidLoad() calls reloadData() again once the
    // view exists.
    if (!isViewLoaded()) return;
    if (segmentedControl_) {
        segmentedControl_->setTintColor(currentColor_);
        // In UIKit, setting the index from code sends no value-changed event, so this does not
        // trigger another switch of kind.
        segmentedControl_->setSelectedSegmentIndex(currentDisplayMode_ && currentDisplayMode_->isList() ? 1 : 0);
    }
    tableView()->setTintColor(currentColor_);
    tableView()->reloadData();
}

std::vector<DisplayModePickerTableViewController::SwitchRow> DisplayModePickerTableViewController::createCustomActions() {
    // The cell method takes the label from "title" and adds a switch when "type" equals
    // kSwitchType.
    return {{{"title", platform::NSLocalizedString("Title")},
             {"type", kSwitchType},
             {"selectorName", "titleSwitchValueChanged:"}}};
}

// Flips the stored kind without reading the selected segment. This works because there are just
// two segments and refreshUI() keeps the selection in step with the stored mode.
void DisplayModePickerTableViewController::segmentControlValueChanged() {
    DisplayModeFactory::switchDiplayModeType();
    // Has to follow the switch and precede the delegate call, since it sets currentDisplayMode_ to
    // the mode that is reported.
    reloadData();
    if (auto d = delegate()) d->DisplayModePickerControllerDidChangedDisplayMode(*this, currentDisplayMode_);
}

void DisplayModePickerTableViewController::titleSwitchValueChanged(bool on) {
    // Written before the notification, so that observers asking displayTitle() get the new value.
    DisplayMode::setDiplayTitle(on);
    platform::NSNotificationCenter::defaultCenter().postNotificationName(kUpdateDisplayMode);
}

std::string DisplayModePickerTableViewController::sortByHeader() {
    // The localised text has a placeholder for a sort name; it is removed because the rows
    // themselves name the sorts.
    return TextFormat::replaceAll(platform::NSLocalizedString("Sort by %@"), "%@", "");
}

long DisplayModePickerTableViewController::numberOfSectionsInTableView(platform::UITableView&) {
    return long(contentData_.size());
}

long DisplayModePickerTableViewController::tableViewNumberOfRowsInSection(platform::UITableView&, long section) {
    return section >= 0 && size_t(section) < contentData_.size() ? long(contentData_[size_t(section)].size()) : 0;
}

std::shared_ptr<platform::UITableViewCell> DisplayModePickerTableViewController::tableViewCellForRowAtIndexPath(
    platform::UITableView& tableView, const platform::NSIndexPath& path) {
    auto cell = tableView.dequeueReusableCellWithIdentifierForIndexPath(kCellIdentifier, path);
    auto label = cell->textLabel();
    label->setFont(customBody());
    // Cells are reused, so a switch or checkmark left by an earlier row must be cleared before
    // this row is set up.
    cell->setAccessoryView(nullptr);
    cell->setAccessoryType(platform::UITableViewCellAccessoryType::None);
    const auto& row = contentData_[size_t(path.section)][size_t(path.row)];
    if (const auto* mode = std::get_if<std::shared_ptr<DisplayMode>>(&row)) {
        // Compared by identifier, because the factory makes new mode objects on each call and the
        // pointers would differ.
        const bool current = currentDisplayMode_ && (*mode)->isEqual(*currentDisplayMode_);
        label->setText((*mode)->displayModeTitle());
        label->setNumberOfLines(2);
        // The tint may be null, in which case the current row stays black and is marked by its
        // checkmark alone.
        label->setTextColor(current && currentColor_ ? *currentColor_ : platform::UIColor::blackColor());
        if (current) {
            cell->setAccessoryType(platform::UITableViewCellAccessoryType::Checkmark);
            cell->setTintColor(currentColor_);
        }
        cell->setSelectionStyle(platform::UITableViewCellSelectionStyle::Default);
        tableView.setTintColor(currentColor_);
        return cell;
    }
    const auto& dictionary = std::get<SwitchRow>(row);
    auto title = dictionary.find("title");
    label->setText(title != dictionary.end() ? title->second : std::string());
    label->setNumberOfLines(0);
    label->setTextColor(platform::UIColor::blackColor());
    cell->setSelectionStyle(platform::UITableViewCellSelectionStyle::None);
    auto type = dictionary.find("type");
    if (type != dictionary.end() && type->second == kSwitchType) {
        auto toggle = std::make_shared<platform::UISwitch>();
        toggle->onTintColor = currentColor_;
        // The switch is new each time the cell is set up, so its state is read from the stored
        // setting.
        toggle->setOn(DisplayMode::displayTitle());
        std::weak_ptr<DisplayModePickerTableViewController> weak =
            std::static_pointer_cast<DisplayModePickerTableViewController>(shared_from_this());
        // Weak because the switch keeps this action; holding itself strongly, it would never be
        // freed.
        std::weak_ptr<platform::UISwitch> weakSwitch = toggle;
        toggle->addTarget(weak, "titleSwitchValueChanged:", [weak, weakSwitch](platform::UIControl&) {
            auto me = weak.lock();
            auto sw = weakSwitch.lock();
            if (me && sw) me->titleSwitchValueChanged(sw->isOn());
        }, platform::UIControlEventValueChanged);
        cell->setAccessoryView(toggle);
    }
    return cell;
}

std::optional<std::string> DisplayModePickerTableViewController::tableViewTitleForHeaderInSection(
    platform::UITableView&, long section) {
    // The test for an empty section protects front() below, which is undefined on an empty vector.
    if (section < 0 || size_t(section) >= contentData_.size() || contentData_[size_t(section)].empty()) {
        return std::nullopt;
    }
    // The first row speaks for its section, as reloadData() never mixes modes and switches in one.
    // The switch section gets no heading.
    if (std::holds_alternative<std::shared_ptr<DisplayMode>>(contentData_[size_t(section)].front())) {
        return sortByHeader();
    }
    return std::nullopt;
}

void DisplayModePickerTableViewController::tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView,
                                                                            const platform::NSIndexPath& path) {
    tableView.deselectRowAtIndexPath(path, true);
    const auto& row = contentData_[size_t(path.section)][size_t(path.row)];
    const auto* mode = std::get_if<std::shared_ptr<DisplayMode>>(&row);
    // A tap on a switch row chooses nothing; only the switch itself changes that setting.
    if (!mode) return;
    // Copies the shared pointer, because the row it comes from is destroyed if the delegate's
    // reaction leads to reloadData(), which clears contentData_.
    auto chosen = *mode;
    DisplayModeFactory::setCurrentDisplayMode(*chosen);
    currentDisplayMode_ = chosen;
    // Reloading the table is enough here: the kind is unchanged, so the rows and the popover size
    // stay the same and only the checkmark and text colour move.
    tableView.reloadData();
    if (auto d = delegate()) d->DisplayModePickerControllerDidChangedDisplayMode(*this, chosen);
}

}  // namespace kestrin
