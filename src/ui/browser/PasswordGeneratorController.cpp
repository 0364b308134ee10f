/*
 * Builds the generator's controls in code and keeps one cycle going: a changed option is written
 * to the shared manager, then refresh() makes a new password, shows it with its strength and tells
 * the delegate. The manager holds the options and the controls mirror them: viewDidLoad copies
 * them in, and the change handlers write them back before refreshing. The labels stay without text
 * until viewWillAppear runs the first refresh. viewDidLayoutSubviews places everything by hand and
 * relies on viewDidLoad having made all the controls.
 */
#include "ui/browser/PasswordGeneratorController.h"

#include <algorithm>

#include "browser/PasswordCheckerManager.h"
#include "ui/browser/PasswordGeneratorControllerDelegate.h"
#include "browser/PasswordGeneratorManager.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UILayoutSupport.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIPasteboard.h"
#include "platform/uikit/UISlider.h"
#include "platform/uikit/UISwitch.h"
#include "settings/UIFont+kestrin.h"
#include "ui/common/AppearanceManager.h"

namespace kestrin {

namespace {

constexpr double kMargin = 15;
constexpr double kSwitchLabelHeight = 16;
constexpr double kSwitchWidth = 51;
// The slider's row takes this height as well, so a change here moves both rows and the gaps
// between all of them.
constexpr double kSwitchHeight = 31;
constexpr double kPasswordHeight = 24;
constexpr double kStrengthHeight = 18;
constexpr double kButtonHeight = 30;
constexpr double kMaxGap = 8;

std::shared_ptr<PasswordGeneratorManager> manager() { return PasswordGeneratorManager::sharedInstance(); }

}  // namespace

PasswordGeneratorController::PasswordGeneratorController() {
    setPreferredContentSize({kPreferredWidth, kPreferredHeight});
}

// Makes one label and switch pair. The labels are kept in the order of the calls, and
// viewDidLayoutSubviews pairs them with the switches by index, so the calls in viewDidLoad must
// keep the order uppercase, lowercase, numeric, symbol.
std::shared_ptr<platform::UISwitch> PasswordGeneratorController::addSwitch(const std::string& title) {
    // The label just above its switch names it.
    auto label = std::make_shared<platform::UILabel>();
    label->setText(title);
    label->setFont(customCaption1());
    label->setTextAlignment(platform::NSTextAlignment::Center);
    view()->addSubview(label);
    switchLabels_.push_back(label);
    auto control = std::make_shared<platform::UISwitch>();
    view()->addSubview(control);
    return control;
}

void PasswordGeneratorController::viewDidLoad() {
    platform::UIViewController::viewDidLoad();
    view()->setBackgroundColor(platform::UIColor::whiteColor());

    passwordLabel_ = std::make_shared<platform::UILabel>();
    passwordLabel_->setFont(mediumFont(customBody()));
    passwordLabel_->setTextAlignment(platform::NSTextAlignment::Center);
    view()->addSubview(passwordLabel_);
    passwordStrenghLabel_ = std::make_shared<platform::UILabel>();
    passwordStrenghLabel_->setFont(customCaption1());
    passwordStrenghLabel_->setTextAlignment(platform::NSTextAlignment::Center);
    view()->addSubview(passwordStrenghLabel_);
    passwordStrenghSlider_ = std::make_shared<platform::UISlider>();
    passwordStrenghSlider_->minimumValue = kSliderMinimum;
    passwordStrenghSlider_->maximumValue = kSliderMaximum;
    view()->addSubview(passwordStrenghSlider_);
    uppercaseSwitch_ = addSwitch(platform::NSLocalizedString("A-Z"));
    lowercaseSwitch_ = addSwitch(platform::NSLocalizedString("a-z"));
    numericSwitch_ = addSwitch(platform::NSLocalizedString("0-9"));
    symbolSwitch_ = addSwitch(platform::NSLocalizedString("!@#"));
    passwordCopyButton_ = platform::UIButton::buttonWithType(platform::UIButtonType::System);
    passwordCopyButton_->setTitle(platform::NSLocalizedString("Copy"), platform::UIControlStateNormal);
    view()->addSubview(passwordCopyButton_);
    regenerateButton_ = platform::UIButton::buttonWithType(platform::UIButtonType::System);
    regenerateButton_->setTitle(platform::NSLocalizedString("Regenerate"), platform::UIControlStateNormal);
    view()->addSubview(regenerateButton_);

    // The stored options go into the controls before the handlers are connected, so that filling
    // them in cannot count as a change by the user, which would write the options back and make a
    // password.
    initSlider();
    initSwitch();
    connectActions();

    setTitle(platform::NSLocalizedString("Options"));
    // The handler holds the controller weakly. The controller's navigation item keeps the button
    // and the button keeps the handler, so a strong pointer here would close a cycle and the
    // screen would never be freed.
    std::weak_ptr<PasswordGeneratorController> weak = sharedAs<PasswordGeneratorController>();
    auto done = std::make_shared<platform::UIBarButtonItem>(platform::UIBarButtonSystemItem::Done);
    done->setTargetAction(weak, "doneButtonPressed", [weak](platform::UIBarButtonItem&) {
        if (auto me = weak.lock()) me->doneButtonPressed();
    });
    // Spoken apart from the Done of the screen below the popover.
    done->accessibilityLabel = platform::NSLocalizedString("Use this password");
    navigationItem()->setRightBarButtonItem(done);
}

void PasswordGeneratorController::connectActions() {
    std::weak_ptr<PasswordGeneratorController> weak = sharedAs<PasswordGeneratorController>();
    regenerateButton_->addTarget(weak, "regeneratePressed:", [weak](platform::UIControl&) {
        if (auto me = weak.lock()) me->regeneratePressed();
    }, platform::UIControlEventTouchUpInside);
    passwordCopyButton_->addTarget(weak, "copyPressed", [weak](platform::UIControl&) {
        if (auto me = weak.lock()) me->copyPressed();
    }, platform::UIControlEventTouchUpInside);
    passwordStrenghSlider_->addTarget(weak, "sliderValueChanged:", [weak](platform::UIControl&) {
        if (auto me = weak.lock()) me->sliderValueChanged();
    }, platform::UIControlEventValueChanged);
    // The four switches share one handler, which reads all of them again, so it need not know
    // which one was flipped.
    for (const auto& control : {uppercaseSwitch_, lowercaseSwitch_, numericSwitch_, symbolSwitch_})
        control->addTarget(weak, "switchValueChanged:", [weak](platform::UIControl&) {
            if (auto me = weak.lock()) me->switchValueChanged();
        }, platform::UIControlEventValueChanged);
}

void PasswordGeneratorController::viewDidLayoutSubviews() {
    platform::UIViewController::viewDidLayoutSubviews();
    const double width = view()->bounds().size.width;
    const double top = topLayoutGuide()->length();
    // Everything fits between the bars and the popover's bottom edge: the
    // rows keep their heights and share what room is left as equal gaps (at
    // most kMaxGap), so that the buttons never fall outside the popover.
    constexpr double kSwitchRowHeight = kSwitchLabelHeight + 1 + kSwitchHeight;
    constexpr double kRowsHeight = kPasswordHeight + kStrengthHeight + kSwitchHeight + kSwitchRowHeight + kButtonHeight;
    // The rows take 24 + 18 + 31 + 48 + 30 = 151 points. In a view 226 high with 44 covered at the
    // top, 31 points of room are left.
    const double room = view()->bounds().size.height - top - kRowsHeight;
    // Five rows have six gaps, the last one below the buttons. With 31 points of room each gap is
    // about 5.2; with 75 the share would be 12.5 and is held at 8. When the room is negative the
    // gap is zero and the rows simply follow each other.
    const double gap = std::clamp(room / 6, 0.0, kMaxGap);
    double y = top + gap;
    passwordLabel_->setFrame(platform::CGRectMake(kMargin, y, width - 2 * kMargin, kPasswordHeight));
    y += kPasswordHeight + gap;
    passwordStrenghLabel_->setFrame(platform::CGRectMake(kMargin, y, width - 2 * kMargin, kStrengthHeight));
    y += kStrengthHeight + gap;
    passwordStrenghSlider_->setFrame(platform::CGRectMake(kMargin, y, width - 2 * kMargin, kSwitchHeight));
    y += kSwitchHeight + gap;
    // Four columns, each a label over its switch, so that no label is cut.
    const std::shared_ptr<platform::UISwitch> switches[] = {uppercaseSwitch_, lowercaseSwitch_, numericSwitch_,
                                                            symbolSwitch_};
    const double column = width / 4;
    for (size_t i = 0; i < 4; ++i) {
        const double left = column * static_cast<double>(i);
        switchLabels_[i]->setFrame(platform::CGRectMake(left, y, column, kSwitchLabelHeight));
        // The switch is centred in its column: at a width of 320 a column is 80 wide, which leaves
        // (80 - 51) / 2 = 14.5 points on either side.
        switches[i]->setFrame(
            platform::CGRectMake(left + (column - kSwitchWidth) / 2, y + kSwitchLabelHeight + 1, kSwitchWidth, kSwitchHeight));
    }
    y += kSwitchRowHeight + gap;
    // The two buttons meet in the middle and keep the margin outside: at a width of 320, Copy runs
    // from 15 to 160 and Regenerate from 160 to 305.
    passwordCopyButton_->setFrame(platform::CGRectMake(kMargin, y, width / 2 - kMargin, kButtonHeight));
    regenerateButton_->setFrame(platform::CGRectMake(width / 2, y, width / 2 - kMargin, kButtonHeight));
}

void PasswordGeneratorController::viewWillAppear(bool animated) {
    platform::UIViewController::viewWillAppear(animated);
    // Every showing starts with a new password.
    refresh();
}

void PasswordGeneratorController::viewWillDisappear(bool animated) {
    platform::UIViewController::viewWillDisappear(animated);
    if (auto d = delegate()) d->PasswordGeneratorDismissWithoutChange(*this);
}

// The slider counts ten units to a character, so a stored length of 12 puts it at 120. The colour
// of level 0 only stands in until the first refresh colours the slider by the real password.
void PasswordGeneratorController::initSlider() {
    passwordStrenghSlider_->setValue(static_cast<float>(manager()->currentPasswordGeneratorNbChar() * 10));
    if (auto color = PasswordCheckerManager::colorForSecurityLevel(0)) passwordStrenghSlider_->setTintColor(*color);
}

void PasswordGeneratorController::initSwitch() {
    const auto m = manager();
    uppercaseSwitch_->setOn(m->currentPasswordGeneratorUppercase());
    lowercaseSwitch_->setOn(m->currentPasswordGeneratorLowercase());
    numericSwitch_->setOn(m->currentPasswordGeneratorNumeric());
    symbolSwitch_->setOn(m->currentPasswordGeneratorSymbol());
    const auto tint = AppearanceManager::sharedInstance()->mainTintColor();
    for (const auto& control : {uppercaseSwitch_, lowercaseSwitch_, numericSwitch_, symbolSwitch_})
        control->setTintColor(tint);
}

// The password is stored before the delegate hears of it, so a delegate that asks the controller
// for lastGeneratedPassword() gets the same one. The labels exist only once the view is loaded;
// before that the layout is skipped, but the delegate is still told.
void PasswordGeneratorController::refreshWithUpdateSecurityLevel(bool updateSecurityLevel) {
    platform::assertMainQueue();
    lastGeneratedPassword_ = PasswordGeneratorManager::generatePassword();
    if (updateSecurityLevel && isViewLoaded()) refreshLayoutWithPassword(lastGeneratedPassword_);
    if (auto d = delegate()) d->PasswordGeneratorPasswordDidChangeTo(*this, lastGeneratedPassword_, nullptr);
}

// Derives the icon, description and colour from one level, so that they cannot disagree. A level
// without a description clears the strength text, while a level without a colour leaves the slider
// and the label in the colour they had.
void PasswordGeneratorController::refreshLayoutWithPassword(const std::string& password) {
    const int level = PasswordCheckerManager::securityLevelForPassword(password);
    passwordAssociatedImageFile_ = PasswordCheckerManager::getSecurityIconForSecurityLevel(level);
    passwordLabel_->setText(password);
    passwordStrenghLabel_->setText(PasswordCheckerManager::securityLevelDescription(level).value_or(""));
    if (auto color = PasswordCheckerManager::colorForSecurityLevel(level)) {
        passwordStrenghSlider_->setTintColor(*color);
        passwordStrenghLabel_->setTextColor(*color);
    }
}

void PasswordGeneratorController::sliderValueChanged() {
    const float value = passwordStrenghSlider_->value();
    // The fraction is dropped, so a drag from 127.2 to 127.6 stays on step 127 and makes no
    // password. Going on to 128.1 makes one, though the length is still 12. The remembered step
    // starts at 0, below the slider's minimum, so the first move within the bounds counts.
    const long step = static_cast<long>(value);
    if (step == lastSliderValue_) return;
    lastSliderValue_ = step;
    // A new password at every whole step, also when the length stays the same.
    manager()->setCurrentPasswordGeneratorNbChar(static_cast<long>(value / 10));
    refresh();
}

// All four options are stored before the refresh, since the password is made from the stored
// options and not from the switches.
void PasswordGeneratorController::switchValueChanged() {
    const auto m = manager();
    m->setCurrentPasswordGeneratorUppercase(uppercaseSwitch_->isOn());
    m->setCurrentPasswordGeneratorLowercase(lowercaseSwitch_->isOn());
    m->setCurrentPasswordGeneratorNumeric(numericSwitch_->isOn());
    m->setCurrentPasswordGeneratorSymbol(symbolSwitch_->isOn());
    refresh();
}

void PasswordGeneratorController::regeneratePressed() { refresh(); }

void PasswordGeneratorController::copyPressed() {
    platform::UIPasteboard::generalPasteboard()->setString(lastGeneratedPassword_);
}

// The label's text is what the user saw, so it goes before the stored password, which
// refreshWithUpdateSecurityLevel(false) can replace without changing the label. The stored one
// serves when there is no label or it has no text.
void PasswordGeneratorController::doneButtonPressed() {
    const std::string shown = passwordLabel_ ? passwordLabel_->text().value_or(lastGeneratedPassword_)
                                             : lastGeneratedPassword_;
    if (auto d = delegate()) d->passwordGeneratorDidChoosePassword(*this, shown);
}

}  // namespace kestrin
