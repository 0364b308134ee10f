/*
 * Shows one field definition as a form and gives the edited values back as a plain structure.
 * loadView builds the controls; viewDidLoad then selects the type, adds the Save button and copies
 * the field's values in. From there the controls hold the edits, except the type, which is kept in
 * selectedType_ as the wheel reports it. definition() collects them all on request. The field
 * object itself is not written here: Save only tells the delegate, which receives this controller.
 */
#include "ui/edit/EditDefaultFieldController.h"
#include "ui/edit/PickerWheelView.h"

#include <algorithm>
#include <cstdlib>

#include "platform/dispatch/MainQueueCheck.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UILayoutSupport.h"
#include "platform/uikit/UINavigationItem.h"
#include "store/ITEM_FIELD.h"
#include "ui/edit/EditDefaultFieldControllerDelegate.h"
#include "ui/edit/ValuePickerController.h"

namespace kestrin {

namespace {

constexpr double kFormRowHeight = 40;
constexpr double kWidth = 320;

// The leading decimal number of a text, 0 when there is none ("12ab" is 12).
int64_t integerValue(const std::string& text) { return std::strtoll(text.c_str(), nullptr, 10); }

std::shared_ptr<platform::UILabel> caption(const std::string& text, double y, double width = 120) {
    auto label = std::make_shared<platform::UILabel>(platform::CGRect{{15, y}, {width, kFormRowHeight}});
    label->setText(text);
    label->setFont(platform::UIFont::systemFontOfSize(15));
    return label;
}

std::shared_ptr<platform::UITextField> textField(const std::string& placeholder, double y) {
    // A box 30 high, moved down by 5, sits in the middle of a 40 point row. It ends at 135 + 170 =
    // 305, which leaves the same 15 point margin as the caption has on the left.
    auto field = std::make_shared<platform::UITextField>(platform::CGRect{{135, y + 5}, {170, 30}});
    field->setBorderStyle(platform::UITextBorderStyle::RoundedRect);
    field->setPlaceholder(placeholder);
    field->setAutocorrectionType(platform::UITextAutocorrectionType::No);
    field->setAutocapitalizationType(platform::UITextAutocapitalizationType::None);
    return field;
}

std::shared_ptr<platform::UISwitch> switchAt(double y) {
    // The switch starts at 254 and is 51 wide, so it also ends at 305, in line with the text
    // boxes.
    return std::make_shared<platform::UISwitch>(platform::CGRect{{kWidth - 66, y + 5}, {51, 31}});
}

}  // namespace

const std::vector<std::string>& EditDefaultFieldController::possibleFieldType() {
    static const std::vector<std::string> types = {
        "String",       "Long String", "UserName", "AlphaNumeric ID", "Numeric ID", "Numeric Password", "Phone Number",
        "Email",        "Password",    "URL",      "ImageButton",     "Date",       "MonthYear",        "Time"};
    return types;
}

const std::vector<std::string>& EditDefaultFieldController::possibleKeyboardTypes() {
    static const std::vector<std::string> types = {"String", "URL", "Password", "Number", "Email Address"};
    return types;
}

// The offered types are copied because viewDidLoad may add the field's own type to types_, and the
// shared list must stay as it is for other forms.
EditDefaultFieldController::EditDefaultFieldController(std::shared_ptr<ITEM_FIELD> field)
    : field_(std::move(field)), types_(possibleFieldType()) {
}

void EditDefaultFieldController::loadView() {
    auto root = std::make_shared<platform::UIView>(platform::CGRect{{0, 0}, {kWidth, 480}});
    root->setBackgroundColor(platform::UIColor(0.94, 0.94, 0.96));
    // The view has to be set before buildForm, which asks for view(); without one, that call would
    // start loading the view again.
    setView(root);
    buildForm();
}

// Five text rows, the type wheel, then the main-information switch and the
// controls it shows, in a scroll view.
void EditDefaultFieldController::buildForm() {
    scrollView_ = std::make_shared<platform::UIScrollView>(view()->bounds());
    view()->addSubview(scrollView_);
    double y = 10;
    // Fills the member passed by reference and moves y to the next row, so the order of the calls
    // is the order on screen. The title also serves as the placeholder.
    auto addRow = [&](const std::string& title, std::shared_ptr<platform::UITextField>& field) {
        scrollView_->addSubview(caption(title, y));
        field = textField(title, y);
        scrollView_->addSubview(field);
        y += kFormRowHeight;
    };
    addRow("Title", fieldTitle);
    addRow("Order", fieldOrder);
    fieldOrder->setKeyboardType(platform::UIKeyboardType::NumberPad);
    addRow("Masking", fieldMasking);
    addRow("Values", fieldVals);
    addRow("Keyboard", keyboardType);
    // addRow has already moved y past this row, hence the step back: y is 210 here, and 210 - 40 +
    // 5 gives 175, the place the box had. Only the width changes, so that it ends at 245 and
    // leaves room for the button at 250.
    keyboardType->setFrame({{135, y - kFormRowHeight + 5}, {110, 30}});
    keyboardTypeButton_ = platform::UIButton::buttonWithType(platform::UIButtonType::System);
    keyboardTypeButton_->setFrame({{250, y - kFormRowHeight + 5}, {60, 30}});
    keyboardTypeButton_->setTitle(std::string("Choose"), platform::UIControlStateNormal);
    // The closures below are kept by controls that this controller owns, so they hold it weakly to
    // avoid a cycle.
    std::weak_ptr<EditDefaultFieldController> weakSelf = sharedAs<EditDefaultFieldController>();
    keyboardTypeButton_->addTarget(weakSelf, "keyboardTypeTouched:", [weakSelf](platform::UIControl& sender) {
        if (auto self = weakSelf.lock()) self->keyboardTypeTouched(sender.sharedAs<platform::UIView>());
    }, platform::UIControlEventTouchUpInside);
    scrollView_->addSubview(keyboardTypeButton_);

    typePicker = std::make_shared<PickerWheelView>(platform::CGRect{{0, y}, {kWidth, 162}});
    typePicker->setDataSource(sharedAs<platform::UIPickerViewDataSource>());
    typePicker->setDelegate(sharedAs<platform::UIPickerViewDelegate>());
    scrollView_->addSubview(typePicker);
    y += 162;

    scrollView_->addSubview(caption("Main information", y, 200));
    isMainInfo = switchAt(y);
    isMainInfo->addTarget(weakSelf, "mainInfoChanged:", [weakSelf](platform::UIControl&) {
        if (auto self = weakSelf.lock()) self->mainInfoChanged();
    }, platform::UIControlEventValueChanged);
    scrollView_->addSubview(isMainInfo);
    y += kFormRowHeight;

    // One text row and four switches make up the five rows. They share a parent so that
    // mainInfoChanged can hide them together.
    mainInfoContainer = std::make_shared<platform::UIView>(platform::CGRect{{0, y}, {kWidth, 5 * kFormRowHeight}});
    scrollView_->addSubview(mainInfoContainer);
    // Positions inside the container count from its own top, so they start again at 0.
    double inner = 0;
    mainInfoContainer->addSubview(caption("Order", inner));
    mainInfoOrder = textField("Order", inner);
    mainInfoOrder->setKeyboardType(platform::UIKeyboardType::NumberPad);
    mainInfoContainer->addSubview(mainInfoOrder);
    inner += kFormRowHeight;
    auto addSwitch = [&](const std::string& title, std::shared_ptr<platform::UISwitch>& control) {
        mainInfoContainer->addSubview(caption(title, inner, 200));
        control = switchAt(inner);
        mainInfoContainer->addSubview(control);
        inner += kFormRowHeight;
    };
    addSwitch("Needs a label", mainInfoNeedLabel);
    addSwitch("Copy action", mainInfoActionCopy);
    addSwitch("Show action", mainInfoActionShow);
    addSwitch("Open URL action", mainInfoActionOpenURL);
    // The container starts at 412, so the content is 412 + 200 + 10 = 622 high. That space stays
    // reserved while the container is hidden.
    scrollView_->setContentSize({kWidth, y + 5 * kFormRowHeight + 10});
}

void EditDefaultFieldController::viewDidLoad() {
    platform::UIViewController::viewDidLoad();
    setTitle(std::string("Edit Field"));
    // With no field the form starts on the first offered type, which is the wheel's first row.
    selectedType_ = "String";
    if (field_) {
        // A field without a type gives an empty text, which is not among the offered types and so
        // gets a blank row of its own.
        selectedType_ = field_->FIELD_TYPE().value_or("");
        // A type that is not offered is shown after the others, so that the
        // wheel tells the truth and a save keeps it.
        if (std::find(types_.begin(), types_.end(), selectedType_) == types_.end()) types_.push_back(selectedType_);
        // The wheel must count its rows again before the selection, as an added type sits on row
        // 14, one past the 14 offered ones.
        typePicker->reloadAllComponents();
        // The distance from the start of the list is the row: "Date" gives 11.
        typePicker->selectRow(std::find(types_.begin(), types_.end(), selectedType_) - types_.begin(), 0, false);
    }
    std::weak_ptr<EditDefaultFieldController> weakSelf = sharedAs<EditDefaultFieldController>();
    auto save = std::make_shared<platform::UIBarButtonItem>(std::string("Save"), platform::UIBarButtonItemStyle::Done);
    save->setTargetAction(weakSelf, "saveTouched:", [weakSelf](platform::UIBarButtonItem&) {
        if (auto self = weakSelf.lock()) self->saveTouched();
    });
    navigationItem()->setRightBarButtonItem(save);
    loadDataIntoGUI();
}

void EditDefaultFieldController::loadDataIntoGUI() {
    // Without a field the controls keep the state they were built with.
    if (field_) {
        fieldTitle->setText(field_->FIELD_NAME().value_or(""));
        // A missing order is shown as 0, and definition() then returns it as 0.
        fieldOrder->setText(std::to_string(field_->ORDER().value_or(0)));
        fieldMasking->setText(field_->MASKING().value_or(""));
        fieldVals->setText(field_->PossibleVals().value_or(""));
        keyboardType->setText(field_->KEYBOARD_TYPE().value_or(""));
        isMainInfo->setOn(field_->mainInfoIsAvailable().value_or(false));
        mainInfoOrder->setText(std::to_string(field_->mainInfoOrder().value_or(0)));
        mainInfoNeedLabel->setOn(field_->mainInfoLabelType().value_or(false));
        mainInfoActionCopy->setOn(field_->mainInfoActionCopy().value_or(false));
        mainInfoActionShow->setOn(field_->mainInfoActionShow().value_or(false));
        mainInfoActionOpenURL->setOn(field_->mainInfoActionOpenURL().value_or(false));
    }
    // Setting a switch from code does not send its change event, so the container is brought into
    // line by hand, also when there is no field.
    mainInfoChanged();
}

void EditDefaultFieldController::mainInfoChanged() { mainInfoContainer->setHidden(!isMainInfo->isOn()); }

TemplateStructure::FieldDefinition EditDefaultFieldController::definition() const {
    TemplateStructure::FieldDefinition definition;
    definition.name = fieldTitle->text();
    // Taken from the last reported selection, or from viewDidLoad when the wheel was never turned.
    definition.type = selectedType_;
    // An empty box gives 0, and a number too large for 64 bits gives the largest one.
    definition.order = integerValue(fieldOrder->text());
    definition.masking = fieldMasking->text();
    definition.possibleValues = fieldVals->text();
    definition.keyboardType = keyboardType->text();
    definition.mainInfoIsAvailable = isMainInfo->isOn();
    // The main-information values are read even when their switch is off and they are hidden, so
    // turning it off does not clear them.
    definition.mainInfoOrder = integerValue(mainInfoOrder->text());
    definition.mainInfoLabelType = mainInfoNeedLabel->isOn();
    definition.mainInfoActionCopy = mainInfoActionCopy->isOn();
    definition.mainInfoActionShow = mainInfoActionShow->isOn();
    definition.mainInfoActionOpenURL = mainInfoActionOpenURL->isOn();
    return definition;
}

void EditDefaultFieldController::keyboardTypeTouched(const std::shared_ptr<platform::UIView>& sender) {
    platform::assertMainQueue();
    auto picker = ValuePickerController::initWitValueArray(possibleKeyboardTypes());
    picker->setPreferredContentSize({320, 216});
    picker->setDelegate(sharedAs<ValuePickerControllerDelegate>());
    picker->setTitle(std::string("Keyboard Type"));
    // The box takes free text, so this can be a value that is not in the list.
    picker->currentValue = keyboardType->text();
    // Kept in a member because a popover has to outlive this method for as long as it is on
    // screen.
    popover = std::make_shared<platform::UIPopoverController>(picker);
    popover->popoverContentSize = {320, 216};
    // The button lies in the scroll view, so its bounds are converted to the view the popover is
    // presented in, which takes scrolling into account. Without a sender the anchor is an empty
    // rectangle at the origin.
    const auto anchor = sender ? sender->convertRectToView(sender->bounds(), view().get()) : platform::CGRect{};
    popover->presentPopoverFromRect(anchor, view(), platform::UIPopoverArrowDirectionAny, true);
    picker->preselectValue();
    valuePickerController = picker;
}

// The pick replaces whatever was typed in the box, and definition() reads it from there. The
// popover is not closed here.
void EditDefaultFieldController::valueChangedTo(ValuePickerController&, const std::string& value) {
    keyboardType->setText(value);
}

// The values are not checked and the screen is not closed here; without a delegate the tap does
// nothing.
void EditDefaultFieldController::saveTouched() {
    if (auto d = delegate()) d->editDefaultFieldControllerFinished(*this);
}

long EditDefaultFieldController::numberOfComponentsInPickerView(platform::UIPickerView&) { return 1; }

long EditDefaultFieldController::pickerViewNumberOfRowsInComponent(platform::UIPickerView&, long component) {
    // Counts types_, not the offered list, so that an added type has its row.
    return component == 0 ? static_cast<long>(types_.size()) : 0;
}

std::optional<std::string> EditDefaultFieldController::pickerViewTitleForRowForComponent(platform::UIPickerView&,
                                                                                        long row, long component) {
    // The range is checked before the cast, which would turn a negative row into a huge index.
    if (component != 0 || row < 0 || row >= static_cast<long>(types_.size())) return std::nullopt;
    return types_[static_cast<size_t>(row)];
}

void EditDefaultFieldController::pickerViewDidSelectRowInComponent(platform::UIPickerView&, long row, long component) {
    // A report outside the list is ignored, and the last good type stays selected.
    if (component != 0 || row < 0 || row >= static_cast<long>(types_.size())) return;
    selectedType_ = types_[static_cast<size_t>(row)];
}

void EditDefaultFieldController::viewDidLayoutSubviews() {
    platform::UIViewController::viewDidLayoutSubviews();
    const auto bounds = view()->bounds();
    // Limiting the guide to the view's height keeps the scroll view from getting a negative
    // height. With a height of 480 and a guide of 64 it starts at 64 and is 416 high.
    const double top = std::min(topLayoutGuide()->length(), bounds.size.height);
    scrollView_->setFrame({{0, top}, {bounds.size.width, bounds.size.height - top}});
}

}  // namespace kestrin
