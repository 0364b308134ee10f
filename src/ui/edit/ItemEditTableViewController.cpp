/*
 * Drives the table screen on which an item is created or edited, drawing its cells from a row
 * model. viewDidLoad settles the category, then loads the rows from the template or the item.
 * Typed text travels back through updateAllCardDataFromView, which reads the cells on screen,
 * while a picked date goes straight into the model. That read-back has to run before a save,
 * because saveItem hands ItemEditSave copies of the model's rows and never looks at cells. An open
 * date picker is itself a model row, so the model and the table must change together.
 */
#include "ui/edit/ItemEditTableViewController.h"

#include <algorithm>

#include "common/DoorNotifications.h"
#include "common/NSDate+Formatter.h"
#include "common/NSString+extensionUtil.h"
#include "items/CategoryInteractionController.h"
#include "items/ItemInterationController.h"
#include "items/autocompletion/HTAutocompleteManager.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/UnicodeText.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/graphics/NSAttributedString.h"
#include "platform/graphics/NSString+UIStringDrawing.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UITextView.h"
#include "settings/UIFont+kestrin.h"
#include "ui/common/AppearanceManager.h"
#include "ui/common/BlurImageManager.h"
#include "ui/common/UITableView+Utils.h"
#include "ui/common/UIWindow+Utils.h"
#include "ui/edit/DatePickerCell.h"
#include "ui/edit/EditCategoryTableViewCell.h"
#include "ui/edit/EditNoteTableViewCell.h"
#include "ui/edit/EditTableViewCell.h"
#include "ui/edit/FieldKeyboard.h"
#include "ui/edit/ItemEditActions.h"
#include "ui/edit/ItemEditIconHeader.h"
#include "ui/edit/ItemFieldViewInteractionController.h"
#include "ui/edit/ItemDetailTableViewController.h"
#include "ui/edit/ItemEditPlaceholder.h"
#include "ui/edit/ItemEditSave.h"
#include "ui/edit/ItemTemplateStructure.h"
#include "ui/edit/PasswordGeneratorButton.h"
#include "ui/edit/UITextField+Utils.h"

namespace kestrin {

using platform::NSIndexPath;
using List = ItemEditRowModel::List;

namespace {

// White at 70 percent opacity, so that the category's background picture shows through the rows.
platform::UIColor cellBackgroundColor() { return platform::UIColor::colorWithWhite(1, 0.7); }

}  // namespace

// ---- Ways in ----

void ItemEditTableViewController::registerStoryboard() {
    using platform::UIStoryboard;
    // Two scenes share the detail screen's storyboard name: this one wraps the editor in a
    // navigation controller for openEditorForItem, the next gives the bare editor to
    // instantiateFromStoryboard.
    UIStoryboard::registerScene(ItemDetailTableViewController::kStoryboardName, kNavigationIdentifier, [](UIStoryboard&) {
        return std::make_shared<platform::UINavigationController>(std::make_shared<ItemEditTableViewController>());
    });
    UIStoryboard::registerScene(ItemDetailTableViewController::kStoryboardName, kStoryboardIdentifier,
                                [](UIStoryboard&) { return std::make_shared<ItemEditTableViewController>(); });
}

// Answers null when the storyboard is not found or when the scene is not an editor, so the result
// has to be checked before use.
std::shared_ptr<ItemEditTableViewController> ItemEditTableViewController::instantiateFromStoryboard() {
    auto board = platform::UIStoryboard::storyboardWithName(ItemDetailTableViewController::kStoryboardName);
    return std::dynamic_pointer_cast<ItemEditTableViewController>(
        board ? board->instantiateViewControllerWithIdentifier(kStoryboardIdentifier) : nullptr);
}

// Takes the editor out of its navigation scene and pushes it on the presenter's own stack. Answers
// null, with nothing pushed, when the item, the presenter, its navigation controller or the editor
// scene is lacking.
std::shared_ptr<ItemEditTableViewController> ItemEditTableViewController::openEditorForItem(
    const std::shared_ptr<ItemInterationController>& itemIC,
    const std::shared_ptr<CategoryInteractionController>& presentingCatIC,
    const std::shared_ptr<platform::UIViewController>& presenter) {
    platform::assertMainQueue();
    if (!itemIC || !presenter) return nullptr;
    auto navigation = presenter->navigationController();
    if (!navigation) return nullptr;
    auto scene = platform::UIStoryboard::storyboardWithName(ItemDetailTableViewController::kStoryboardName)
                     ->instantiateViewControllerWithIdentifier(kNavigationIdentifier);
    auto sceneNavigation = std::dynamic_pointer_cast<platform::UINavigationController>(scene);
    auto editor = sceneNavigation
                      ? std::dynamic_pointer_cast<ItemEditTableViewController>(sceneNavigation->topViewController())
                      : nullptr;
    if (!editor) return nullptr;
    // The editor leaves its scene's navigation controller for the detail's own stack.
    sceneNavigation->setViewControllers({}, false);
    // The item is set before the push because viewDidLoad builds the placeholders and the rows
    // from it; set later, it would find them already made.
    editor->setItemIC(itemIC);
    editor->setCurrentlyPresentingCatIc(presentingCatIC);
    navigation->pushViewController(editor, true);
    return editor;
}

// ---- Loading ----

void ItemEditTableViewController::viewDidLoad() {
    platform::UITableViewController::viewDidLoad();
    // A new item opened from a plain category takes that category unless one was chosen
    // beforehand. Opened from a smart view, or from no category, it has none to take, so the rows
    // offer the choice instead.
    if (isCreationMode()) {
        presentingCatIC_ = creationContext_.catIC;
        if (!presentingCatIC_ || presentingCatIC_->isSmartView())
            canProposeCategoryChoice_ = true;
        else if (!selectedCatIC_)
            selectedCatIC_ = presentingCatIC_;
    }
    // Kept for the life of the screen: placeholderForFieldName looks each field's placeholder up
    // in this structure.
    xibStructure_ = ItemTemplateStructure::structureForItemIC(isCreationMode() ? templaceIC_ : itemIC_);

    auto table = tableView();
    backgroundImageView_ = std::make_shared<platform::UIImageView>(table->bounds());
    backgroundImageView_->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth |
                                              platform::UIViewAutoresizingFlexibleHeight);
    backgroundImageView_->setContentMode(platform::UIViewContentMode::ScaleAspectFill);
    // Without a selected category, or with one that names no background, the image view stays in
    // place but empty.
    if (selectedCatIC_)
        if (auto name = selectedCatIC_->backgroundForiPad())
            backgroundImageView_->setImage(BlurImageManager::imageNamed(*name, 0));
    table->setBackgroundView(backgroundImageView_);
    table->setEstimatedRowHeight(kEstimatedRowHeight);

    // tableViewCellForRowAtIndexPath casts dequeued cells statically, without a check, on the
    // strength of the class registered here for each identifier. Changing a class here means
    // changing the cast there too.
    table->registerClass<EditTableViewCell>(EditTableViewCell::kReuseIdentifier);
    table->registerClass<EditNoteTableViewCell>(EditNoteTableViewCell::kReuseIdentifier);
    table->registerClass<EditCategoryTableViewCell>(EditCategoryTableViewCell::kReuseIdentifier);
    table->registerClass([](const std::string& id) { return DatePickerCell::create(id); },
                         kDatePickerCellIdentifier);
    table->registerClass<platform::UITableViewCell>(kActionCellIdentifier);

    // Comes after the category has been settled, since loadData passes canProposeCategoryChoice_
    // to the row model; loaded earlier, the rows would miss the category choice.
    loadData();
    actions_ = std::make_shared<ItemEditActions>(sharedAs<ItemEditTableViewController>());
    actions_->titleActionRows(itemIC_ && itemIC_->hasIcon());
    // The header's tap block holds the actions weakly, so it does not keep them alive, and a tap
    // after they are gone does nothing.
    std::weak_ptr<ItemEditActions> weakActions = actions_;
    iconHeader_ = std::make_shared<ItemEditIconHeader>([weakActions] {
        if (auto actions = weakActions.lock()) actions->showPicturePicker();
    });
    refreshIconButton();
    HTAutocompleteManager::sharedManager();
    // Only noted here, as no cell can take the keyboard yet; viewDidAppear uses the flag once and
    // clears it.
    canSetTitleAsFirstResponder_ = isCreationMode();
    installBarButtons();

    // The notification centre holds on to the block, so a strong reference in it would keep the
    // editor alive after it has left the screen.
    std::weak_ptr<ItemEditTableViewController> weak = sharedAs<ItemEditTableViewController>();
    lockObserver_ = platform::NSNotificationCenter::defaultCenter().addObserverForName(
        kLockDoorWillCloseNotification, nullptr, [weak](const platform::NSNotification&) {
            if (auto me = weak.lock()) me->dismissForLock();
        });
}

// Both buttons call back through a weak reference. The buttons belong to the editor's navigation
// item, and a strong capture would make a cycle that is never freed.
void ItemEditTableViewController::installBarButtons() {
    std::weak_ptr<ItemEditTableViewController> weak = sharedAs<ItemEditTableViewController>();
    auto done = std::make_shared<platform::UIBarButtonItem>(platform::NSLocalizedString("Done"),
                                                            platform::UIBarButtonItemStyle::Done);
    done->setTargetAction(weak, "doneButtonPressed:", [weak](platform::UIBarButtonItem&) {
        if (auto me = weak.lock()) me->doneButtonPressed();
    });
    // Done is installed before the early return below, so it is there in each mode. Cancel follows
    // when an existing item is edited or when the new item comes with a front scan.
    navigationItem()->setRightBarButtonItem(done);
    // A new item without a scan goes back through the creation flow's back button.
    if (isCreationMode() && !scanFrontSide_) return;
    auto cancel = std::make_shared<platform::UIBarButtonItem>(platform::NSLocalizedString("Cancel"),
                                                              platform::UIBarButtonItemStyle::Plain);
    cancel->setTargetAction(weak, "cancelButtonPressed:", [weak](platform::UIBarButtonItem&) {
        if (auto me = weak.lock()) me->cancelButtonPressed();
    });
    navigationItem()->setLeftBarButtonItem(cancel);
}

// Fills the row model from the template for a new item and from the item itself otherwise. With
// neither set, the model is left as it was.
void ItemEditTableViewController::loadData() {
    auto source = isCreationMode() ? templaceIC_ : itemIC_;
    if (!source) return;
    ItemEditRowModel::Options options;
    options.creationMode = isCreationMode();
    options.quickMode = isSwiftMode_;
    options.canProposeCategoryChoice = canProposeCategoryChoice_;
    // A new item has no itemIC_ yet, so the null test comes first and the option is false for it.
    options.itemHasFileDocument = itemIC_ && itemIC_->hasFileDocument();
    options.dangerColor = AppearanceManager::sharedInstance()->dangerColor();
    model_.loadFromItemIC(*source, options);
}

// The icon and the rows are drawn again at each appearance, so a category or a value changed while
// another screen was on top is shown on return. The redraw reads the model, not the cells.
void ItemEditTableViewController::viewWillAppear(bool animated) {
    platform::UITableViewController::viewWillAppear(animated);
    holdOpaqueBar();
    refreshIconButton();
    tableView()->reloadData();
}

// The editor's rows start below the navigation bar: they never scroll under
// it, nor show through the status strip above it. The bar is the stack's, so
// its translucency is given back when the editor goes.
void ItemEditTableViewController::holdOpaqueBar() {
    auto navigation = navigationController();
    // barWasTranslucent_ is an optional: holding a value, even false, means the bar is already
    // held. Without this test a second appearance would record the opaque state set here as the
    // original one, and the bar would never get its translucency back.
    if (!navigation || barWasTranslucent_) return;
    barNavigation_ = navigation;
    barWasTranslucent_ = navigation->navigationBar()->isTranslucent();
    navigation->navigationBar()->setTranslucent(false);
    navigation->view()->setNeedsLayout();
}

// Works on the navigation controller remembered by holdOpaqueBar rather than the current one,
// since the editor may be leaving that stack. Clearing both fields lets the next appearance record
// the bar's state afresh; a call with nothing held changes nothing.
void ItemEditTableViewController::releaseOpaqueBar() {
    auto navigation = barNavigation_.lock();
    if (navigation && barWasTranslucent_) {
        navigation->navigationBar()->setTranslucent(*barWasTranslucent_);
        navigation->view()->setNeedsLayout();
    }
    barWasTranslucent_.reset();
    barNavigation_.reset();
}

void ItemEditTableViewController::viewDidAppear(bool animated) {
    platform::UITableViewController::viewDidAppear(animated);
    // Focus waits for this point because focusValueAt needs a cell that is on screen. The path is
    // cleared after use, so coming back from another screen does not move the keyboard again.
    if (lastAddedIndexPath_) {
        focusValueAt(*lastAddedIndexPath_);
        lastAddedIndexPath_.reset();
    }
    if (canSetTitleAsFirstResponder_) {
        // The keyboard opens on a new item once, on its first row.
        canSetTitleAsFirstResponder_ = false;
        focusValueAt(NSIndexPath::indexPathForRow(0, 0));
    }
}

// Editing ends first, while the cells are still in place. The bar is released here to pair with
// the hold in viewWillAppear, so each appearance takes it and each departure gives it back.
void ItemEditTableViewController::viewWillDisappear(bool animated) {
    view()->endEditing(true);
    platform::UITableViewController::viewWillDisappear(animated);
    releaseOpaqueBar();
    // The cached logins are wiped from memory once the editor goes.
    HTAutocompleteManager::sharedManager()->reset();
}

// Closes without animation what the lock must not leave open. A screen presented by the editor
// goes first, and the method stops there; otherwise a creation flow that was itself presented is
// dismissed. An existing item being edited, with nothing on top, stays on its stack.
void ItemEditTableViewController::dismissForLock() {
    if (presentedViewController()) {
        dismissViewControllerAnimated(false);
        return;
    }
    if (isCreationMode())
        if (auto navigation = navigationController(); navigation && navigation->presentingViewController())
            navigation->dismissViewControllerAnimated(false);
}

// ---- Display ----

std::string ItemEditTableViewController::titleFromURL(const std::string& text) {
    // Empty text gives an empty title; text from which no root domain can be drawn is used as its
    // own root.
    if (text.empty()) return text;
    const std::string root = extensionUtil::getRootDomainFromURLString(text).value_or(text);
    // An address has no name to cut out of it: it is the title, whole.
    if (extensionUtil::isIPAddress(root)) return root;
    // The title is the part before the first dot, with a capital: a root of "example.com" gives
    // "example", then "Example". A root without a dot is taken whole, as find then answers npos. A
    // single character, as in "x.com", is too short for a title, and the text comes back as it was
    // typed.
    const std::string first = root.substr(0, root.find('.'));
    if (first.size() < 2) return text;
    std::string title = first;
    title[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(title[0])));
    return title;
}

// Turns a stored value into the form shown for its type, and falls back to the stored text when
// the type has no display form for it.
std::string ItemEditTableViewController::adaptedDisplayValue(const std::string& text, const std::string& type) {
    return ItemFieldViewInteractionController::displayValue(type, text).value_or(text);
}

std::string ItemEditTableViewController::placeholderForFieldName(const std::string& fieldName) const {
    return ItemEditPlaceholder::placeholderForField(xibStructure_, fieldName);
}

// ---- Table ----

long ItemEditTableViewController::numberOfSectionsInTableView(platform::UITableView&) {
    return model_.numberOfSections();
}

long ItemEditTableViewController::tableViewNumberOfRowsInSection(platform::UITableView&, long section) {
    return model_.numberOfRowsInSection(section);
}

std::shared_ptr<platform::UITableViewCell> ItemEditTableViewController::dequeue(const std::string& identifier,
                                                                                const NSIndexPath& path) {
    return tableView()->dequeueReusableCellWithIdentifierForIndexPath(identifier, path);
}

std::shared_ptr<platform::UITableViewCell> ItemEditTableViewController::tableViewCellForRowAtIndexPath(
    platform::UITableView&, const NSIndexPath& path) {
    // A path the model has no row for is drawn from this shared empty row, so the code below has a
    // valid reference in each case. It is static because a temporary would not outlive the line
    // that made it.
    static const ItemEditRow kEmpty;
    const ItemEditRow* found = model_.rowAt(path);
    const ItemEditRow& row = found ? *found : kEmpty;
    const auto tint = AppearanceManager::sharedInstance()->mainTintColor();

    if (row.kind == ItemEditRow::Kind::DatePicker) {
        auto cell = std::static_pointer_cast<DatePickerCell>(dequeue(kDatePickerCellIdentifier, path));
        cell->setDelegate(sharedAs<ItemEditTableViewController>());
        // The picker edits the field row directly above it.
        const ItemEditRow* field =
            path.row > 0 ? model_.rowAt(NSIndexPath::indexPathForRow(path.row - 1, path.section)) : nullptr;
        // Without a field above, the type is empty and no date is set, which leaves a plain date
        // picker.
        const std::string type = field ? field->type : std::string();
        cell->setDate(field ? Formatter::parseDateString(field->text) : std::nullopt);
        // A "MonthYear" field sets the month-and-year flag and keeps the Date mode, "Time"
        // switches the mode, and other types get a full date. Both properties are set each time
        // because the cell may be reused from a field of another type.
        cell->setIsMonthYearOnly(type == "MonthYear");
        cell->setDatePickerMode(type == "Time" ? platform::UIDatePickerMode::Time : platform::UIDatePickerMode::Date);
        cell->setBackgroundColor(cellBackgroundColor());
        cell->setSelectionStyle(platform::UITableViewCellSelectionStyle::None);
        cell->setAccessoryType(platform::UITableViewCellAccessoryType::None);
        return cell;
    }
    // The title row shares its reuse identifier with the field rows. A dequeued cell may last have
    // shown a date or a masked number, so the keyboard, the mask and the touch setting are all set
    // outright.
    if (row.kind == ItemEditRow::Kind::Title) {
        auto cell = std::static_pointer_cast<EditTableViewCell>(dequeue(EditTableViewCell::kReuseIdentifier, path));
        cell->resetConfiguration();
        cell->fieldTitle()->setText(platform::NSLocalizedString("Title"));
        cell->fieldTitle()->setFont(customCaption1());
        cell->fieldTitle()->setTextColor(tint);
        cell->fieldValue()->setFont(customBody());
        cell->fieldValue()->setText(model_.mainTitle());
        cell->fieldValue()->setPlaceholder(std::string());
        cell->fieldValue()->setAutocapitalizationType(platform::UITextAutocapitalizationType::Words);
        cell->fieldValue()->setKeyboardType(platform::UIKeyboardType::Default);
        cell->fieldValue()->setUserInteractionEnabled(true);
        cell->fieldValue()->setDelegate(sharedAs<ItemEditTableViewController>());
        cell->setMask(std::nullopt);
        cell->setEditCellDelegate(sharedAs<ItemEditTableViewController>());
        cell->setBackgroundColor(cellBackgroundColor());
        cell->setSelectionStyle(platform::UITableViewCellSelectionStyle::None);
        return cell;
    }
    // Shows "None" until a category is selected; doneButtonPressed refuses to save a new item in
    // that state.
    if (row.kind == ItemEditRow::Kind::Category) {
        auto cell = std::static_pointer_cast<EditCategoryTableViewCell>(
            dequeue(EditCategoryTableViewCell::kReuseIdentifier, path));
        cell->fieldTitle()->setText(platform::NSLocalizedString("Category"));
        cell->fieldTitle()->setFont(customCaption1());
        cell->fieldTitle()->setTextColor(tint);
        cell->categoryNameLabel()->setFont(customBody());
        cell->categoryNameLabel()->setText(selectedCatIC_ ? selectedCatIC_->localizedName()
                                                          : platform::NSLocalizedString("None"));
        cell->setBackgroundColor(cellBackgroundColor());
        cell->setSelectionStyle(platform::UITableViewCellSelectionStyle::Gray);
        cell->setAccessoryType(platform::UITableViewCellAccessoryType::DisclosureIndicator);
        return cell;
    }
    // Action rows and the row that adds a field use the same plain cell and differ in where the
    // label comes from. A row's own colour, when it has one, replaces the tint.
    if (row.kind == ItemEditRow::Kind::Action || row.kind == ItemEditRow::Kind::AddField) {
        auto cell = dequeue(kActionCellIdentifier, path);
        const bool addField = row.kind == ItemEditRow::Kind::AddField;
        cell->textLabel()->setText(addField ? row.localizedFieldName : row.actionTitle);
        cell->textLabel()->setFont(customBody());
        cell->textLabel()->setTextColor(row.fontColor.value_or(tint));
        cell->setBackgroundColor(cellBackgroundColor());
        cell->setSelectionStyle(platform::UITableViewCellSelectionStyle::Gray);
        return cell;
    }
    // Reached only after the special kinds have been ruled out, so the type alone now decides
    // between the growing note cell and the single-line cell.
    if (row.type == "Long String") {
        auto cell = std::static_pointer_cast<EditNoteTableViewCell>(
            dequeue(EditNoteTableViewCell::kReuseIdentifier, path));
        const bool note = platform::unicode::lowercase(row.localizedFieldName) == "note2" || row.localizedFieldName == "Note 2";
        cell->titleLabel()->setText(note ? platform::NSLocalizedString("note") : row.localizedFieldName);
        cell->titleLabel()->setFont(customCaption1());
        cell->titleLabel()->setTextColor(tint);
        cell->fieldValue()->setText(adaptedDisplayValue(row.text, row.type));
        cell->fieldValue()->secureTextEntry = false;
        cell->fieldValue()->setFont(customBody());
        cell->fieldValue()->textContainerInset = platform::UIEdgeInsets{0, -5, -10, 0};
        cell->fieldValue()->keyboardType = platform::UIKeyboardType::Default;
        cell->fieldValue()->setDelegate(sharedAs<ItemEditTableViewController>());
        cell->setBackgroundColor(cellBackgroundColor());
        cell->setSelectionStyle(platform::UITableViewCellSelectionStyle::None);
        return cell;
    }
    auto cell = std::static_pointer_cast<EditTableViewCell>(dequeue(EditTableViewCell::kReuseIdentifier, path));
    configureFieldCell(cell, row);
    return cell;
}

void ItemEditTableViewController::configureFieldCell(const std::shared_ptr<EditTableViewCell>& cell,
                                                     const ItemEditRow& row) {
    const auto self = sharedAs<ItemEditTableViewController>();
    cell->resetConfiguration();
    const bool isURLName = platform::unicode::lowercase(row.localizedFieldName) == "url";
    cell->fieldTitle()->setText(isURLName ? platform::NSLocalizedString("Website") : row.localizedFieldName);
    cell->fieldTitle()->setFont(customCaption1());
    cell->fieldTitle()->setTextColor(AppearanceManager::sharedInstance()->mainTintColor());
    cell->fieldValue()->setFont(customBody());
    cell->fieldValue()->setText(adaptedDisplayValue(row.text, row.type));
    cell->fieldValue()->setPlaceholder(placeholderForFieldName(row.fieldName.value_or("")));
    cell->fieldValue()->setAutocapitalizationType(platform::UITextAutocapitalizationType::Sentences);
    cell->fieldValue()->setDelegate(self);
    cell->setMask(row.mask);
    cell->setBackgroundColor(cellBackgroundColor());
    cell->setIsCreationMode(isCreationMode());
    // The name is tested before the type, so a field named "Username" gets the login set-up even
    // if its type is "URL". Only one of the three set-ups is applied.
    if (row.fieldName && ItemEditSave::isLoginFieldName(*row.fieldName))
        cell->applyLoginConfiguration();
    else if (row.type == "URL" || row.type == "Url")
        cell->applyURLConfiguration();
    else if (row.type == "Password")
        cell->applyPasswordConfiguration();
    // Kept out of the chain above: a field of type "Password" gets its generator button even when
    // its name made it a login field.
    if (row.type == "Password") PasswordGeneratorButton::installOnCell(cell);
    // Secrets stay masked on screen while they are edited.
    if (FieldKeyboard::isSecretFieldType(row.type)) cell->fieldValue()->setSecureTextEntry(true);
    // Comes after the set-ups above so that the keyboard chosen for the field's type is the one
    // that stays.
    cell->fieldValue()->setKeyboardType(FieldKeyboard::keyboardTypeForFieldType(row.type));
    cell->setEditCellDelegate(self);
    // A date is picked in the inline picker: a tap selects the row.
    cell->fieldValue()->setUserInteractionEnabled(!row.isDateType());
    // Date rows are selected by a tap, so they show the grey highlight; in the other field rows
    // the tap goes to the text field and a highlight would only get in the way.
    cell->setSelectionStyle(row.isDateType() ? platform::UITableViewCellSelectionStyle::Gray
                                             : platform::UITableViewCellSelectionStyle::None);
}

// Answers a fixed height for all rows but notes, which are measured from the model's text. The
// model must therefore hold the latest text before the table asks; textViewDidChange sees to that.
double ItemEditTableViewController::tableViewHeightForRowAtIndexPath(platform::UITableView& table,
                                                                     const NSIndexPath& path) {
    const ItemEditRow* row = model_.rowAt(path);
    if (!row) return kEstimatedRowHeight;
    switch (row->kind) {
        case ItemEditRow::Kind::DatePicker: return kDatePickerRowHeight;
        case ItemEditRow::Kind::Action:
        case ItemEditRow::Kind::AddField: return kEstimatedRowHeight;
        default: break;
    }
    if (row->type != "Long String") return kFieldRowHeight;
    // A note grows with its text: text height + caption height + 10.
    const double width = std::max(1.0, table.bounds().size.width - 24);
    platform::UITextView sizing(platform::CGRectMake(0, 0, width, 0));
    sizing.setFont(customBody());
    sizing.setText(row->text);
    const double textHeight = sizing.sizeThatFits({width, 0}).height;
    platform::NSAttributes attributes{{platform::NSFontAttributeName, customCaption1()}};
    const double captionHeight =
        platform::UIStringDrawing::boundingRectWithSize(row->fieldName.value_or(""),
                                       {std::max(1.0, view()->bounds().size.width - 30), 0},
                                       platform::NSStringDrawingUsesLineFragmentOrigin, attributes)
            .size.height;
    // With a text 40 high and a caption 14 high, the row is 40 + 14 + 10 = 64.
    return textHeight + captionHeight + 10;
}

// The actions are offered the tap first, and a true answer means they have dealt with it. What
// remains is the date fields, whose tap opens or closes the picker; other rows ignore it.
void ItemEditTableViewController::tableViewDidSelectRowAtIndexPath(platform::UITableView& table,
                                                                  const NSIndexPath& path) {
    table.deselectRowAtIndexPath(path, true);
    const ItemEditRow* row = model_.rowAt(path);
    if (!row) return;
    if (actions_ && actions_->didSelectRowAtIndexPath(*row, path)) return;
    if (row->isField() && row->isDateType()) toggleDatePickerBelow(path);
}

// ---- Actions and the generator popover ----

void ItemEditTableViewController::showPasswordOptionsWithControllerFromButton(
    const std::shared_ptr<platform::UIViewController>& controller, const std::shared_ptr<platform::UIView>& button) {
    // The popover is handled by actions_, which exists from viewDidLoad on; before that, this call
    // and the two below do nothing.
    if (actions_) actions_->showPasswordOptionsWithControllerFromButton(controller, button);
}

void ItemEditTableViewController::hidePasswordOptions() {
    if (actions_) actions_->hidePasswordOptions();
}

void ItemEditTableViewController::releasePasswordGeneratorController() {
    if (actions_) actions_->releasePasswordGeneratorController();
}

// ---- Reading the cells back ----

std::optional<std::string> ItemEditTableViewController::visibleText(const NSIndexPath& path) {
    // Answers text only for a row whose cell is present and holds a text field or a note. Pickers,
    // categories and action rows give none, which callers must tell apart from an empty string
    // typed by the user.
    auto cell = tableView()->cellForRowAtIndexPath(path);
    if (auto field = std::dynamic_pointer_cast<EditTableViewCell>(cell)) return field->fieldValue()->text();
    if (auto note = std::dynamic_pointer_cast<EditNoteTableViewCell>(cell)) return note->fieldValue()->text();
    return std::nullopt;
}

// Copies the text of the cells on screen into one list of the model. The index in the list is also
// the row in its section, so it must run while the table and the model agree on their rows. With
// urlSetsTitle, the text of a "url" field also gives the item its title.
void ItemEditTableViewController::readBackList(List list, bool urlSetsTitle) {
    auto section = model_.sectionOfList(list);
    if (!section) return;
    auto& rows = model_.rows(list);
    for (size_t i = 0; i < rows.size(); ++i) {
        ItemEditRow& row = rows[i];
        if (!row.isField()) continue;
        const auto text = visibleText(NSIndexPath::indexPathForRow(static_cast<long>(i), *section));
        // A row scrolled out of sight has no cell to read and keeps the text already in the model;
        // taking it as empty would wipe the field.
        if (!text) continue;
        // A date's display form is what the cell shows; the stored form comes from the picker.
        if (!row.isDateType()) row.text = *text;
        if (urlSetsTitle && platform::unicode::lowercase(row.fieldName.value_or("")) == "url") model_.setMainTitle(titleFromURL(*text));
    }
}

// Brings the model up to date with what is typed. Normally the title is read from the first row of
// the head section; in isSwiftMode_ it is derived from the address among the main fields.
void ItemEditTableViewController::updateAllCardDataFromView() {
    platform::assertMainQueue();
    if (!isSwiftMode_)
        if (auto section = model_.sectionOfList(List::Head))
            if (auto text = visibleText(NSIndexPath::indexPathForRow(0, *section))) model_.setMainTitle(*text);
    readBackList(List::Main, isSwiftMode_);
    readBackList(List::Secondary, false);
}

void ItemEditTableViewController::textViewDidChange(platform::UITextView&) {
    // Must come before the table is asked for heights, since a note's height is measured from the
    // model's text and would otherwise lag behind the typing.
    updateAllCardDataFromView();
    // The note row takes its new height while the user types.
    auto table = tableView();
    // An empty update batch makes the table ask for its row heights again without reloading cells.
    // Reloading would replace the note being typed in and close the keyboard.
    table->beginUpdates();
    table->endUpdates();
}

// Ignored outside isSwiftMode_, where the title is read from its own row.
void ItemEditTableViewController::updateItemTitleFromTemplateTitle(const std::string& title) {
    if (isSwiftMode_) model_.setMainTitle(title);
}

// A name without an image leaves the present icon alone. A found one also cancels an earlier
// removal, because the item is to have an icon again.
void ItemEditTableViewController::updateIconWithImageName(const std::string& name) {
    if (name.empty()) return;
    if (auto image = platform::UIImage::imageNamed(name)) {
        newIcon_ = image;
        iconCleared_ = false;
        refreshIconButton();
    }
}

void ItemEditTableViewController::refreshIconButton() {
    // Before the view is loaded, asking for tableView() would load it early, so the call returns;
    // viewDidLoad and viewWillAppear refresh the icon later.
    if (!iconHeader_ || !isViewLoaded()) return;
    // An icon chosen in the editor comes first. Failing that, a removed icon shows as none, and
    // otherwise the stored icon of the template or item is used.
    std::shared_ptr<platform::UIImage> image = newIcon_;
    if (!image && !iconCleared_) {
        const auto& source = isCreationMode() ? templaceIC_ : itemIC_;
        if (source && source->hasIcon()) image = source->getIcon();
    }
    iconHeader_->showImage(image, *tableView());
}

// ---- Dates ----

void ItemEditTableViewController::toggleDatePickerBelow(const NSIndexPath& dateFieldPath) {
    auto table = tableView();
    NSIndexPath target = NSIndexPath::indexPathForRow(dateFieldPath.row + 1, dateFieldPath.section);
    // Removal and insertion form one batch, with the model changed inside it. The table compares
    // its row counts with the model's at endUpdates, so a change made to one side alone would make
    // that check fail.
    table->beginUpdates();
    if (datePickerIndex_) {
        // Copied because the member is reset before this path is compared with the target.
        const NSIndexPath open = *datePickerIndex_;
        model_.removeRow(open);
        table->deleteRowsAtIndexPaths({open}, platform::UITableViewRowAnimation::Middle);
        datePickerIndex_.reset();
        // The tap was on the field whose picker was open, so closing it is all there is to do. The
        // batch still has to be ended before returning.
        if (open == target) {
            table->endUpdates();
            return;
        }
        // Removing a row moves those below it up by one. With the picker at row 3 and a tap on the
        // date at row 5, the target starts at 6 and becomes 5, as the tapped field now sits at row
        // 4. A picker in another section, or further down, shifts nothing.
        if (open.section == target.section && open.row < target.row) target.row -= 1;
    } else {
        // The cells are read before the model gains its picker row, while the row numbers on both
        // sides still match.
        updateAllCardDataFromView();
    }
    datePickerIndex_ = target;
    ItemEditRow picker;
    picker.kind = ItemEditRow::Kind::DatePicker;
    model_.insertRow(target, std::move(picker));
    view()->endEditing(true);
    table->insertRowsAtIndexPaths({target}, platform::UITableViewRowAnimation::Middle);
    table->endUpdates();
}

// Stores a picked date in the field row directly above the picker. A picker at row 0 would have no
// field above it, so that case is turned away before the subtraction.
void ItemEditTableViewController::datePickerCellDidChangedToDate(const platform::Date& date) {
    if (!datePickerIndex_ || datePickerIndex_->row == 0) return;
    const NSIndexPath fieldPath = NSIndexPath::indexPathForRow(datePickerIndex_->row - 1, datePickerIndex_->section);
    ItemEditRow* row = model_.rowAt(fieldPath);
    if (!row || !row->isField()) return;
    // The model takes the universal form and the cell the display form. This is where a date's
    // text enters the model while editing, as readBackList passes over date fields.
    row->text = Formatter::universalDateString(date);
    if (auto cell = std::dynamic_pointer_cast<EditTableViewCell>(tableView()->cellForRowAtIndexPath(fieldPath)))
        cell->fieldValue()->setText(adaptedDisplayValue(row->text, row->type));
}

// ---- Moving on ----

std::optional<NSIndexPath> ItemEditTableViewController::indexPathOfTextInput(const platform::UIView& input) {
    for (const auto& cell : tableView()->visibleCells()) {
        bool holds = false;
        if (auto field = std::dynamic_pointer_cast<EditTableViewCell>(cell))
            holds = field->fieldValue().get() == &input;
        else if (auto note = std::dynamic_pointer_cast<EditNoteTableViewCell>(cell))
            holds = note->fieldValue().get() == &input;
        if (holds) return tableView()->indexPathForCell(cell.get());
    }
    return std::nullopt;
}

// Answers whether the keyboard really moved. It is false for a date field, whose text takes no
// touches, for a row without text input and for a row without a cell, so the caller can go
// elsewhere.
bool ItemEditTableViewController::focusValueAt(const NSIndexPath& path) {
    auto cell = tableView()->cellForRowAtIndexPath(path);
    if (auto field = std::dynamic_pointer_cast<EditTableViewCell>(cell)) {
        if (!field->fieldValue()->isUserInteractionEnabled()) return false;
        return field->fieldValue()->becomeFirstResponder();
    }
    if (auto note = std::dynamic_pointer_cast<EditNoteTableViewCell>(cell)) return note->fieldValue()->becomeFirstResponder();
    return false;
}

void ItemEditTableViewController::goToNextTextFieldFromIndexPath(const NSIndexPath& path) {
    auto table = tableView();
    std::optional<NSIndexPath> next = Utils::nextIndexPath(table, path);
    // Category rows are passed over, as they take no typing. Other rows end the search, even those
    // that cannot be typed in.
    while (next) {
        const ItemEditRow* row = model_.rowAt(*next);
        if (!row || row->kind != ItemEditRow::Kind::Category) break;
        next = Utils::nextIndexPath(table, *next);
    }
    if (next) {
        const ItemEditRow* row = model_.rowAt(*next);
        // Only the title and the fields that are not dates count as a next stop. If the next row
        // is a date or an action, or there is none, the focus goes back to the first row.
        const bool textRow = row && (row->kind == ItemEditRow::Kind::Title || (row->isField() && !row->isDateType()));
        if (textRow) {
            // Scrolled into view first, because a row without a cell cannot take the keyboard; if
            // the focus still fails, the code below falls back to the first row.
            table->scrollToRowAtIndexPath(*next, platform::UITableViewScrollPosition::None, true);
            if (focusValueAt(*next)) return;
        }
    }
    const NSIndexPath first = NSIndexPath::indexPathForRow(0, 0);
    table->scrollToRowAtIndexPath(first, platform::UITableViewScrollPosition::Middle, true);
    focusValueAt(first);
}

bool ItemEditTableViewController::textFieldShouldReturnFromCell(platform::UITextField& textField) {
    if (auto path = indexPathOfTextInput(textField)) goToNextTextFieldFromIndexPath(*path);
    return true;
}

bool ItemEditTableViewController::textFieldShouldReturn(platform::UITextField& textField) {
    return textFieldShouldReturnFromCell(textField);
}

std::shared_ptr<EditTableViewCell> ItemEditTableViewController::cellHoldingTextField(
    const platform::UITextField& textField) {
    for (const auto& cell : tableView()->visibleCells())
        if (auto field = std::dynamic_pointer_cast<EditTableViewCell>(cell))
            if (field->fieldValue().get() == &textField) return field;
    return nullptr;
}

// Lets the text field edit itself when its cell has no mask. With a mask, the formatter decides,
// and a false answer keeps the field from applying the typed characters on top of the formatted
// text.
bool ItemEditTableViewController::textFieldShouldChangeCharactersInRangeReplacementString(
    platform::UITextField& textField, platform::NSRange range, const std::string& replacement) {
    auto cell = cellHoldingTextField(textField);
    const auto mask = cell ? cell->mask() : std::nullopt;
    if (!mask) return true;
    // Formatted text is set without change events: the row model reads it back here.
    const bool allowed = Utils::shouldChangeCharactersWithMask(textField, range, replacement, *mask);
    if (!allowed) updateAllCardDataFromView();
    return allowed;
}

// ---- Done and Cancel ----

bool ItemEditTableViewController::saveItem(platform::Error* error) {
    // Editing is ended and the cells are read before the input is filled, or the last text typed
    // would be left out of the copies made below.
    view()->endEditing(true);
    updateAllCardDataFromView();
    ItemEditSave::Input input;
    input.itemIC = itemIC_;
    input.templateIC = templaceIC_;
    input.selectedCatIC = selectedCatIC_;
    input.scanFrontSide = scanFrontSide_;
    input.scanBackSide = scanBackSide_;
    input.backgroundNameForCreation = backgroundNameForCreation_;
    input.mainTitle = model_.mainTitle();
    input.mainFields = model_.rows(List::Main);
    input.secondaryFields = model_.rows(List::Secondary);
    input.newIcon = newIcon_;
    input.newIconURL = newIconURL_;
    input.iconCleared = iconCleared_;
    auto saved = ItemEditSave::saveCurrentItemIC(input, error);
    if (!saved) return false;
    // For a new item this is the controller that the save created; openItemInReadMode passes it to
    // the detail screen.
    itemIC_ = saved;
    return true;
}

void ItemEditTableViewController::doneButtonPressed() {
    platform::assertMainQueue();
    // A new item cannot be saved without a category, so this is checked before anything is written
    // and the editor stays open for the choice.
    if (isCreationMode() && !selectedCatIC_) {
        Utils::showAlert(platform::NSLocalizedString("Category"),
                         platform::NSLocalizedString("Choose a category for the new item."));
        return;
    }
    platform::Error error;
    if (!saveItem(&error)) {
        // Nothing was saved: the editor stays open with what the user typed.
        Utils::showAlert(platform::NSLocalizedString("The item could not be saved"), error.localizedDescription());
        return;
    }
    if (isCreationMode() || isSwiftMode_) {
        openItemInReadMode();
    } else if (auto navigation = navigationController()) {
        navigation->popViewControllerAnimated(true);
    }
}

// Leaves without saving: the typed text is held in the row model and is not written to the item
// here. A creation flow that was presented is dismissed as a whole, while one that was pushed goes
// back one step, as does the editing of an existing item.
void ItemEditTableViewController::cancelButtonPressed() {
    platform::assertMainQueue();
    view()->endEditing(true);
    if (isCreationMode()) {
        if (auto navigation = navigationController(); navigation && navigation->presentingViewController())
            navigation->dismissViewControllerAnimated(true);
        else if (navigation)
            navigation->popViewControllerAnimated(true);
        return;
    }
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

// Shows the item held in itemIC_, so it must follow a successful saveItem. If the detail scene
// cannot be made, the editor simply stays on screen.
void ItemEditTableViewController::openItemInReadMode() {
    auto scene = platform::UIStoryboard::storyboardWithName(ItemDetailTableViewController::kStoryboardName)
                     ->instantiateViewControllerWithIdentifier(ItemDetailTableViewController::kStoryboardIdentifier);
    auto detail = std::dynamic_pointer_cast<ItemDetailTableViewController>(scene);
    if (!detail) return;
    detail->setItemIC(itemIC_);
    detail->setCurrentlyPresentingCatIC(presentingCatIC_);
    // The presenting controller is held weakly, so null is passed on when it has gone in the
    // meantime.
    detail->setCustomPresentingController(creationContext_.customPresentingController.lock());
    if (auto navigation = navigationController()) navigation->showViewController(detail, platform::UISender());
}

}  // namespace kestrin
