/*
 * Shows one setting per section, with the keys in sectionList_ choosing each row's title, control
 * and footer. The two switches and the size field are filled from stored values whenever a cell is
 * configured. A change travels back through the control's event to a handler, which writes the
 * user defaults and then may show a notice. The size is written to the defaults as text in MiB but
 * read back through the vault's file store in bytes, so the field shows the limit in effect.
 */
#include "ui/settings/SettingEncryptionViewController.h"

#include <charconv>

#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UISwitch.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "platform/uikit/UITextField.h"
#include "settings/SettingsKeys.h"
#include "settings/UIFont+kestrin.h"
#include "store/Vault.h"
#include "ui/settings/SettingsSectionHeader.h"
#include "store/EncFileManagement.h"
#include "ui/common/AppearanceManager.h"
#include "ui/common/UIWindow+Utils.h"

namespace kestrin {

namespace {

using platform::NSLocalizedString;

constexpr double kFieldWidth = 50;
constexpr double kFieldHeight = 33;
// 1 << 20 is 1,048,576 bytes.
constexpr int64_t kMebibyte = 1 << 20;

// A whole number above 0, else nothing (spaces around it are allowed).
std::optional<long long> positiveWholeNumber(const std::string& text) {
    // Only spaces are trimmed. For " 12 " begin is 1 and end is 2, so "12" is parsed and 12
    // returned.
    size_t begin = text.find_first_not_of(' ');
    size_t end = text.find_last_not_of(' ');
    // Empty or all-space text has no first character to parse; leaving here also keeps the npos in
    // end from being used.
    if (begin == std::string::npos) return std::nullopt;
    long long value = 0;
    const char* first = text.data() + begin;
    const char* last = text.data() + end + 1;
    auto [stop, ec] = std::from_chars(first, last, value);
    // The whole range must be consumed, so "12a" fails because parsing stops at the "a". A number
    // too large for long long sets ec, and "0" or "-3" parses but fails the sign test. from_chars
    // takes no leading plus, so "+5" fails too.
    if (ec != std::errc() || stop != last || value <= 0) return std::nullopt;
    return value;
}

}  // namespace

// The order of this list is the order of the sections; the section number is used directly as its
// index.
SettingEncryptionViewController::SettingEncryptionViewController()
    : platform::UITableViewController(platform::UITableViewStyle::Grouped),
      sectionList_{kAppleEncryption, kAES256Encryption, kFileLimit} {}

std::string SettingEncryptionViewController::titleForActionKey(const std::string& key) {
    if (key == kAppleEncryption) return NSLocalizedString("Hardware Encryption");
    if (key == kAES256Encryption) return NSLocalizedString("AES 256 Encryption");
    if (key == kFileLimit) return NSLocalizedString("Maximum size (Mo)");
    return {};
}

std::string SettingEncryptionViewController::descriptionForActionKey(const std::string& key) {
    if (key == kAppleEncryption) {
        return NSLocalizedString("Note: this type of security is activated if a passcode is defined at device level");
    }
    if (key == kFileLimit) return NSLocalizedString("Limit above which attached files are not encrypted");
    // AES 256 has no description, and the empty text makes the footer methods treat its section as
    // having none.
    return {};
}

std::shared_ptr<platform::UISwitch> SettingEncryptionViewController::switchFor(
    bool on, void (SettingEncryptionViewController::*action)(platform::UISwitch&)) {
    auto control = std::make_shared<platform::UISwitch>();
    control->setOn(on);
    control->onTintColor = AppearanceManager::sharedInstance()->mainTintColor();
    // The control ends up inside a cell of this controller's own table, so its handler holds the
    // controller weakly to avoid an ownership cycle.
    std::weak_ptr<SettingEncryptionViewController> weak = sharedAs<SettingEncryptionViewController>();
    control->addTarget(
        weak, "valueChanged:",
        [weak, action](platform::UIControl& sender) {
            auto self = weak.lock();
            if (auto* toggle = dynamic_cast<platform::UISwitch*>(&sender); self && toggle) ((*self).*action)(*toggle);
        },
        platform::UIControlEventValueChanged);
    return control;
}

// Makes a new control on each call, with its state read at that moment. Both switch keys are
// stored in the negative: boolForKey gives false for a key never set, so an untouched setting
// shows as on.
std::shared_ptr<platform::UIView> SettingEncryptionViewController::accessoryViewForActionKey(const std::string& key) {
    const auto defaults = platform::NSUserDefaults::standardUserDefaults();
    if (key == kAES256Encryption) {
        return switchFor(!defaults->boolForKey(EncFileManagement::kNoAES256Key),
                         &SettingEncryptionViewController::changeSwitchAES256);
    }
    if (key == kAppleEncryption) {
        return switchFor(!defaults->boolForKey(EncFileManagement::kNoHardwareEncryptionKey),
                         &SettingEncryptionViewController::changeSwitchHardwareEnc);
    }
    if (key == kFileLimit) {
        auto field = std::make_shared<platform::UITextField>();
        field->setFrame(platform::CGRectMake(0, 0, kFieldWidth, kFieldHeight));
        field->setBorderStyle(platform::UITextBorderStyle::RoundedRect);
        field->setKeyboardType(platform::UIKeyboardType::NumberPad);
        field->setTextAlignment(platform::NSTextAlignment::Right);
        field->setReturnKeyType(platform::UIReturnKeyType::Done);
        // The delegate handles the return key only; saving hangs on the end-of-editing event
        // registered below.
        field->setDelegate(sharedAs<SettingEncryptionViewController>());
        field->setText(fileLimitValue());
        std::weak_ptr<SettingEncryptionViewController> weak = sharedAs<SettingEncryptionViewController>();
        field->addTarget(
            weak, "fileLimitValueChanged:",
            [weak](platform::UIControl& sender) {
                auto self = weak.lock();
                if (auto* text = dynamic_cast<platform::UITextField*>(&sender); self && text) {
                    self->fileLimitValueChanged(*text);
                }
            },
            platform::UIControlEventEditingDidEnd);
        return field;
    }
    return nullptr;
}

std::string SettingEncryptionViewController::fileLimitValue() {
    // What the store applies: no limit means every file is encrypted.
    const int64_t limit = Vault::app()->files()->fileLimitValue();
    // The largest int64_t stands for no limit and is shown as an empty field, not as a huge
    // number.
    if (limit == std::numeric_limits<int64_t>::max()) return {};
    // Whole division drops any part of a MiB: 20,971,520 bytes gives "20", and so does anything
    // below 22,020,096.
    return std::to_string(limit / kMebibyte);
}

// Expects a value already checked by positiveWholeNumber. The number is saved as decimal text in
// MiB, not bytes, and the warning comes after the save, so it informs but does not hold the change
// back.
void SettingEncryptionViewController::saveFileLimitValue(long long megabytes) {
    const auto defaults = platform::NSUserDefaults::standardUserDefaults();
    defaults->setObject(platform::Value(std::to_string(megabytes)), EncFileManagement::kSettingEncryptionSizeLimitKey);
    defaults->synchronize();
    promptFileChangeWarning(megabytes);
}

void SettingEncryptionViewController::promptFileChangeWarning(long long megabytes) {
    // The recommended limit itself passes quietly: 20 shows no notice, 21 does.
    if (megabytes <= kRecommendedLimit) return;
    Utils::showAlert(NSLocalizedString(kNoticeTitle), NSLocalizedString(kLargeLimitMessage));
}

void SettingEncryptionViewController::promptWarning() {
    Utils::showAlert(NSLocalizedString(kNoticeTitle), NSLocalizedString(kNewItemsMessage));
}

void SettingEncryptionViewController::changeSwitchAES256(platform::UISwitch& sender) {
    // Negated because the key means "no AES 256": switching on stores false.
    // accessoryViewForActionKey negates it again when reading, so the two must change together.
    platform::NSUserDefaults::standardUserDefaults()->setBool(!sender.isOn(), EncFileManagement::kNoAES256Key);
    promptWarning();
}

void SettingEncryptionViewController::changeSwitchHardwareEnc(platform::UISwitch& sender) {
    // Inverted in the same way as the AES key.
    platform::NSUserDefaults::standardUserDefaults()->setBool(!sender.isOn(),
                                                              EncFileManagement::kNoHardwareEncryptionKey);
    promptWarning();
}

// Runs when editing ends, not on each keystroke, so a half-typed number is never judged or stored.
void SettingEncryptionViewController::fileLimitValueChanged(platform::UITextField& field) {
    platform::assertMainQueue();
    if (const auto megabytes = positiveWholeNumber(field.text())) {
        saveFileLimitValue(*megabytes);
        return;
    }
    Utils::showAlert(NSLocalizedString(kNoticeTitle), NSLocalizedString(kValueIncorrectMessage));
    // Nothing was written, so reading the limit again replaces the refused text with the value
    // still in force.
    field.setText(fileLimitValue());
}

std::shared_ptr<platform::UIView> SettingEncryptionViewController::tableViewViewForFooterInSection(
    platform::UITableView& tableView, long section) {
    // The view and height methods both ask the title method, so a section without text gets
    // neither a footer view nor the custom height.
    const auto footer = tableViewTitleForFooterInSection(tableView, section);
    if (!footer) return nullptr;
    return SettingsSectionHeader::viewWithText(tableView, *footer);
}

double SettingEncryptionViewController::tableViewHeightForFooterInSection(platform::UITableView& tableView,
                                                                         long section) {
    if (tableViewTitleForFooterInSection(tableView, section)) return SettingsSectionHeader::kHeight;
    return platform::UITableViewController::tableViewHeightForFooterInSection(tableView, section);
}

bool SettingEncryptionViewController::textFieldShouldReturn(platform::UITextField& field) {
    // Giving up focus ends editing, which fires the event that leads to fileLimitValueChanged; the
    // return key thus saves without a call of its own.
    field.resignFirstResponder();
    return true;
}

void SettingEncryptionViewController::viewDidLoad() {
    platform::UITableViewController::viewDidLoad();
    tableView()->setEstimatedRowHeight(44);
}

platform::UIInterfaceOrientationMask SettingEncryptionViewController::supportedInterfaceOrientations() {
    return platform::UIInterfaceOrientationMaskPortrait;
}

long SettingEncryptionViewController::numberOfSectionsInTableView(platform::UITableView&) {
    return static_cast<long>(sectionList_.size());
}

// One row per section lets each setting carry its own footer text.
long SettingEncryptionViewController::tableViewNumberOfRowsInSection(platform::UITableView&, long) { return 1; }

std::shared_ptr<platform::UITableViewCell> SettingEncryptionViewController::tableViewCellForRowAtIndexPath(
    platform::UITableView& tableView, const platform::NSIndexPath& indexPath) {
    // All sections share one identifier, so a reused cell may come from another setting. Title and
    // accessory are therefore set again on every pass.
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) {
        cell = std::make_shared<platform::UITableViewCell>(platform::UITableViewCellStyle::Default,
                                                           std::string(kCellIdentifier));
    }
    // Tested before the cast to size_t, which would turn a negative section into a huge index. An
    // unknown section gets the cell without a setting.
    if (indexPath.section < 0 || indexPath.section >= static_cast<long>(sectionList_.size())) return cell;
    const auto& key = sectionList_[static_cast<size_t>(indexPath.section)];
    cell->textLabel()->setFont(customBody());
    cell->textLabel()->setText(titleForActionKey(key));
    cell->setAccessoryView(accessoryViewForActionKey(key));
    cell->setSelectionStyle(platform::UITableViewCellSelectionStyle::None);
    return cell;
}

std::optional<std::string> SettingEncryptionViewController::tableViewTitleForFooterInSection(platform::UITableView&,
                                                                                             long section) {
    if (section < 0 || section >= static_cast<long>(sectionList_.size())) return std::nullopt;
    auto text = descriptionForActionKey(sectionList_[static_cast<size_t>(section)]);
    // An empty description becomes nullopt, the one signal for "no footer" that the view and
    // height methods test.
    if (text.empty()) return std::nullopt;
    return text;
}

}  // namespace kestrin
