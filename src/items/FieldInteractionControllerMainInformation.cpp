// FieldInteractionController: the main information of a field, its actions
// and the re-encryption of its stored value.
#include <cstdlib>

#include "platform/foundation/UnicodeText.h"
#include "common/NSString+util.h"
#include "crypto/NSMutableData+Crypto.h"
#include "items/FieldInteractionController.h"
#include "items/IconGlyphs.h"
#include "items/ItemICFactory.h"
#include "items/ItemInterationController.h"
#include "items/ItemURLOpening.h"
#include "items/PasswordStrength.h"
#include "items/TextFormat.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/UnicodeText.h"
#include "platform/log/DDLog.h"
#include "store/FIELD_VALUE.h"
#include "store/NSManagedObject+Encryption.h"
#include "store/ITEM_FIELD.h"

namespace kestrin {

using TextFormat::fillFormat;

namespace {

// The glyph of an icon: a one-character text is the glyph itself.
std::string iconText(const std::string& icon) {
    // The count is of decoded characters, not bytes, so a glyph that takes three bytes in UTF-8
    // still counts as one and is returned as it is. Longer or empty text goes to the name lookup.
    return platform::unicode::decodeUTF8(icon).size() == 1 ? icon : IconGlyphs::stringForIconName(icon);
}

}  // namespace

// ---- Actions ----

void FieldInteractionController::showPassword() {
    platform::assertMainQueue();
    platform::Value info = platform::Value::Dictionary{};
    // Without a value the notification is still posted, just without the "text" entry, so an
    // observer has to accept its absence.
    if (auto text = value()) info.set("text", *text);
    platform::NSNotificationCenter::defaultCenter().postNotificationName(ItemInterationController::kDisplayInLargeStringNotification, this, info);
}

// Opens the page only when the item yields exactly one web login for the field name. With none, or
// with two or more, there is no way to choose, so the call logs the address field names and ends.
// An item without a controller takes the same path with an empty list.
void FieldInteractionController::openURLFieldName(const std::optional<std::string>& fieldName,
                                                  const std::shared_ptr<ITEM>& item) {
    platform::assertMainQueue();
    const auto itemIC = ItemICFactory(services_).ItemInterationControllerWithItem(item);
    const auto logins = itemIC ? itemIC->webLoginFields(fieldName) : std::vector<ItemInterationController::WebLoginFields>{};
    if (logins.size() != 1) {
        // The web logins by their address fields: never a value of the item.
        std::string names;
        for (const auto& login : logins) names += (names.empty() ? "" : ", ") + login.urlFieldName;
        DDLogWarn("unexpeted case in openURLFiledName ({})", names);
        return;
    }
    // A missing field and a field without a value both become an empty string, so a login with
    // only an address still opens.
    const auto valueOf = [](const std::shared_ptr<FieldInteractionController>& field) {
        return field ? field->value().value_or("") : std::string();
    };
    const auto& login = logins.front();
    // The password goes before the login name here. Both are plain strings, so swapping them would
    // compile without complaint.
    if (const auto receiver = ItemURLOpening::shared())
        receiver->openURL(util::makeUsableUrl(valueOf(login.url)), valueOf(login.password), valueOf(login.login));
}

// ---- Main information ----

bool FieldInteractionController::isMainInformation() {
    platform::assertMainQueue();
    // The null test on the configuration has to come first. mainInformationComponents relies on
    // this method returning false without a configuration.
    if (!configField_ || !configField_->mainInfoIsAvailable().value_or(false)) return false;
    auto text = value();
    return text && !text->empty();
}

// Gives 0 both when there is no configuration and when the configuration sets no order, so callers
// cannot tell the two apart.
int32_t FieldInteractionController::mainOrder() const {
    platform::assertMainQueue();
    return configField_ ? static_cast<int32_t>(configField_->mainInfoOrder().value_or(0)) : 0;
}

// Builds the visible text of one component. The label is shown once per field: the first call that
// may embed it returns label and glyph and sets `alreadyEmbedded`, later calls return the glyph
// alone. With label "bob" and glyph G, the first gives "bob G" and the next gives "G". When the
// label flag of the configuration is off, each call gives only the glyph.
std::string FieldInteractionController::componentStringWithLabelString(const std::optional<std::string>& label,
                                                                       const std::string& icon,
                                                                       bool& alreadyEmbedded) const {
    platform::assertMainQueue();
    const std::string glyph = iconText(icon);
    if (!alreadyEmbedded && configField_ && configField_->mainInfoLabelType().value_or(false)) {
        alreadyEmbedded = true;
        return fillFormat("%@ %@", {label.value_or(""), glyph});
    }
    return glyph;
}

// Builds the list that the identifiers index into. The order is fixed: open URL, copy, show, then
// strength, with disabled ones left out rather than kept as gaps. With only copy and show enabled
// on a password field, copy is 0, show is 1 and strength is 2. Changing the order changes what an
// index means to the methods below.
std::vector<platform::Value> FieldInteractionController::mainInformationComponents() {
    platform::assertMainQueue();
    std::vector<platform::Value> components;
    // Past this check `configField_` is not null and the value was found non-empty, which is why
    // the lines below dereference the configuration without testing it.
    if (!isMainInformation()) return components;
    // Shared by the three action blocks, so the label lands on whichever enabled action comes
    // first.
    bool embedded = false;
    if (configField_->mainInfoActionOpenURL().value_or(false)) {
        platform::Value c;
        // The label here is the nice form of the URL, while the copy and show components use the
        // value itself.
        c.set(kComponentString, componentStringWithLabelString(niceURL(), IconGlyphs::kIconCircleArrowRight, embedded));
        c.set(kComponentAction, "openURL");
        c.set(kComponentToolTip, fillFormat(platform::NSLocalizedString("Open the URL: %@."), {quotedValue()}));
        components.push_back(std::move(c));
        embedded = true;
    }
    if (configField_->mainInfoActionCopy().value_or(false)) {
        platform::Value c;
        c.set(kComponentString, componentStringWithLabelString(value(), copyIcon(), embedded));
        c.set(kComponentAction, "copyIntoPasteboard");
        c.set(kComponentToolTip, fillFormat(platform::NSLocalizedString("Copy %@ in the clipboard."), {quotedValue()}));
        components.push_back(std::move(c));
    }
    if (configField_->mainInfoActionShow().value_or(false)) {
        platform::Value c;
        // The glyph is looked up before the call; iconText then lets a one-character text through
        // unchanged.
        c.set(kComponentString, componentStringWithLabelString(
                                    value(), IconGlyphs::stringForIconName(IconGlyphs::kIconEyeOpen), embedded));
        c.set(kComponentAction, "showPassword");
        c.set(kComponentToolTip, platform::NSLocalizedString("Show Password"));
        components.push_back(std::move(c));
    }
    // Placed after the actions, so the strength entry does not shift their indexes.
    if (isPasswordType()) components.push_back(strengthComponent());
    // Reached with the label flag on only when no action is enabled, since the first action would
    // have embedded the label. The plain value then becomes a component of its own, without an
    // action.
    if (!embedded && configField_->mainInfoLabelType().value_or(false)) {
        platform::Value c;
        c.set(kComponentString, value().value_or(""));
        // Goes in front, so on a password field the value is index 0 and the strength entry moves
        // from 0 to 1.
        components.insert(components.begin(), std::move(c));
    }
    return components;
}

platform::Value FieldInteractionController::strengthComponent() {
    // The entries go in the order picture, tool tip and stop at the first
    // missing one: without a picture (no checker registered) the component
    // is empty, and it still takes its index.
    platform::Value component = platform::Value::Dictionary{};
    const auto checker = PasswordStrength::shared();
    if (!checker) return component;
    // One level feeds both the picture and the description, which keeps the two in agreement.
    const int level = checker->securityLevelForPassword(value());
    auto image = checker->securityLevelImage(level);
    if (!image) return component;
    component.set(kComponentImage, std::move(*image));
    auto description = checker->securityLevelDescription(level);
    if (!description) return component;
    component.set(kComponentToolTip, PasswordStrength::tooltip(*description));
    return component;
}

std::string FieldInteractionController::identifierFromFieldName(const std::string& fieldName, int index) {
    platform::assertMainQueue();
    return fieldName + "," + std::to_string(index);
}

// Gives one identifier per component, in list order: three components of a field named "login"
// give "login,0", "login,1" and "login,2". The list is empty when the field is not main
// information.
std::vector<std::string> FieldInteractionController::mainIdentifiers() {
    platform::assertMainQueue();
    std::vector<std::string> identifiers;
    const std::string fieldName = name().value_or("");
    const size_t count = mainInformationComponents().size();
    for (size_t i = 0; i < count; ++i) identifiers.push_back(identifierFromFieldName(fieldName, static_cast<int>(i)));
    return identifiers;
}

std::optional<std::string> FieldInteractionController::fieldNameFromIdentifier(
    const std::optional<std::string>& identifier) {
    platform::assertMainQueue();
    if (!identifier) return std::nullopt;
    // Cuts at the first comma, so "login,2" gives "login". Without a comma, find returns npos and
    // substr keeps the whole text.
    return identifier->substr(0, identifier->find(','));
}

int FieldInteractionController::indexInfoFromIdentifier(const std::string& identifier) {
    platform::assertMainQueue();
    size_t comma = identifier.find(',');
    // An identifier that is only a field name refers to the first component.
    if (comma == std::string::npos) return 0;
    size_t end = identifier.find(',', comma + 1);
    // Takes the text between the first and second comma, or up to the end when there is no second:
    // "login,2" and "login,2,x" both give "2".
    const std::string part =
        identifier.substr(comma + 1, end == std::string::npos ? std::string::npos : end - comma - 1);
    // The platform's integer reading: leading blanks, an optional sign, digits; 0 when none.
    return static_cast<int>(std::strtol(part.c_str(), nullptr, 10));
}

// Rebuilds the components on each call, so an index is read against the present value and
// configuration, not those in force when the identifier was made. An index out of range, such as
// -1 or 3 in a list of three, gives an empty string.
platform::Value FieldInteractionController::valueAtIndex(long index, const std::string& key) {
    platform::assertMainQueue();
    const auto components = mainInformationComponents();
    if (index < 0 || static_cast<size_t>(index) >= components.size()) return platform::Value(std::string());
    return components[static_cast<size_t>(index)][key];
}

platform::Value FieldInteractionController::informationForIndentifier(const std::string& identifier,
                                                                      const std::string& key) {
    platform::assertMainQueue();
    // An index means nothing for another field's components, so an identifier carrying a different
    // name is logged and answered with an empty Value.
    if (fieldNameFromIdentifier(identifier) != name()) {
        DDLogWarn("not expected case !!!");
        return {};
    }
    return valueAtIndex(indexInfoFromIdentifier(identifier), key);
}

platform::Value FieldInteractionController::mainInformationForIndentifier(const std::string& identifier) {
    platform::assertMainQueue();
    return informationForIndentifier(identifier, kComponentString);
}

platform::Value FieldInteractionController::mainInformationImageForIdentifier(const std::string& identifier) {
    // Among the components built here, only the strength entry sets a picture.
    platform::assertMainQueue();
    return informationForIndentifier(identifier, kComponentImage);
}

platform::Value FieldInteractionController::mainInformationTooltipForIndentifier(const std::string& identifier) {
    platform::assertMainQueue();
    return informationForIndentifier(identifier, kComponentToolTip);
}

bool FieldInteractionController::hasActionAtIndex(long index) {
    platform::assertMainQueue();
    // Covers two cases at once: an index out of range gives an empty string, and a strength or
    // plain value component has no action entry.
    const platform::Value action = valueAtIndex(index, kComponentAction);
    return action.string() && !action.string()->empty();
}

void FieldInteractionController::executeActionAtIndex(long index) {
    platform::assertMainQueue();
    // An index out of range reads as an empty string, which matches neither action, so nothing
    // runs.
    const auto action = valueAtIndex(index, kComponentAction).stringOr();
    if (action == "showPassword")
        showPassword();
    else if (action == "openURL")
        openURL();
    // "copyIntoPasteboard" belongs to the pasteboard manager of the settings,
    // which takes the value from the screen that runs the action.
}

bool FieldInteractionController::hasActionForIndentifier(const std::string& identifier) {
    platform::assertMainQueue();
    if (fieldNameFromIdentifier(identifier) != name()) {
        DDLogWarn("not expected case !!!");
        return false;
    }
    return hasActionAtIndex(indexInfoFromIdentifier(identifier));
}

void FieldInteractionController::executeActionForIndentifier(const std::string& identifier) {
    platform::assertMainQueue();
    // Checked before the index is used; otherwise an identifier of another field would run
    // whichever action of this field sits at the same position.
    if (fieldNameFromIdentifier(identifier) != name()) {
        DDLogWarn("not expected case !!!");
        return;
    }
    executeActionAtIndex(indexInfoFromIdentifier(identifier));
}

// ---- Re-encryption ----

bool FieldInteractionController::reencryptFieldWithOldKeyAndNewKey(std::span<const uint8_t> oldKey,
                                                                   std::span<const uint8_t> newKey) {
    platform::assertMainQueue();
    auto row = fieldValue();
    if (!row) return false;
    // Collected with |=, which evaluates its right side each time. Writing `any = any || ...`
    // would skip the remaining keys after the first success.
    bool any = false;
    // All three are always attempted: one left as it is does not stop the others.
    for (const char* key : {"ENC_STRING_CONTENT", "ENC_JAVA_PATH", "ENC_URL"})
        any |= Encryption::reencryptObjectForKey(*row, key, oldKey, newKey) ==
               Encryption::ObjectReencryption::Reencrypted;
    // True means at least one of the three attributes was re-encrypted, not that all were. False
    // also covers a field without a row.
    return any;
}

}  // namespace kestrin
